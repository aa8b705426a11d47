// The track bar and the up-down buttons; the page control is in
// comctrls_pages.cpp.
#include "platform/ui/comctrls.h"

#include <algorithm>
#include <charconv>

#include "platform/formatting.h"
#include "platform/gdi/canvas/drawedge.h"
#include "platform/ui/edit.h"
#include "platform/ui/input.h"
#include "platform/ui/plainlook.h"

namespace {

// Pixels between the channel's ends and the client edges, beyond half a thumb.
constexpr int32_t kChannelInset = 4;
constexpr int32_t kChannelHeight = 4;
constexpr int32_t kTickLength = 3;

// `value` in decimal, the digits grouped by three with `separator`.
std::string GroupedDigits(int32_t value, const std::string& separator) {
  const std::string digits = std::to_string(static_cast<int64_t>(value) < 0 ? -static_cast<int64_t>(value) : value);
  std::string out = value < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

// The integer a text shows, ignoring the thousands separator and blanks
// around it; false when it is not one.
bool ReadNumber(const std::string& text, const std::string& separator, int64_t& value) {
  std::string plain;
  for (size_t i = 0; i < text.size();) {
    if (!separator.empty() && text.compare(i, separator.size(), separator) == 0) {
      i += separator.size();
      continue;
    }
    if (text[i] != ' ') plain += text[i];
    ++i;
  }
  if (plain.empty() || plain.size() > 12) return false;
  const char* first = plain.data() + (plain[0] == '+' ? 1 : 0);
  const char* last = plain.data() + plain.size();
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last;
}

// A filled triangle, pointing up or down, centred in `r`.
void Arrow(TCanvas& canvas, const TRect& r, bool up, TColor color) {
  const int32_t cx = (r.Left + r.Right - 1) / 2, cy = (r.Top + r.Bottom - 1) / 2;
  const TColor rgb = ColorToRGB(color);
  for (int32_t row = 0; row < 3; ++row) {
    const int32_t half = up ? row : 2 - row;
    for (int32_t x = cx - half; x <= cx + half; ++x) canvas.SetPixels(x, cy - 1 + row, rgb);
  }
}

}  // namespace

// ---- TTrackBar ---------------------------------------------------------------------------

TTrackBar::TTrackBar() {
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 150, 45);
}

void TTrackBar::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
}

void TTrackBar::SetMin(int32_t value) {
  if (value <= max_) SetRange(value, max_);
}

void TTrackBar::SetMax(int32_t value) {
  if (value >= min_) SetRange(min_, value);
}

void TTrackBar::SetRange(int32_t min, int32_t max) {
  if (min > max || (min == min_ && max == max_)) return;
  min_ = min;
  max_ = max;
  Invalidate();
  const int32_t clamped = std::clamp(position_, min_, max_);
  if (clamped != position_) {
    position_ = clamped;
    Changed();
  }
}

void TTrackBar::SetPosition(int32_t value) {
  value = std::clamp(value, min_, max_);
  if (value == position_) return;
  position_ = value;
  Invalidate();
  Changed();
}

void TTrackBar::SetFrequency(int32_t value) {
  if (value == frequency_) return;
  frequency_ = value;
  Invalidate();
}

void TTrackBar::SetThumbLength(int32_t value) {
  value = std::max(value, 4);
  if (value == thumbLength_) return;
  thumbLength_ = value;
  Invalidate();
}

void TTrackBar::Changed() {
  if (OnChange) OnChange(this);
}

int32_t TTrackBar::ChannelLeft() { return thumbLength_ / 4 + kChannelInset; }

int32_t TTrackBar::ChannelRight() { return std::max(ChannelLeft(), ClientWidth() - 1 - thumbLength_ / 4 - kChannelInset); }

int32_t TTrackBar::XOf(int32_t position) {
  const int64_t range = static_cast<int64_t>(max_) - min_;
  const int64_t span = ChannelRight() - ChannelLeft();
  if (range <= 0) return ChannelLeft();
  return ChannelLeft() + static_cast<int32_t>((static_cast<int64_t>(position) - min_) * span / range);
}

