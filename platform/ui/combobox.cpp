#include "platform/ui/combobox.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/gdi/canvas/drawedge.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/plainlook.h"

namespace {

constexpr uint16_t kVkF4 = 0x73;
// Width of the arrow button at the right of the closed box.
constexpr int32_t kButtonWidth = 16;

// A small filled triangle pointing down, centred in `r`.
void DownArrow(TCanvas& canvas, const TRect& r, TColor color) {
  const int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t x = cx - 3 + row; x <= cx + 3 - row; ++x) canvas.SetPixels(x, cy - 2 + row, ColorToRGB(color));
}

}  // namespace

// ---- TComboBox -----------------------------------------------------------------------------

TComboBox::TComboBox() {
  Color = clWindow;
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() = default;

int32_t TComboBox::ItemIndex() const { return itemIndex_ < Items.Count() ? itemIndex_ : -1; }

void TComboBox::SetItemIndex(int32_t value) {
  if (value < 0 || value >= Items.Count()) value = -1;
  if (value == itemIndex_) return;
  itemIndex_ = value;
  Invalidate();
}

std::string TComboBox::Text() const {
  const int32_t index = ItemIndex();
  return index >= 0 ? Items[index] : std::string();
}

int32_t TComboBox::ItemHeight() {
  TCanvas& canvas = Canvas();
  canvas.Font = Font;
  return canvas.TextHeight("Ag") + 2;
}

int32_t TComboBox::BoxHeight() {
  // One line of text, the margins and the sunken edge.
  TCanvas& canvas = Canvas();
  canvas.Font = Font;
  return canvas.TextHeight("Ag") + 8;
}

void TComboBox::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TCustomControl::SetBounds(left, top, width, BoxHeight());
}

void TComboBox::SetParent(TWinControl* parent) {
  TCustomControl::SetParent(parent);
  SetHeight(BoxHeight());
}

void TComboBox::FontChanged() {
  TCustomControl::FontChanged();
  SetHeight(BoxHeight());
}

void TComboBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TComboBox::UserChoose(int32_t index) {
  if (index < 0 || index >= Items.Count() || index == ItemIndex()) return;
  itemIndex_ = index;
  Invalidate();
  std::weak_ptr<bool> alive = AliveToken();
  TCustomControl::Click();
  if (alive.expired()) return;
  Change();
}

void TComboBox::SetDroppedDown(bool value) {
  if (value == DroppedDown()) return;
  if (value) {
    TCustomForm* form = GetParentForm(this);
    if (!form || !HandleAllocated()) return;
    list_ = std::make_unique<TComboListBox>(*this);
    TComboListBox& list = *list_;
    list.Font = Font;
    list.ParentFont = false;
    const int32_t rows = std::clamp(Items.Count(), 1, std::max(DropDownCount, 1));
    // Below the box, in the form's client coordinates, with a line frame.
    const TPoint below = form->ScreenToClient(ClientToScreen(TPoint{-FrameWidth(), ClientHeight() + FrameWidth()}));
    list.SetBounds(below.X, below.Y, Width(), rows * ItemHeight() + 2);
    list.HotIndex = ItemIndex();
    list.MakeVisible(list.HotIndex);
    // Added last, the list lies above the form's other controls.
    list.SetParent(form);
    if (OnDropDown) OnDropDown(this);
  } else {
    // The list may be closing from one of its own handlers: it goes once
    // that message is done.
    TComboListBox* list = list_.release();
    list->Detach();
    list->SetVisible(false);
    list->Release();
    Invalidate();
    if (OnCloseUp) OnCloseUp(this);
  }
}

void TComboBox::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  canvas.Font = Font;
  PlainFill(canvas, client, Color);
  TRect button{client.Right - kButtonWidth, client.Top, client.Right, client.Bottom};
  TRect edge = button;
  DrawEdge(canvas.Handle(), &edge, DroppedDown() ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  DownArrow(canvas, button, Enabled() ? clBtnText : clGrayText);
  TRect textArea{client.Left, client.Top, button.Left, client.Bottom};
  const bool focused = Focused() && !DroppedDown();
  if (focused) {
    TRect box{textArea.Left + 1, textArea.Top + 1, textArea.Right - 1, textArea.Bottom - 1};
    PlainFill(canvas, box, clHighlight);
  }
  canvas.Font.Color = !Enabled() ? clGrayText : focused ? clHighlightText : Font.Color;
  canvas.Brush.Style = bsClear;
  const int32_t y = std::max(0, (client.Height() - canvas.TextHeight("Ag")) / 2);
  canvas.TextRect(textArea, 3, y, Text());
  canvas.Brush.Style = bsSolid;
}

void TComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  std::weak_ptr<bool> alive = AliveToken();
  if (Button == mbLeft) {
    if (!Focused() && CanFocus()) SetFocus();
    if (alive.expired()) return;
    SetDroppedDown(!DroppedDown());
    if (alive.expired()) return;
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TComboBox::KeyDown(uint16_t& Key, TShiftState Shift) {
  std::weak_ptr<bool> alive = AliveToken();
  TCustomControl::KeyDown(Key, Shift);
  // OnKeyDown may have freed the control.
  if (alive.expired()) return;
  if (Key == 0) return;
  const int32_t count = Items.Count();
  if (Key == kVkF4 || ((Shift & ssAlt) && (Key == VK_DOWN || Key == VK_UP))) {
    SetDroppedDown(!DroppedDown());
    return;
  }
  if (DroppedDown()) {
    TComboListBox& list = *list_;
    int32_t hot = list.HotIndex;
    switch (Key) {
      case VK_UP: hot = std::max(hot - 1, 0); break;
      case VK_DOWN: hot = std::min(hot + 1, count - 1); break;
      case VK_HOME: hot = 0; break;
      case VK_END: hot = count - 1; break;
      case VK_RETURN: {
        const int32_t chosen = hot;
        SetDroppedDown(false);
        UserChoose(chosen);
        return;
      }
      case VK_ESCAPE: SetDroppedDown(false); return;
      default: return;
    }
    if (count > 0 && hot != list.HotIndex) {
      list.HotIndex = hot;
      list.MakeVisible(hot);
      list.Invalidate();
    }
    return;
  }
  if (count == 0) return;
  const int32_t current = ItemIndex();
  switch (Key) {
    case VK_UP:
    case VK_LEFT: UserChoose(current < 0 ? 0 : std::max(current - 1, 0)); break;
    case VK_DOWN:
    case VK_RIGHT: UserChoose(current < 0 ? 0 : std::min(current + 1, count - 1)); break;
    case VK_HOME: UserChoose(0); break;
    case VK_END: UserChoose(count - 1); break;
    default: break;
  }
}

void TComboBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TComboBox::WMChar(TMessage& Message) {
  const auto typed = static_cast<char32_t>(Message.WParam);
  const int32_t count = Items.Count();
  if (typed < 0x20 || count == 0) return;
  const int32_t from = DroppedDown() ? list_->HotIndex : ItemIndex();
  for (int32_t step = 1; step <= count; ++step) {
    const int32_t index = ((from < 0 ? -1 : from) + step) % count;
    size_t pos = 0;
    const std::string& item = Items[index];
    if (item.empty() || LowerCodePoint(NextCodePoint(item, pos)) != LowerCodePoint(typed)) continue;
    if (DroppedDown()) {
      list_->HotIndex = index;
      list_->MakeVisible(index);
      list_->Invalidate();
    } else {
      UserChoose(index);
    }
    return;
  }
}

void TComboBox::CMWantSpecialKey(TMessage& Message) {
  TCustomControl::CMWantSpecialKey(Message);
  // The open list takes Enter and Escape before the form's buttons do.
  if (DroppedDown() && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) Message.Result = 1;
}

void TComboBox::WMSetFocus(TMessage& Message) {
  TCustomControl::WMSetFocus(Message);
  Invalidate();
}

void TComboBox::WMKillFocus(TMessage& Message) {
  TCustomControl::WMKillFocus(Message);
  if (DroppedDown()) SetDroppedDown(false);
  Invalidate();
}

// ---- TComboListBox -------------------------------------------------------------------------

void TComboListBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_BORDER;
}

int32_t TComboListBox::ItemAt(int32_t y) const {
  if (!combo_) return -1;
  const int32_t height = combo_->ItemHeight();
  if (y < 0 || height <= 0) return -1;
  const int32_t index = TopIndex + y / height;
  return index < combo_->Items.Count() && y < ClientHeight() ? index : -1;
}

void TComboListBox::MakeVisible(int32_t index) {
  if (index < 0 || !combo_) return;
  const int32_t rows = std::max(1, std::min(combo_->Items.Count(), std::max(combo_->DropDownCount, 1)));
  if (index < TopIndex) TopIndex = index;
  if (index >= TopIndex + rows) TopIndex = index - rows + 1;
}

void TComboListBox::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Font = Font;
  PlainFill(canvas, ClientRect(), clWindow);
  if (!combo_) return;
  const int32_t height = combo_->ItemHeight();
  for (int32_t i = TopIndex, y = 0; i < combo_->Items.Count() && y < ClientHeight(); ++i, y += height) {
    const TRect row{0, y, ClientWidth(), y + height};
    const bool hot = i == HotIndex;
    if (hot) {
      PlainFill(canvas, row, clHighlight);
    }
    canvas.Font.Color = hot ? clHighlightText : Font.Color;
    canvas.Brush.Style = bsClear;
    canvas.TextRect(row, 2, y + 1, combo_->Items[i]);
    canvas.Brush.Style = bsSolid;
  }
}

void TComboListBox::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  const int32_t at = ItemAt(Y);
  if (at >= 0 && at != HotIndex) {
    HotIndex = at;
    Invalidate();
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TComboListBox::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || X < 0 || X >= ClientWidth()) return;
  const int32_t chosen = ItemAt(Y);
  if (chosen < 0) return;
  TComboBox* combo = combo_;
  combo->SetDroppedDown(false);
  combo->UserChoose(chosen);
}
