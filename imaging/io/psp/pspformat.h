// The Paint Shop Pro file's on-disk records: the signature, block ids,
// bitmap and channel kinds and the compression codes. Every part of the file
// after the 36-byte header is a block: "~BK\0", a 16-bit id, (major version 3
// only: the length of the block's first chunk,) the length of its data;
// version 4 and later open each chunk with its own length instead.
#pragma once

#include <cstdint>

namespace pspformat {

// "Paint Shop Pro Image File\n\x1a", then zero bytes up to 32.
inline constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1a";
inline constexpr int64_t kSignatureLength = 27;
inline constexpr int64_t kFileHeaderSize = 36;  // signature field (32), major, minor
inline constexpr char kBlockMagic[4] = {'~', 'B', 'K', '\0'};

enum TPspBlockId : uint16_t {
  kImageBlock = 0,       // general image attributes
  kColorBlock = 2,       // palette (main block, or inside a composite image)
  kLayerStartBlock = 3,  // the layer bank
  kLayerBlock = 4,
  kChannelBlock = 5,
  kCompositeImageBlock = 9,
  kCompositeBankBlock = 16,
  kCompositeAttributesBlock = 17,
};

// What a channel's bitmap belongs to.
enum TPspDibType : uint16_t {
  kDibImage = 0,
  kDibTransMask = 1,
  kDibComposite = 8,
  kDibCompositeTransMask = 9,
};

enum TPspChannelType : uint16_t { kChannelComposite = 0, kChannelRed = 1, kChannelGreen = 2, kChannelBlue = 3 };

enum TPspCompression : uint16_t { kCompNone = 0, kCompRle = 1, kCompLz77 = 2, kCompJpeg = 3 };

// Layer types: version 3 knows normal (0) and floating selection (1) raster
// layers; later versions number undefined (0), raster (1), floating raster
// selection (2), vector, adjustment and more.
inline bool IsRasterLayer(int32_t major, uint8_t type) { return major == 3 ? type <= 1 : (type == 1 || type == 2); }

// Composite image types inside the composite image bank.
inline constexpr uint16_t kCompositeIsImage = 0;  // 1 is a thumbnail

// Image depths: 1, 4 and 8-bit palette images, 8 and 16-bit gray, 24 and
// 48-bit colour in separate red, green and blue channels.
inline bool KnownDepth(int32_t depth, bool greyscale) {
  return depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 48 || (depth == 16 && greyscale);
}
inline bool IsRgbDepth(int32_t depth) { return depth == 24 || depth == 48; }
// Bits of one sample of one channel; 16-bit samples are little-endian.
inline int32_t SampleBits(int32_t depth) { return depth == 24 ? 8 : depth == 48 ? 16 : depth; }

inline constexpr int32_t kMetricInch = 1;
inline constexpr int32_t kMetricCm = 2;

}  // namespace pspformat
