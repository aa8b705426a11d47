#include "platform/ui/scrollbars.h"

#include <algorithm>

#include "platform/ui/controls.h"

namespace {

TWinControl* Window(HWND wnd) { return IsWindow(wnd) ? TWinControl::FindControl(wnd) : nullptr; }

bool ValidBar(int32_t bar) { return bar == SB_HORZ || bar == SB_VERT; }

int32_t MaxPos(const TScrollBarInfo& b) {
  const int64_t top = static_cast<int64_t>(b.Max) - std::max<int64_t>(static_cast<int64_t>(b.Page) - 1, 0);
  return static_cast<int32_t>(std::max<int64_t>(top, b.Min));
}

bool Scrollable(const TScrollBarInfo& b) {
  if (b.Max <= b.Min) return false;
  return b.Page == 0 || static_cast<int64_t>(b.Max) - b.Min + 1 > static_cast<int64_t>(b.Page);
}

// Shows or hides bars; one WM_SIZE when the client area changed.
void SetShown(TWinControl& w, bool horz, bool horzShown, bool vert, bool vertShown) {
  const int32_t oldW = w.ClientWidth(), oldH = w.ClientHeight();
  if (horz) w.ScrollBar(false).Shown = horzShown;
  if (vert) w.ScrollBar(true).Shown = vertShown;
  w.ClientAreaChanged(oldW, oldH);
}

int32_t SetInfo(HWND wnd, int32_t bar, const SCROLLINFO& info) {
  TWinControl* w = Window(wnd);
  if (!w || !ValidBar(bar)) return 0;
  TScrollBarInfo& b = w->ScrollBar(bar == SB_VERT);
  if (info.fMask & SIF_RANGE) {
    b.Min = info.nMin;
    b.Max = std::max(info.nMax, info.nMin);
  }
  if (info.fMask & SIF_PAGE) b.Page = info.nPage;
  if (info.fMask & SIF_POS) b.Pos = info.nPos;
  b.Pos = std::clamp(b.Pos, b.Min, MaxPos(b));
  if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
    const bool show = Scrollable(b) || (info.fMask & SIF_DISABLENOSCROLL);
    if (show != b.Shown) SetShown(*w, bar == SB_HORZ, show, bar == SB_VERT, show);
  }
  return b.Pos;
}

}  // namespace

int32_t SetScrollInfo(HWND Wnd, int32_t Bar, const SCROLLINFO& Info, bool) { return SetInfo(Wnd, Bar, Info); }

bool GetScrollInfo(HWND Wnd, int32_t Bar, SCROLLINFO& Info) {
  TWinControl* w = Window(Wnd);
  if (!w || !ValidBar(Bar)) return false;
  const TScrollBarInfo& b = w->ScrollBar(Bar == SB_VERT);
  if (Info.fMask & SIF_RANGE) {
    Info.nMin = b.Min;
    Info.nMax = b.Max;
  }
  if (Info.fMask & SIF_PAGE) Info.nPage = b.Page;
  if (Info.fMask & SIF_POS) Info.nPos = b.Pos;
  if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = b.TrackPos;
  return true;
}

int32_t SetScrollPos(HWND Wnd, int32_t Bar, int32_t Pos, bool) {
  TWinControl* w = Window(Wnd);
  if (!w || !ValidBar(Bar)) return 0;
  TScrollBarInfo& b = w->ScrollBar(Bar == SB_VERT);
  const int32_t old = b.Pos;
  b.Pos = std::clamp(Pos, b.Min, MaxPos(b));
  return old;
}

int32_t GetScrollPos(HWND Wnd, int32_t Bar) {
  TWinControl* w = Window(Wnd);
  if (!w || !ValidBar(Bar)) return 0;
  return w->ScrollBar(Bar == SB_VERT).Pos;
}

bool SetScrollRange(HWND Wnd, int32_t Bar, int32_t Min, int32_t Max, bool Redraw) {
  if (!Window(Wnd) || !ValidBar(Bar)) return false;
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = Min;
  info.nMax = Max;
  SetInfo(Wnd, Bar, info);
  return true;
}

bool GetScrollRange(HWND Wnd, int32_t Bar, int32_t& Min, int32_t& Max) {
  TWinControl* w = Window(Wnd);
  if (!w || !ValidBar(Bar)) return false;
  Min = w->ScrollBar(Bar == SB_VERT).Min;
  Max = w->ScrollBar(Bar == SB_VERT).Max;
  return true;
}

bool ShowScrollBar(HWND Wnd, int32_t Bar, bool Show) {
  TWinControl* w = Window(Wnd);
  if (!w || (Bar != SB_HORZ && Bar != SB_VERT && Bar != SB_BOTH)) return false;
  SetShown(*w, Bar != SB_VERT, Show, Bar != SB_HORZ, Show);
  return true;
}

bool EnableScrollBar(HWND Wnd, uint32_t Bar, uint32_t Arrows) {
  TWinControl* w = Window(Wnd);
  if (!w || Bar > SB_BOTH || Bar == SB_CTL) return false;
  if (Bar != SB_VERT) w->ScrollBar(false).DisabledArrows = Arrows & ESB_DISABLE_BOTH;
  if (Bar != SB_HORZ) w->ScrollBar(true).DisabledArrows = Arrows & ESB_DISABLE_BOTH;
  return true;
}

bool InitializeFlatSB(HWND Wnd) {
  TWinControl* w = Window(Wnd);
  if (!w) return false;
  w->FlatScrollBars = true;
  return true;
}

void UninitializeFlatSB(HWND Wnd) {
  if (TWinControl* w = Window(Wnd)) w->FlatScrollBars = false;
}

int32_t FlatSB_SetScrollInfo(HWND Wnd, int32_t Bar, const SCROLLINFO& Info, bool Redraw) {
  return SetScrollInfo(Wnd, Bar, Info, Redraw);
}
int32_t FlatSB_SetScrollPos(HWND Wnd, int32_t Bar, int32_t Pos, bool Redraw) {
  return SetScrollPos(Wnd, Bar, Pos, Redraw);
}
bool FlatSB_SetScrollRange(HWND Wnd, int32_t Bar, int32_t Min, int32_t Max, bool Redraw) {
  return SetScrollRange(Wnd, Bar, Min, Max, Redraw);
}
bool FlatSB_ShowScrollBar(HWND Wnd, int32_t Bar, bool Show) { return ShowScrollBar(Wnd, Bar, Show); }
bool FlatSB_EnableScrollBar(HWND Wnd, uint32_t Bar, uint32_t Arrows) { return EnableScrollBar(Wnd, Bar, Arrows); }
