// Reads the EXIF entries and IPTC records of a picture file, of the EXIF
// directories the gallery knows (through the exiv2 border in platform/).
// Nothing raised while reading passes out of ReadPictureMetadata.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gallery/ExifTags.h"
#include "platform/codecs/exivmeta.h"

// TIFF field types of EXIF entries.
enum : uint16_t {
  eftByte = 1,
  eftAscii = 2,
  eftShort = 3,
  eftLong = 4,
  eftRational = 5,
  eftSByte = 6,
  eftUndefined = 7,
  eftSShort = 8,
  eftSLong = 9,
  eftSRational = 10,
  eftFloat = 11,
  eftDouble = 12,
};

// One EXIF entry of a directory the gallery knows.
struct TExifRawEntry {
  TExifTagBlock Block = etbStandard;
  uint16_t TagId = 0;
  uint16_t Type = 0;    // TIFF field type; other numbers can occur in bad files
  uint32_t Count = 0;   // component count the file states
  std::string Raw;      // value bytes, multi-byte numbers little-endian
};

// One IPTC dataset: its record, number and value bytes, as the exiv2 border
// gives it. Dates keep their eight-digit form YYYYMMDD, times their
// HHMMSS+HHMM form.
using TIptcRawRecord = TExivIptcRecord;

struct TPictureMetadata {
  std::vector<TExifRawEntry> Exif;  // in the order the file's directories give
  std::vector<TIptcRawRecord> Iptc; // in file order
  // Why the EXIF block could not be read, when the rest of the file could
  // (a JPEG whose EXIF block is damaged beyond use); empty otherwise.
  std::string ExifError;
};

// Fills Result from the file. Returns false, with Result empty, when the file
// does not exist, is not a regular file, has an extension other than .jpg,
// .jpeg, .jpe, .tif, .tiff or .nef (letter case ignored), or cannot be read as
// an image at all. Damaged metadata inside a readable file gives whatever
// entries could be read; a JPEG whose EXIF block cannot be read at all still
// gives its IPTC records, with ExifError set. Never raises.
bool ReadPictureMetadata(const std::string& FileName, TPictureMetadata& Result);
// The EXIF orientation the entries give (1 to 8): the first orientation of
// the picture's own directory that is a short or long; 1 when there is none
// or it is out of range.
int32_t ExifOrientationOf(const std::vector<TExifRawEntry>& Exif);