int32_t TTrackBar::PositionAt(int32_t x) {
  const int64_t range = static_cast<int64_t>(max_) - min_;
  const int64_t span = ChannelRight() - ChannelLeft();
  if (range <= 0 || span <= 0) return min_;
  const int64_t offset = std::clamp<int64_t>(x - ChannelLeft(), 0, span);
  // Nearest position: round the proportion half up.
  return static_cast<int32_t>(min_ + (offset * range * 2 + span) / (span * 2));
}

TRect TTrackBar::ThumbRect() {
  const int32_t x = XOf(position_);
  const int32_t half = std::max(thumbLength_ / 4, 2);
  const int32_t top = kChannelInset;
  return TRect{x - half, top, x + half + 1, top + thumbLength_};
}

void TTrackBar::Paint() {
  TCanvas& canvas = Canvas();
  PlainFill(canvas, ClientRect(), Color);
  const TRect thumb = ThumbRect();
  const int32_t channelTop = thumb.Top + (thumbLength_ - kChannelHeight) / 2;
  PlainEdge(canvas, TRect{ChannelLeft() - 2, channelTop, ChannelRight() + 3, channelTop + kChannelHeight}, EDGE_SUNKEN);
  // Ticks below the thumb: every Frequency positions and at both ends.
  const TColor tick = ColorToRGB(clBtnText);
  const int32_t tickTop = thumb.Bottom + 2;
  auto drawTick = [&](int32_t position) {
    const int32_t x = XOf(position);
    for (int32_t y = tickTop; y < tickTop + kTickLength; ++y) canvas.SetPixels(x, y, tick);
  };
  drawTick(min_);
  drawTick(max_);
  const int64_t range = static_cast<int64_t>(max_) - min_;
  const int64_t span = ChannelRight() - ChannelLeft();
  // More ticks than pixels would only blacken the row.
  if (frequency_ > 0 && range / frequency_ <= span)
    for (int64_t p = static_cast<int64_t>(min_) + frequency_; p < max_; p += frequency_)
      drawTick(static_cast<int32_t>(p));
  PlainFill(canvas, PlainEdge(canvas, thumb, EDGE_RAISED), clBtnFace);
  if (Focused()) {
    canvas.Brush.Color = clBtnShadow;
    canvas.FrameRect(TRect{0, 0, ClientWidth(), ClientHeight()});
  }
}

void TTrackBar::KeyDown(uint16_t& Key, TShiftState Shift) {
  std::weak_ptr<bool> alive = AliveToken();
  TCustomControl::KeyDown(Key, Shift);
  // OnKeyDown may have freed the control.
  if (alive.expired()) return;
  switch (Key) {
    case VK_LEFT:
    case VK_UP: SetPosition(position_ - LineSize); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(position_ + LineSize); break;
    case VK_PRIOR: SetPosition(position_ - PageSize); break;
    case VK_NEXT: SetPosition(position_ + PageSize); break;
    case VK_HOME: SetPosition(min_); break;
    case VK_END: SetPosition(max_); break;
    default: break;
  }
}

void TTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  std::weak_ptr<bool> alive = AliveToken();
  if (Button == mbLeft) {
    if (!Focused() && CanFocus()) SetFocus();
    if (alive.expired()) return;
    const TRect thumb = ThumbRect();
    if (X >= thumb.Left && X < thumb.Right && Y >= thumb.Top && Y < thumb.Bottom)
      dragging_ = true;
    else
      SetPosition(position_ + (X < thumb.Left ? -PageSize : PageSize));
    if (alive.expired()) return;
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTrackBar::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (dragging_ && (Shift & ssLeft)) SetPosition(PositionAt(X));
  TCustomControl::MouseMove(Shift, X, Y);
}

void TTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft) dragging_ = false;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TTrackBar::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

// ---- TUpDown -----------------------------------------------------------------------------

TUpDown::TUpDown() {
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 17, 21);
}

TUpDown::~TUpDown() { SetAssociate(nullptr); }

void TUpDown::SetMin(int32_t value) {
  min_ = value;
  if (max_ < min_) max_ = min_;
  SetPosition(position_);
}

