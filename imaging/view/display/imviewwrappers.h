// Thin calls the display control makes to the DrawDib functions and to the
// scroll bars of its window. Each passes its arguments on in the called
// function's own order and returns what that function returns; the scroll
// calls go to the flat scroll-bar functions when Flat is true.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi/canvas/drawdib.h"
#include "platform/ui/scrollbars.h"

HDRAWDIB CallDrawDibOpen();
bool CallDrawDibClose(HDRAWDIB Context);
bool CallDrawDibDraw(HDRAWDIB Context, HDC DC, int32_t XDst, int32_t YDst, int32_t DXDst, int32_t DYDst,
                     const TBitmapInfo* Header, std::span<const uint8_t> Bits, int32_t XSrc, int32_t YSrc,
                     int32_t DXSrc, int32_t DYSrc, uint32_t Flags);
uint32_t CallDrawDibRealize(HDRAWDIB Context, HDC DC, bool Background);

// A 32-bit Boolean as the window system's calls take it: 0 is false, any
// other value true (true is written as -1).
using TLongBool = int32_t;

bool IMSetScrollRange(HWND Handle, int32_t Bar, int32_t Min, int32_t Max, bool Redraw, bool Flat);
int32_t IMSetScrollInfo(HWND Handle, int32_t Bar, const SCROLLINFO& Info, TLongBool Redraw, bool Flat);
int32_t IMSetScrollPos(HWND Handle, int32_t Bar, int32_t Pos, bool Redraw, bool Flat);
bool IMEnableScrollBar(HWND Handle, uint32_t Bar, uint32_t Arrows, bool Flat);
bool IMShowScrollBar(HWND Handle, int32_t Bar, bool Show, bool Flat);
// Sets only the page of a bar: a SCROLLINFO of 28 bytes with the mask
// SIF_PAGE, through IMSetScrollInfo with Redraw as -1 or 0.
int32_t IMSetScrollPage(HWND Handle, int32_t Bar, int32_t Page, bool Redraw, bool Flat);
