#include "imaging/io/metadata/exifblock.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// How far an embedded TIFF header is looked for.
constexpr int64_t kEmbeddedSearchBytes = 131072;
constexpr int32_t kTiffHeaderBytes = 8;
// Magics of TIFF and of raw formats laid out like TIFF.
constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kOrfMagic = 0x4F52;
constexpr uint16_t kRw2Magic = 0x5352;
}  // namespace

int64_t FindEmbeddedTiffHeader(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  const int64_t streamSize = Stream.GetSize();
  std::vector<uint8_t> window(static_cast<size_t>(kEmbeddedSearchBytes));
  const int64_t got = std::max<int64_t>(0, Stream.Read(window.data(), kEmbeddedSearchBytes));
  Stream.SetPosition(start);
  for (int64_t i = 0; i + kTiffHeaderBytes <= got; ++i) {
    const uint8_t* h = window.data() + i;
    const bool little = h[0] == 'I' && h[1] == 'I';
    if (!little && !(h[0] == 'M' && h[1] == 'M')) continue;
    const uint16_t magic = little ? static_cast<uint16_t>(h[2] | (h[3] << 8)) : static_cast<uint16_t>((h[2] << 8) | h[3]);
    const uint32_t offset = little ? (uint32_t{h[4]} | (uint32_t{h[5]} << 8) | (uint32_t{h[6]} << 16) | (uint32_t{h[7]} << 24))
                                   : ((uint32_t{h[4]} << 24) | (uint32_t{h[5]} << 16) | (uint32_t{h[6]} << 8) | h[7]);
    if (static_cast<int64_t>(offset) >= streamSize) continue;
    if (magic == kTiffMagic || magic == kOrfMagic || magic == kRw2Magic) return i;
  }
  return -1;
}

bool ParseExifBlock(const uint8_t* Data, int64_t Length, TIOParamsVals& Params) {
  if (!IsExifBlock(Data, Length)) return false;
  Params.ExifHasExifData = 1;
  return true;
}
