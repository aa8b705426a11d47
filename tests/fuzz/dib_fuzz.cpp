// fuzz-link: qrcl_imaging_io
// Packed DIBs arrive from the clipboard, video frames and TIFF annotations:
// any block must decode or be refused without reading outside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imdib.h"
#include "imaging/io/bmp/imdibexchange.h"
#include "imaging/model/imstartup.h"
#include "platform/gdi/canvas/blit.h"
#include "platform/gdi/canvas/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingModel();
    return true;
  }();
  (void)started;
  TIMBitmap bitmap;
  DecodeDIBToBitmap(data, size, bitmap);
  TIMDibbitmap dib;
  DrawDIBToDibbitmap(data, size, dib);
  // The same block with its pixel data given apart from the header.
  if (size > 40) {
    const size_t split = 40 + (size - 40) / 2;
    DecodeDIBToBitmap(data, split, bitmap, data + split, size - split);
  }
  // The block as StretchDIBits gets it (the view's DrawDib path): header,
  // colour table and bits apart, the rectangles from the last 16 bytes. A
  // lying header must be refused before a row is read.
  if (size >= 40 + 16) {
    static const std::unique_ptr<TBitmap> owned = [] {
      auto b = std::make_unique<TBitmap>();
      b->SetPixelFormat(pf24bit);
      b->SetSize(64, 48);
      return b;
    }();
    TBitmap& target = *owned;
    TBitmapInfo info;
    std::memcpy(&info.bmiHeader, data, 40);
    const size_t colours = std::min<size_t>((size - 56) / 4, 256);
    std::memcpy(info.bmiColors.data(), data + 40, colours * 4);
    const uint8_t* r = data + size - 16;
    auto coord = [&](int i) { return static_cast<int32_t>(static_cast<int8_t>(r[i])); };
    const HDC dc = target.Canvas().Handle();
    target.Canvas().StretchBltMode = (r[15] & 1) ? HALFTONE : COLORONCOLOR;
    const uint32_t rops[] = {SRCCOPY, SRCINVERT, SRCAND, NOTSRCCOPY};
    StretchDIBits(dc, coord(0), coord(1), coord(2), coord(3), coord(4), coord(5), coord(6), coord(7),
                  std::span<const uint8_t>(data + 40, size - 56), &info, DIB_RGB_COLORS, rops[r[14] & 3]);
  }
  return 0;
}
