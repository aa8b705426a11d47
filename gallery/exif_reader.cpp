// The exiv2 border: opens a picture, reads its metadata and copies every entry
// of the directories the gallery knows into plain records. exiv2 names and
// interpretations are not used: an entry is identified by its directory and
// tag number, its value by its type, count and bytes.
#include "gallery/exif_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <iterator>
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
    // IPTC numbers are big-endian, so this gives the file's bytes back.
    // Dates and times are kept by exiv2 as parsed values; copying them
    // gives their eight- and eleven-character forms. Data it could not
    // parse as a date stays a string with the file's bytes.
    const Exiv2::Value& value = datum.value();
    const long size = value.size();
    if (size > 0) {
      record.Value.assign(static_cast<size_t>(size), '\0');
      const long copied = value.copy(reinterpret_cast<Exiv2::byte*>(record.Value.data()), Exiv2::bigEndian);
      record.Value.resize(static_cast<size_t>(std::clamp<long>(copied, 0, size)));
    }
    result.Iptc.push_back(std::move(record));
  }
}

bool ReadImage(Exiv2::Image::AutoPtr image, TPictureMetadata& result) {
  if (image.get() == nullptr) return false;
  image->readMetadata();
  CopyExif(image->exifData(), result);
  CopyIptc(image->iptcData(), result);
  return true;
}

// Largest JPEG file read into memory to retry without its EXIF block.
constexpr std::streamoff kMaxRetryFileSize = 256 << 20;

// The JPEG's bytes without its EXIF segments (APP1 starting "Exif\0\0"), or
// an empty text when the file is no JPEG or too large.
std::string JpegWithoutExif(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (!in || size < 4 || size > kMaxRetryFileSize) return std::string();
  in.seekg(0);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at = [&bytes](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return std::string();
  std::string out = bytes.substr(0, 2);
  size_t pos = 2;
  while (pos + 4 <= bytes.size() && at(pos) == 0xFF) {
    const uint8_t marker = at(pos + 1);
    if (marker == 0xDA || marker == 0xD9) break;  // image data follows: copied as it is
    if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      // Fill byte or a marker without a length.
      out.append(bytes, pos, marker == 0xFF ? 1 : 2);
      pos += marker == 0xFF ? 1 : 2;
      continue;
    }
    const size_t length = static_cast<size_t>(at(pos + 2)) << 8 | at(pos + 3);
    if (length < 2 || length > bytes.size() - pos - 2) break;
    const bool isExif = marker == 0xE1 && length >= 8 && bytes.compare(pos + 4, 6, std::string_view("Exif\0\0", 6)) == 0;
    if (!isExif) out.append(bytes, pos, length + 2);
    pos += length + 2;
  }
  out.append(bytes, pos, std::string::npos);
  return out;
}

bool ReadWithExiv2(const std::string& fileName, TPictureMetadata& result) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  try {
    return ReadImage(Exiv2::ImageFactory::open(fileName), result);
  } catch (const Exiv2::AnyError& e) {
    // exiv2 gives up on the whole file when the EXIF block is broken; the
    // other metadata of a JPEG is still worth reading.
    const std::string withoutExif = JpegWithoutExif(fileName);
    if (withoutExif.empty()) throw;
    result = TPictureMetadata();
    const bool parsed = ReadImage(
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(withoutExif.data()),
                                  static_cast<long>(withoutExif.size())),
        result);
    result.ExifError = e.what();
    return parsed;
  }
}

}  // namespace
}  // namespace detail

bool ReadPictureMetadata(const std::string& FileName, TPictureMetadata& Result) {
  Result = TPictureMetadata();
  if (!detail::HasPictureExtension(FileName) || !detail::IsRegularFile(FileName)) return false;
  bool parsed = false;
  // exiv2 keeps process-wide state (its log level, the XMP toolkit) that is
  // not safe to use from several threads at once; pictures are prepared on
  // several.
  static std::mutex exiv2Mutex;
  try {
    std::lock_guard<std::mutex> lock(exiv2Mutex);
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
