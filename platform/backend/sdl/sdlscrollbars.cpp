#include "platform/backend/sdl/sdlscrollbars.h"

#include <algorithm>
#include <cstdlib>

#include "platform/sysmetrics.h"
#include "platform/ui/compose.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/scrollbars.h"

namespace {

// The bar's rectangle on the screen, as the composition places it: right of
// or below the client area.
TRect BarRect(TWinControl& w, bool vertical) {
  const TPoint c = w.ClientToScreen(TPoint{0, 0});
  const int32_t cw = w.ClientWidth(), ch = w.ClientHeight();
  if (vertical) return TRect{c.X + cw, c.Y, c.X + cw + GetSystemMetrics(SM_CXVSCROLL), c.Y + ch};
  return TRect{c.X, c.Y + ch, c.X + cw, c.Y + ch + GetSystemMetrics(SM_CYHSCROLL)};
}

bool Inside(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

void Post(HWND wnd, bool vertical, int32_t code, int32_t pos) {
  const WPARAM wparam = (static_cast<uint32_t>(code) & 0xFFFF) | ((static_cast<uint32_t>(pos) & 0xFFFF) << 16);
  PostMessage(wnd, vertical ? WM_VSCROLL : WM_HSCROLL, wparam, 0);
}

TWinControl* Live(HWND wnd) { return IsWindow(wnd) ? TWinControl::FindControl(wnd) : nullptr; }

}  // namespace

bool TScrollBarClicks::HitBar(TPoint screen, TWinControl*& window, bool& vertical) {
  // The window under the point, or one of its parents, may own the bar.
  for (TWinControl* w = Live(WindowFromPoint(screen)); w; w = w->Parent()) {
    for (const bool v : {true, false}) {
      if (w->ScrollBar(v).Shown && Inside(BarRect(*w, v), screen)) {
        window = w;
        vertical = v;
        return true;
      }
    }
  }
  return false;
}

bool TScrollBarClicks::Press(TPoint screen) {
  TWinControl* w = nullptr;
  bool vertical = false;
  if (!HitBar(screen, w, vertical)) return false;
  const TRect bar = BarRect(*w, vertical);
  const TScrollBarInfo& info = w->ScrollBar(vertical);
  int32_t offset = 0, thumb = 0;
  ScrollThumbSpan(info, vertical ? bar.Height() : bar.Width(), offset, thumb);
  const int32_t at = vertical ? screen.Y - bar.Top : screen.X - bar.Left;
  window_ = w->Handle();
  vertical_ = vertical;
  thumb_ = at >= offset && at < offset + thumb;
  grab_ = at - offset;
  pos_ = info.Pos;
  if (!thumb_) Post(window_, vertical_, at < offset ? SB_PAGEUP : SB_PAGEDOWN, 0);
  return true;
}

bool TScrollBarClicks::Move(TPoint screen) {
  if (!window_) return false;
  TWinControl* w = Live(window_);
  if (!w) {
    window_ = 0;
    return true;
  }
  if (!thumb_) return true;
  const TRect bar = BarRect(*w, vertical_);
  TScrollBarInfo& info = w->ScrollBar(vertical_);
  const int32_t length = vertical_ ? bar.Height() : bar.Width();
  int32_t offset = 0, thumb = 0;
  ScrollThumbSpan(info, length, offset, thumb);
  const int32_t room = length - thumb;
  const int32_t want = std::clamp((vertical_ ? screen.Y - bar.Top : screen.X - bar.Left) - grab_, 0, std::max(room, 0));
  const int64_t range = static_cast<int64_t>(info.Max) - info.Min + 1;
  const int64_t page = info.Page ? info.Page : 1;
  const int64_t span = std::max<int64_t>(range - page, 0);
  const int64_t pos = info.Min + (room > 0 ? (want * span + room / 2) / room : 0);
  if (pos == pos_) return true;
  pos_ = static_cast<int32_t>(pos);
  info.TrackPos = pos_;
  Post(window_, vertical_, SB_THUMBTRACK, pos_);
  return true;
}

bool TScrollBarClicks::Release(TPoint screen) {
  if (!window_) return false;
  Move(screen);
  if (Live(window_)) {
    if (thumb_) Post(window_, vertical_, SB_THUMBPOSITION, pos_);
    Post(window_, vertical_, SB_ENDSCROLL, 0);
  }
  window_ = 0;
  return true;
}

bool TScrollBarClicks::Wheel(TPoint screen, int32_t notches) {
  TWinControl* w = nullptr;
  bool vertical = false;
  if (notches == 0 || !HitBar(screen, w, vertical)) return false;
  const HWND wnd = w->Handle();
  for (int32_t i = 0; i < std::min(std::abs(notches), 64); ++i)
    Post(wnd, vertical, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  Post(wnd, vertical, SB_ENDSCROLL, 0);
  return true;
}
