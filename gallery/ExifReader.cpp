// The gallery's reading of picture metadata: which files are read, and which
// EXIF directories count (those the gallery's tag tables describe). The
// reading itself goes through the exiv2 border of platform/codecs/exivmeta.h.
#include "gallery/ExifReader.h"

#include <string_view>

#include "gallery/PictureFile.h"
#include "gallery/PictureFormats.h"

namespace detail {
namespace {

bool HasPictureExtension(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  // The gallery's list of formats marks them.
  return ReadsPictureMetadata(fileName.substr(dot + 1));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The directory of an exiv2 group, or false for groups the gallery leaves
// out: the thumbnail directory (its resolution and size would shadow the
// picture's), further sub-images, and maker-note parts other cameras' tables
// do not describe.
bool BlockOfGroup(const std::string& group, std::string_view make, TExifTagBlock& block) {
  if (group == "Image" || group == "Photo" || group == "Iop") {
    block = etbStandard;
  } else if (group == "GPSInfo") {
    block = etbGps;
  } else if (group == "Nikon2") {
    block = etbNikonOld;
  } else if (group == "Nikon1" || group == "Nikon3") {
    block = etbNikon;
  } else if (group == "Olympus" || group == "Olympus2") {
    // Epson and Sanyo cameras write notes in the Olympus layout.
    if (StartsWith(make, "EPSON")) {
      block = etbEpson;
    } else if (StartsWith(make, "SANYO")) {
      block = etbSanyo;
    } else {
      block = etbOlympus;
    }
  } else if (group == "Casio") {
    block = etbCasio;
  } else if (group == "Fujifilm") {
    block = etbFuji;
  } else if (group == "Canon") {
    block = etbCanon;
  } else if (group == "Minolta") {
    block = etbMinolta;
  } else {
    return false;
  }
  return true;
}

std::string MakeOf(const std::vector<TExivExifEntry>& exif) {
  for (const TExivExifEntry& entry : exif) {
    if (entry.Group == "Image" && entry.TagId == 0x010F) return entry.Raw;
  }
  return std::string();
}

}  // namespace
}  // namespace detail

bool ReadPictureMetadata(const std::string& FileName, TPictureMetadata& Result) {
  Result = TPictureMetadata();
  if (!detail::HasPictureExtension(FileName)) return false;
  // exiv2 opens by name: it is handed the name of the file opened here, so
  // it never opens a FIFO or device that took the picture's place.
  const TPictureFile file(FileName);
  TExivMetadata read;
  if (!file.IsOpen() || !ReadExivMetadata(file.OpenedName(), read)) return false;
  const std::string make = detail::MakeOf(read.Exif);
  for (TExivExifEntry& entry : read.Exif) {
    TExifTagBlock block;
    if (!detail::BlockOfGroup(entry.Group, make, block)) continue;
    TExifRawEntry raw;
    raw.Block = block;
    raw.TagId = entry.TagId;
    raw.Type = entry.Type;
    raw.Count = entry.Count;
    raw.Raw = std::move(entry.Raw);
    Result.Exif.push_back(std::move(raw));
  }
  Result.Iptc = std::move(read.Iptc);
  Result.ExifError = std::move(read.ExifError);
  return true;
}

int32_t ExifOrientationOf(const std::vector<TExifRawEntry>& Exif) {
  constexpr uint16_t kOrientationTag = 0x0112;
  for (const TExifRawEntry& e : Exif) {
    if (e.Block != etbStandard || e.TagId != kOrientationTag || e.Raw.size() < 2) continue;
    if (e.Type != eftShort && e.Type != eftLong) continue;
    const int32_t value = static_cast<uint8_t>(e.Raw[0]) | (static_cast<uint8_t>(e.Raw[1]) << 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}
