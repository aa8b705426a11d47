#include "imaging/io/metadata/exifblock.h"

#include <cstring>

namespace {
// "Exif", 0, 0 and the 8-byte TIFF header at least.
constexpr int64_t kExifMinimumLength = 8;
}  // namespace

bool IsExifBlock(const uint8_t* Data, int64_t Length) {
  if (Data == nullptr || Length < kExifMinimumLength) return false;
  return std::memcmp(Data, "Exif", 5) == 0;
}

bool ParseExifBlock(const uint8_t* Data, int64_t Length, TIOParamsVals& Params) {
  if (!IsExifBlock(Data, Length)) return false;
  Params.ExifHasExifData = 1;
  return true;
}

bool DropExifThumbnail(TIOParamsVals&, int32_t) { return false; }
