// fuzz-link: qrcl_imaging_io
// EXIF APP1 payloads on arbitrary bytes: ParseExifBlock walks the TIFF
// structure after the prefix, fills the fields and the thumbnail, and never
// crashes, hangs or raises; what it read builds a block that a marker can
// carry or is refused.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "imaging/io/metadata/exifblock.h"
#include "imaging/io/metadata/immarkers.h"
#include "imaging/model/bitmap/imbitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block{'E', 'x', 'i', 'f', 0, 0};
  block.insert(block.end(), data, data + size);
  TIOParamsVals params;
  if (!ParseExifBlock(block.data(), static_cast<int64_t>(block.size()), params)) return 0;
  if (params.ExifHasExifData != 1) __builtin_trap();
  if (params.ExifThumbnail && !params.ExifThumbnail->IsEmpty() &&
      (params.ExifThumbnail->Width() > 400 || params.ExifThumbnail->Height() > 400))
    __builtin_trap();
  if (size < 4096 && StoreExifMarker(params)) {
    if (params.JpegMarkers.MarkerLength(0) > kMaxMarkerPayload) __builtin_trap();
  }
  return 0;
}
