#include "platform/ui/stdctrls.h"

#include <algorithm>

#include "platform/gdi/canvas/drawedge.h"
#include "platform/ui/input.h"

// ---- TCaptionControl --------------------------------------------------------------------

void TCaptionControl::SetCaption(const std::string& value) {
  if (caption_ == value) return;
  caption_ = value;
  Invalidate();
}

TColor TCaptionControl::BackgroundColor() const {
  return ParentColor && Parent() ? Parent()->Color : Color;
}

void TCaptionControl::WndProc(TMessage& Message) {
  if (Message.Msg == CM_DIALOGKEY) {
    CMDialogKey(Message);
    return;
  }
  TCustomControl::WndProc(Message);
}

// ---- TButton ----------------------------------------------------------------------------

TButton::TButton() {
  ParentColor = false;
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 75, 25);
}

bool TButton::Active() const {
  if (Focused()) return true;
  // The default button answers Enter unless another button has the focus.
  return Default && !dynamic_cast<TButton*>(FindControl(GetFocus()));
}

void TButton::Click() {
  if (ModalResult != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
  TCaptionControl::Click();
}

void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    pressed_ = true;
    Invalidate();
  }
  TCaptionControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft && pressed_) {
    pressed_ = false;
    Invalidate();
  }
  TCaptionControl::MouseUp(Button, Shift, X, Y);
}

void TButton::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCaptionControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE && !pressed_) {
    pressed_ = true;
    Invalidate();
  }
}

void TButton::KeyUp(uint16_t& Key, TShiftState Shift) {
  TCaptionControl::KeyUp(Key, Shift);
  if (Key == VK_SPACE && pressed_) {
    pressed_ = false;
    Invalidate();
    Click();
  }
}

void TButton::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_BUTTON | (Active() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TButton::CMDialogKey(TMessage& Message) {
  const bool mine = (Message.WParam == VK_RETURN && Active()) || (Message.WParam == VK_ESCAPE && Cancel);
  if (!mine || !CanFocus()) {
    TCaptionControl::CMDialogKey(Message);
    return;
  }
  Click();
  Message.Result = 1;
}

namespace {

// The default frame follows the focus from button to button: every button
// of the form draws it again.
void InvalidateButtons(TWinControl* parent) {
  for (int32_t i = 0; i < parent->ControlCount(); ++i)
    if (auto* win = dynamic_cast<TWinControl*>(parent->Controls(i))) {
      if (dynamic_cast<TButton*>(win)) win->Invalidate();
      InvalidateButtons(win);
    }
}

}  // namespace

void TButton::WMSetFocus(TMessage& Message) {
  if (TCustomForm* form = GetParentForm(this)) InvalidateButtons(form);
  TCaptionControl::WMSetFocus(Message);
}

void TButton::WMKillFocus(TMessage& Message) {
  if (pressed_) pressed_ = false;
  if (TCustomForm* form = GetParentForm(this)) InvalidateButtons(form);
  TCaptionControl::WMKillFocus(Message);
}

void TButton::Paint() {
  TCanvas& canvas = Canvas();
  TRect r = ClientRect();
  PlainFill(canvas, r, Color);
  // The button Enter would press wears a dark outline.
  if (Active() && Enabled()) {
    const TBrush saved = canvas.Brush;
    canvas.Brush.Color = ColorToRGB(clWindowFrame);
    canvas.FrameRect(r);
    canvas.Brush = saved;
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
  TRect face = pressed_ ? PlainEdge(canvas, r, BDR_SUNKENOUTER) : PlainEdge(canvas, r, EDGE_RAISED);
  if (pressed_) face = TRect{face.Left + 1, face.Top + 1, face.Right, face.Bottom};
  PlainText(canvas, face, caption_, Font, taCenter, true, Enabled());
  if (Focused()) PlainFocusRect(canvas, TRect{face.Left + 2, face.Top + 2, face.Right - 2, face.Bottom - 2});
}

// ---- TLabel -----------------------------------------------------------------------------

TLabel::TLabel() {
  TabStop = false;
  ControlStyle &= ~csCaptureMouse;
  SetBounds(0, 0, 65, 17);
}

void TLabel::SetCaption(const std::string& value) {
  if (value == caption_) return;
  TCaptionControl::SetCaption(value);
  AdjustSize();
}

void TLabel::SetParent(TWinControl* parent) {
  TCaptionControl::SetParent(parent);
  AdjustSize();
}

void TLabel::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  AdjustSize();
}

void TLabel::FontChanged() {
  TCaptionControl::FontChanged();
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  TBitmap scratch;
  scratch.SetPixelFormat(pf24bit);
  scratch.SetSize(1, 1);
  const TSize size = PlainTextExtent(scratch.Canvas(), caption_.empty() ? std::string(" ") : caption_, Font);
  // A right-aligned label keeps its right edge, as the text grows leftwards.
  const int32_t left = Alignment == taRightJustify ? Left() + Width() - size.cx : Left();
  SetBounds(left, Top(), size.cx, size.cy);
}

void TLabel::Paint() {
  TCanvas& canvas = Canvas();
  PlainFill(canvas, ClientRect(), BackgroundColor());
  PlainText(canvas, ClientRect(), caption_, Font, Alignment, false, Enabled());
}

// ---- TCheckBox --------------------------------------------------------------------------

namespace {
constexpr int32_t kCheckSize = 13;
}  // namespace

TCheckBox::TCheckBox() { SetBounds(0, 0, 97, 17); }

void TCheckBox::SetState(TCheckBoxState value) {
  if (state_ == value) return;
  state_ = value;
  Invalidate();
  TCaptionControl::Click();
}

void TCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(AllowGrayed ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
  }
}

