#include "platform/codecs/exivmeta.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/codecs/jpegmarkers.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

std::string ValueBytes(const Exiv2::Value& value) {
  const long size = value.size();
  if (size <= 0) return std::string();
  std::string bytes(static_cast<size_t>(size), '\0');
  const long copied = value.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
  bytes.resize(static_cast<size_t>(std::clamp<long>(copied, 0, size)));
  if (bytes.size() > static_cast<size_t>(kMaxExivEntryBytes)) bytes.resize(kMaxExivEntryBytes);
  return bytes;
}

void CopyExif(const Exiv2::ExifData& exif, TExivMetadata& result) {
  for (const Exiv2::Exifdatum& datum : exif) {
    TExivExifEntry entry;
    entry.Group = datum.groupName();
    entry.TagId = datum.tag();
    entry.Type = static_cast<uint16_t>(datum.typeId());
    entry.Count = static_cast<uint32_t>(std::max<long>(datum.count(), 0));
    entry.Raw = ValueBytes(datum.value());
    result.Exif.push_back(std::move(entry));
  }
}

void CopyIptc(const Exiv2::IptcData& iptc, TExivMetadata& result) {
  for (const Exiv2::Iptcdatum& datum : iptc) {
    TExivIptcRecord record;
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

bool ReadImage(Exiv2::Image::AutoPtr image, TExivMetadata& result) {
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
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::string();
  // Everything but the EXIF segments is copied as it is, the bytes between
  // segments too; from the image data (or whatever ends the walk) on, the
  // rest of the file follows unchanged.
  std::string out;
  size_t copied = 0;
  TJpegSegmentWalker walk(data, static_cast<int64_t>(bytes.size()), 2);
  TJpegSegment segment;
  while (walk.Next(segment)) {
    if (segment.Marker == 0xDA || segment.Marker == 0xD9 || !segment.Complete) break;
    const bool isExif = segment.Marker == 0xE1 && segment.PayloadSize >= 6 &&
                        std::memcmp(segment.Payload, "Exif\0\0", 6) == 0;
    if (!isExif) continue;
    out.append(bytes, copied, static_cast<size_t>(segment.Offset) - copied);
    copied = static_cast<size_t>(segment.End());
  }
  out.append(bytes, copied, std::string::npos);
  return out;
}

bool ReadWithExiv2(const std::string& fileName, TExivMetadata& result) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  try {
    return ReadImage(Exiv2::ImageFactory::open(fileName), result);
  } catch (const Exiv2::AnyError& e) {
    // exiv2 gives up on the whole file when the EXIF block is broken; the
    // other metadata of a JPEG is still worth reading.
    const std::string withoutExif = JpegWithoutExif(fileName);
    if (withoutExif.empty()) throw;
    result = TExivMetadata();
    const bool parsed = ReadImage(
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(withoutExif.data()),
                                  static_cast<long>(withoutExif.size())),
        result);
    result.ExifError = e.what();
    return parsed;
  }
}

}  // namespace

bool ReadExivMetadata(const std::string& fileName, TExivMetadata& result) {
  result = TExivMetadata();
  bool parsed = false;
  // exiv2 keeps process-wide state (its log level, the XMP toolkit) that is
  // not safe to use from several threads at once.
  static std::mutex exiv2Mutex;
  try {
    std::lock_guard<std::mutex> lock(exiv2Mutex);
    parsed = ReadWithExiv2(fileName, result);
  } catch (...) {
    // exiv2 raises for files it cannot read as images; for them, as for
    // missing files, there is no metadata.
    parsed = false;
  }
  if (!parsed) result = TExivMetadata();
  return parsed;
}

#pragma GCC diagnostic pop
