// Scroll bars of a window, one per direction, plain or flat. A bar is shown
// while its range has something to scroll (SetScrollInfo, SetScrollRange) or
// as ShowScrollBar says; showing or hiding bars changes the client area and
// sends WM_SIZE once per call. The FlatSB_ calls act on the same bars and
// mark them flat (InitializeFlatSB); only the picture differs.
#pragma once

#include <cstdint>

#include "platform/ui/messages.h"

constexpr int32_t SB_HORZ = 0;
constexpr int32_t SB_VERT = 1;
constexpr int32_t SB_CTL = 2;
constexpr int32_t SB_BOTH = 3;

// Scroll codes of WM_HSCROLL / WM_VSCROLL (low word of WParam; the high
// word carries the 16-bit thumb position for the two thumb codes).
constexpr int32_t SB_LINEUP = 0;
constexpr int32_t SB_LINEDOWN = 1;
constexpr int32_t SB_PAGEUP = 2;
constexpr int32_t SB_PAGEDOWN = 3;
constexpr int32_t SB_THUMBPOSITION = 4;
constexpr int32_t SB_THUMBTRACK = 5;
constexpr int32_t SB_TOP = 6;
constexpr int32_t SB_BOTTOM = 7;
constexpr int32_t SB_ENDSCROLL = 8;

constexpr uint32_t SIF_RANGE = 0x01;
constexpr uint32_t SIF_PAGE = 0x02;
constexpr uint32_t SIF_POS = 0x04;
constexpr uint32_t SIF_DISABLENOSCROLL = 0x08;
constexpr uint32_t SIF_TRACKPOS = 0x10;
constexpr uint32_t SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

constexpr uint32_t ESB_ENABLE_BOTH = 0;
constexpr uint32_t ESB_DISABLE_LTUP = 1;
constexpr uint32_t ESB_DISABLE_RTDN = 2;
constexpr uint32_t ESB_DISABLE_BOTH = 3;

struct SCROLLINFO {
  uint32_t cbSize = sizeof(SCROLLINFO);
  uint32_t fMask = 0;
  int32_t nMin = 0;
  int32_t nMax = 0;
  uint32_t nPage = 0;
  int32_t nPos = 0;
  int32_t nTrackPos = 0;
};

// Failures (a window that does not exist, a bad bar number) give 0 / false.
int32_t SetScrollInfo(HWND Wnd, int32_t Bar, const SCROLLINFO& Info, bool Redraw);
bool GetScrollInfo(HWND Wnd, int32_t Bar, SCROLLINFO& Info);
// Returns the previous position.
int32_t SetScrollPos(HWND Wnd, int32_t Bar, int32_t Pos, bool Redraw);
int32_t GetScrollPos(HWND Wnd, int32_t Bar);
bool SetScrollRange(HWND Wnd, int32_t Bar, int32_t Min, int32_t Max, bool Redraw);
bool GetScrollRange(HWND Wnd, int32_t Bar, int32_t& Min, int32_t& Max);
bool ShowScrollBar(HWND Wnd, int32_t Bar, bool Show);
bool EnableScrollBar(HWND Wnd, uint32_t Bar, uint32_t Arrows);

bool InitializeFlatSB(HWND Wnd);
void UninitializeFlatSB(HWND Wnd);
int32_t FlatSB_SetScrollInfo(HWND Wnd, int32_t Bar, const SCROLLINFO& Info, bool Redraw);
int32_t FlatSB_SetScrollPos(HWND Wnd, int32_t Bar, int32_t Pos, bool Redraw);
bool FlatSB_SetScrollRange(HWND Wnd, int32_t Bar, int32_t Min, int32_t Max, bool Redraw);
bool FlatSB_ShowScrollBar(HWND Wnd, int32_t Bar, bool Show);
bool FlatSB_EnableScrollBar(HWND Wnd, uint32_t Bar, uint32_t Arrows);
