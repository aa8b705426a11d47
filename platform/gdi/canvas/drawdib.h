// The DrawDib interface the view copies its back buffer with: a context
// handle and a draw call that is StretchDIBits with SRCCOPY, taking the
// source rectangle from the picture's top-left corner.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi/canvas/blit.h"
#include "platform/handles.h"

// A DrawDib context. Contexts are numbered in a table of their own whose
// handles carry no kind byte (no other table hands out such numbers).
using HDRAWDIB = THandle;

HDRAWDIB DrawDibOpen();
// False for a handle that is not an open context.
bool DrawDibClose(HDRAWDIB context);
// Nothing to realise without a palette device: always 0 colours changed.
uint32_t DrawDibRealize(HDRAWDIB context, HDC dc, bool background);
// Draws the source rectangle (xSrc, ySrc, dxSrc, dySrc; rows counted from
// the top of the picture whatever its row order) of the DIB scaled into the
// destination rectangle; a destination extent of -1 takes the source's.
// False for a bad context, device context or header (the header is checked
// against `bits` before any row is read).
bool DrawDibDraw(HDRAWDIB context, HDC dc, int32_t xDst, int32_t yDst, int32_t dxDst, int32_t dyDst,
                 const TBitmapInfo* header, std::span<const uint8_t> bits, int32_t xSrc, int32_t ySrc, int32_t dxSrc,
                 int32_t dySrc, uint32_t flags);
