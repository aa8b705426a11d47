// Private to the DIB decoders: the checked view of a packed DIB and the
// row sink the decoders write into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace dibdetail {

// Every pointer and length here has been checked against the block it
// comes from.
struct TDibView {
  int32_t width = 0;
  int32_t height = 0;      // rows, always positive
  bool topDown = false;    // the header's height was negative
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t headerSize = 0;
  const uint8_t* header = nullptr;  // the whole block as given
  size_t headerBlockSize = 0;
  const uint8_t* table = nullptr;   // RGBQUAD entries
  int64_t tableCount = 0;
  const uint8_t* data = nullptr;    // pixel data
  size_t dataSize = 0;
  uint32_t masks[3] = {0, 0, 0};    // red, green, blue for bit fields
};

// Target row `row` (0 = top) of a 24-bit (or 1-bit) image.
using TRowSink = std::function<uint8_t*(int32_t row)>;

// The YUV layouts by FourCC; false for other compressions. When the data are
// too short for the image, false as well and nothing is written.
bool IsYuvCompression(uint32_t compression);
// Bytes of YUV data an image of the view's size and layout needs.
long double YuvDataSize(const TDibView& view);
bool DecodeYuv(const TDibView& view, const TRowSink& rowAt);

}  // namespace dibdetail