void TCheckBox::Click() { Toggle(); }

void TCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft && CanFocus() && !Focused()) SetFocus();
  TCaptionControl::MouseDown(Button, Shift, X, Y);
}

void TCheckBox::KeyUp(uint16_t& Key, TShiftState Shift) {
  TCaptionControl::KeyUp(Key, Shift);
  if (Key == VK_SPACE) Toggle();
}

void TCheckBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_BUTTON; }

void TCheckBox::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  PlainFill(canvas, client, BackgroundColor());
  const int32_t top = std::max(0, (client.Height() - kCheckSize) / 2);
  const TRect box{0, top, kCheckSize, top + kCheckSize};
  const TRect inside = PlainEdge(canvas, box, EDGE_SUNKEN);
  PlainFill(canvas, inside, state_ == cbGrayed || !Enabled() ? clBtnFace : clWindow);
  if (state_ != cbUnchecked) {
    // A check mark of three-pixel strokes: down to the right, then up.
    const TColor mark = ColorToRGB(state_ == cbGrayed || !Enabled() ? clGrayText : clWindowText);
    const int32_t x0 = inside.Left + 1, y0 = inside.Top + 1;
    const int32_t dy[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int32_t i = 0; i < 7; ++i)
      for (int32_t k = 0; k < 3; ++k) canvas.SetPixels(x0 + i, y0 + dy[i] + k, mark);
  }
  const TRect text{kCheckSize + 4, 0, client.Right, client.Bottom};
  const TRect drawn = PlainText(canvas, text, caption_, Font, taLeftJustify, true, Enabled());
  if (Focused() && !caption_.empty())
    PlainFocusRect(canvas, TRect{drawn.Left - 2, std::max(0, drawn.Top - 1), std::min(client.Right, drawn.Right + 2),
                                 std::min(client.Bottom, drawn.Bottom + 1)});
}

void TCheckBox::WMSetFocus(TMessage& Message) {
  Invalidate();
  TCaptionControl::WMSetFocus(Message);
}

void TCheckBox::WMKillFocus(TMessage& Message) {
  Invalidate();
  TCaptionControl::WMKillFocus(Message);
}

// ---- TGroupBox --------------------------------------------------------------------------

TGroupBox::TGroupBox() {
  TabStop = false;
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 185, 105);
}

void TGroupBox::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  PlainFill(canvas, client, BackgroundColor());
  const TSize text = PlainTextExtent(canvas, caption_.empty() ? std::string(" ") : caption_, Font);
  // The etched frame runs through the middle of the caption's line.
  const TRect frame{0, text.cy / 2, client.Right, client.Bottom};
  PlainEdge(canvas, frame, EDGE_ETCHED);
  if (caption_.empty()) return;
  const TRect label{8, 0, std::min(client.Right, 8 + text.cx + 2), text.cy};
  PlainFill(canvas, label, BackgroundColor());
  PlainText(canvas, TRect{label.Left + 1, 0, label.Right, label.Bottom}, caption_, Font, taLeftJustify, false,
            Enabled());
}
