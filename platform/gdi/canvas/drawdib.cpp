#include "platform/gdi/canvas/drawdib.h"

#include <memory>

namespace {
struct TDrawDibContext {};

THandleTable<TDrawDibContext>& Contexts() {
  static THandleTable<TDrawDibContext> table(THandleKind::None);
  return table;
}
}  // namespace

HDRAWDIB DrawDibOpen() { return Contexts().Add(std::make_shared<TDrawDibContext>()); }

bool DrawDibClose(HDRAWDIB context) { return Contexts().Remove(context); }

uint32_t DrawDibRealize(HDRAWDIB, HDC, bool) { return 0; }

bool DrawDibDraw(HDRAWDIB context, HDC dc, int32_t xDst, int32_t yDst, int32_t dxDst, int32_t dyDst,
                 const TBitmapInfo* header, std::span<const uint8_t> bits, int32_t xSrc, int32_t ySrc, int32_t dxSrc,
                 int32_t dySrc, uint32_t) {
  if (!Contexts().Get(context) || header == nullptr) return false;
  if (dxDst == -1) dxDst = dxSrc;
  if (dyDst == -1) dyDst = dySrc;
  // StretchDIBits counts a bottom-up picture's rows from the bottom.
  const int64_t height = header->bmiHeader.biHeight;
  int64_t y = ySrc;
  if (height > 0) y = height - ySrc - int64_t{dySrc};
  if (y < INT32_MIN || y > INT32_MAX) return false;
  return StretchDIBits(dc, xDst, yDst, dxDst, dyDst, xSrc, static_cast<int32_t>(y), dxSrc, dySrc, bits, header,
                       DIB_RGB_COLORS, SRCCOPY) > 0;
}
