#include "imaging/view/display/imviewwrappers.h"

// The record's size is part of the call: the window system reads cbSize
// bytes of it.
static_assert(sizeof(SCROLLINFO) == 28, "SCROLLINFO is the system's 28-byte record");

HDRAWDIB CallDrawDibOpen() { return DrawDibOpen(); }

bool CallDrawDibClose(HDRAWDIB Context) { return DrawDibClose(Context); }

bool CallDrawDibDraw(HDRAWDIB Context, HDC DC, int32_t XDst, int32_t YDst, int32_t DXDst, int32_t DYDst,
                     const TBitmapInfo* Header, std::span<const uint8_t> Bits, int32_t XSrc, int32_t YSrc,
                     int32_t DXSrc, int32_t DYSrc, uint32_t Flags) {
  return DrawDibDraw(Context, DC, XDst, YDst, DXDst, DYDst, Header, Bits, XSrc, YSrc, DXSrc, DYSrc, Flags);
}

uint32_t CallDrawDibRealize(HDRAWDIB Context, HDC DC, bool Background) {
  return DrawDibRealize(Context, DC, Background);
}

bool IMSetScrollRange(HWND Handle, int32_t Bar, int32_t Min, int32_t Max, bool Redraw, bool Flat) {
  return Flat ? FlatSB_SetScrollRange(Handle, Bar, Min, Max, Redraw) : SetScrollRange(Handle, Bar, Min, Max, Redraw);
}

int32_t IMSetScrollInfo(HWND Handle, int32_t Bar, const SCROLLINFO& Info, TLongBool Redraw, bool Flat) {
  const bool redraw = Redraw != 0;
  return Flat ? FlatSB_SetScrollInfo(Handle, Bar, Info, redraw) : SetScrollInfo(Handle, Bar, Info, redraw);
}

int32_t IMSetScrollPos(HWND Handle, int32_t Bar, int32_t Pos, bool Redraw, bool Flat) {
  return Flat ? FlatSB_SetScrollPos(Handle, Bar, Pos, Redraw) : SetScrollPos(Handle, Bar, Pos, Redraw);
}

bool IMEnableScrollBar(HWND Handle, uint32_t Bar, uint32_t Arrows, bool Flat) {
  return Flat ? FlatSB_EnableScrollBar(Handle, Bar, Arrows) : EnableScrollBar(Handle, Bar, Arrows);
}

bool IMShowScrollBar(HWND Handle, int32_t Bar, bool Show, bool Flat) {
  return Flat ? FlatSB_ShowScrollBar(Handle, Bar, Show) : ShowScrollBar(Handle, Bar, Show);
}

int32_t IMSetScrollPage(HWND Handle, int32_t Bar, int32_t Page, bool Redraw, bool Flat) {
  SCROLLINFO info;
  info.cbSize = sizeof(SCROLLINFO);
  info.fMask = SIF_PAGE;
  info.nPage = static_cast<uint32_t>(Page);
  return IMSetScrollInfo(Handle, Bar, info, Redraw ? -1 : 0, Flat);
}