void TUpDown::SetMax(int32_t value) {
  max_ = value;
  if (min_ > max_) min_ = max_;
  SetPosition(position_);
}

void TUpDown::SetPosition(int32_t value) {
  position_ = std::clamp(value, min_, max_);
  UpdateAssociate();
}

void TUpDown::SetThousands(bool value) {
  if (thousands_ == value) return;
  thousands_ = value;
  UpdateAssociate();
}

std::string TUpDown::PositionText() const {
  return thousands_ ? GroupedDigits(position_, FormatSettings.ThousandSeparator) : std::to_string(position_);
}

void TUpDown::SetAssociate(TEdit* edit) {
  if (associate_ == edit) return;
  // The edit and the up-down know each other; whichever goes first lets go.
  if (associate_) associate_->upDown_ = nullptr;
  if (edit && edit->upDown_) edit->upDown_->SetAssociate(nullptr);
  associate_ = edit;
  if (!edit) return;
  edit->upDown_ = this;
  // The buttons sit at the associate's right edge, inside its old width.
  const int32_t editWidth = std::max(edit->Width() - Width(), 0);
  edit->SetWidth(editWidth);
  if (edit->Parent() && edit->Parent() != Parent()) SetParent(edit->Parent());
  SetBounds(edit->Left() + editWidth, edit->Top(), Width(), edit->Height());
  UpdateAssociate();
}

void TUpDown::UpdateAssociate() {
  Invalidate();
  if (associate_) associate_->SetText(PositionText());
}

void TUpDown::UserStep(TUDBtnType button) {
  // What the user typed into the associate is where the step starts.
  if (associate_) {
    int64_t typed = 0;
    if (ReadNumber(associate_->Text(), thousands_ ? FormatSettings.ThousandSeparator : std::string(), typed))
      position_ = static_cast<int32_t>(std::clamp<int64_t>(typed, min_, max_));
  }
  std::weak_ptr<bool> alive = AliveToken();
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (alive.expired() || !allow) return;
  const int64_t step = button == btNext ? Increment : -static_cast<int64_t>(Increment);
  int64_t next = static_cast<int64_t>(position_) + step;
  if (next > max_) next = Wrap ? min_ : max_;
  if (next < min_) next = Wrap ? max_ : min_;
  SetPosition(static_cast<int32_t>(next));
  if (alive.expired()) return;
  if (OnClick) OnClick(this, button);
}

void TUpDown::Paint() {
  TCanvas& canvas = Canvas();
  PlainFill(canvas, ClientRect(), clBtnFace);
  const int32_t middle = ClientHeight() / 2;
  const TRect up{0, 0, ClientWidth(), middle};
  const TRect down{0, middle, ClientWidth(), ClientHeight()};
  PlainEdge(canvas, up, pressed_ == btNext ? EDGE_SUNKEN : EDGE_RAISED);
  PlainEdge(canvas, down, pressed_ == btPrev ? EDGE_SUNKEN : EDGE_RAISED);
  const TColor arrow = Enabled() ? clBtnText : clGrayText;
  Arrow(canvas, up, true, arrow);
  Arrow(canvas, down, false, arrow);
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  std::weak_ptr<bool> alive = AliveToken();
  if (Button == mbLeft) {
    const TUDBtnType which = Y < ClientHeight() / 2 ? btNext : btPrev;
    pressed_ = which;
    Invalidate();
    UserStep(which);
    if (alive.expired()) return;
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TUpDown::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft && pressed_ >= 0) {
    pressed_ = -1;
    Invalidate();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TUpDown::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TUpDown::KeyDown(uint16_t& Key, TShiftState Shift) {
  std::weak_ptr<bool> alive = AliveToken();
  TCustomControl::KeyDown(Key, Shift);
  // OnKeyDown may have freed the control.
  if (alive.expired()) return;
  if (Key == VK_UP || Key == VK_RIGHT) UserStep(btNext);
  if (Key == VK_DOWN || Key == VK_LEFT) UserStep(btPrev);
}
