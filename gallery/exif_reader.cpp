// The exiv2 border: opens a picture, reads its metadata and copies every entry
// of the directories the gallery knows into plain records. exiv2 names and
// interpretations are not used: an entry is identified by its directory and
// tag number, its value by its type, count and bytes.
#include "gallery/exif_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string_view>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace detail {
namespace {

// Largest value copied of one entry; bigger values (which only a damaged or
// hostile file holds for the tags we print) are cut to this size.
constexpr long kMaxEntryBytes = 1 << 20;

bool HasPictureExtension(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = fileName.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "tif" || ext == "tiff" || ext == "nef";
}

bool IsRegularFile(const std::string& fileName) {
  struct stat st {};
  return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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

std::string ValueBytes(const Exiv2::Value& value) {
  const long size = value.size();
  if (size <= 0) return std::string();
  std::string bytes(static_cast<size_t>(size), '\0');
  const long copied = value.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
  bytes.resize(static_cast<size_t>(std::clamp<long>(copied, 0, size)));
  if (bytes.size() > static_cast<size_t>(kMaxEntryBytes)) bytes.resize(kMaxEntryBytes);
  return bytes;
}

std::string MakeOf(const Exiv2::ExifData& exif) {
  for (const Exiv2::Exifdatum& datum : exif) {
    if (datum.groupName() == "Image" && datum.tag() == 0x010F) return ValueBytes(datum.value());
  }
  return std::string();
}

void CopyExif(const Exiv2::ExifData& exif, TPictureMetadata& result) {
  const std::string make = MakeOf(exif);
  for (const Exiv2::Exifdatum& datum : exif) {
    TExifTagBlock block;
    if (!BlockOfGroup(datum.groupName(), make, block)) continue;
    TExifRawEntry entry;
    entry.Block = block;
    entry.TagId = datum.tag();
    entry.Type = static_cast<uint16_t>(datum.typeId());
    entry.Count = static_cast<uint32_t>(std::max<long>(datum.count(), 0));
    entry.Raw = ValueBytes(datum.value());
    result.Exif.push_back(std::move(entry));
  }
}

void CopyIptc(const Exiv2::IptcData& iptc, TPictureMetadata& result) {
  for (const Exiv2::Iptcdatum& datum : iptc) {
    TIptcRawRecord record;
    record.Record = datum.record();
    record.DataSet = datum.tag();
    // Dates and times are kept by exiv2 as parsed values; copying them back
    // gives their eight- and eleven-character forms. Data it could not parse
    // as a date stays a string with the file's bytes.
    record.Value = ValueBytes(datum.value());
    result.Iptc.push_back(std::move(record));
  }
  const char* charset = iptc.detectCharset();
  result.IptcIsUtf8 = charset != nullptr && std::string_view(charset) == "UTF-8";
}

bool ReadWithExiv2(const std::string& fileName, TPictureMetadata& result) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(fileName);
  if (image.get() == nullptr) return false;
  image->readMetadata();
  CopyExif(image->exifData(), result);
  CopyIptc(image->iptcData(), result);
  return true;
}

}  // namespace
}  // namespace detail

bool ReadPictureMetadata(const std::string& FileName, TPictureMetadata& Result) {
  Result = TPictureMetadata();
  if (!detail::HasPictureExtension(FileName) || !detail::IsRegularFile(FileName)) return false;
  bool parsed = false;
  try {
    parsed = detail::ReadWithExiv2(FileName, Result);
  } catch (...) {
    // exiv2 raises for files it cannot read as images; for them, as for
    // missing files, there is no metadata.
    parsed = false;
  }
  if (!parsed) Result = TPictureMetadata();
  return parsed;
}

#pragma GCC diagnostic pop
