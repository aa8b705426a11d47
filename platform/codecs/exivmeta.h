// The one border to the exiv2 library: reads the EXIF entries and IPTC
// records of a picture file into plain records. Nothing of exiv2 shows in
// this header, and nothing it raises passes out of ReadExivMetadata. exiv2's
// names and interpretations are not used: an entry is known by its exiv2
// group (the directory it came from) and tag number, its value by its type,
// count and bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One EXIF entry of any directory.
struct TExivExifEntry {
  std::string Group;    // exiv2's group name: "Image", "Photo", "GPSInfo", "Nikon3", ...
  uint16_t TagId = 0;
  uint16_t Type = 0;    // TIFF field type; other numbers can occur in bad files
  uint32_t Count = 0;   // component count the file states
  std::string Raw;      // value bytes, multi-byte numbers little-endian, at most kMaxExivEntryBytes
};

// One IPTC dataset. Dates keep their eight-digit form YYYYMMDD, times their
// HHMMSS+HHMM form; numbers are big-endian as in the file.
struct TExivIptcRecord {
  uint16_t Record = 0;
  uint16_t DataSet = 0;
  std::string Value;
};

struct TExivMetadata {
  std::vector<TExivExifEntry> Exif;   // in the order the file's directories give
  std::vector<TExivIptcRecord> Iptc;  // in file order
  // Why the EXIF block could not be read, when the rest of the file could
  // (a JPEG whose EXIF block is damaged beyond use); empty otherwise.
  std::string ExifError;
};

// Largest value copied of one entry; bigger values (which only a damaged or
// hostile file holds) are cut to this size.
constexpr long kMaxExivEntryBytes = 1 << 20;

// Fills `result` from the file. False, with `result` empty, when exiv2
// cannot read the file as an image at all (missing files included).
// Damaged metadata inside a readable file gives whatever entries could be
// read; a JPEG whose EXIF block cannot be read at all still gives its IPTC
// records, with ExifError set. Never raises; safe to call from several
// threads (calls are serialised, exiv2 keeps process-wide state).
bool ReadExivMetadata(const std::string& fileName, TExivMetadata& result);
