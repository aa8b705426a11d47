#include "platform/ui/menus.h"

#include <algorithm>

#include "platform/gdi/canvas/drawedge.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/plainlook.h"

namespace {

// The frame of the menu (a raised edge), the column of the check mark left
// of the captions, and the room right of them.
constexpr int32_t kFrame = 2;
constexpr int32_t kCheckColumn = 20;
constexpr int32_t kRightRoom = 20;
constexpr int32_t kSeparatorHeight = 8;
constexpr int32_t kMinWidth = 80;

struct TMenuLoop {
  TPopupMenu* Open = nullptr;
  // The window whose button release belongs to the press that closed the
  // menu: it goes nowhere either.
  HWND SwallowUp = 0;
};

TMenuLoop& Loop() {
  static TMenuLoop loop;
  return loop;
}

bool Selectable(const TMenuItem& item) { return item.Visible && item.Enabled && !item.IsLine(); }

}  // namespace

// ---- TMenuItem --------------------------------------------------------------------------

void TMenuItem::Click() {
  if (!Enabled) return;
  // A copy: the handler may free the menu and with it this item.
  const TNotifyEvent handler = OnClick;
  if (handler) handler(this);
}

// ---- TPopupMenuWindow -------------------------------------------------------------------

TPopupMenuWindow::TPopupMenuWindow(TPopupMenu& Menu) : menu_(Menu) {
  ControlStyle |= csOpaque;
  TabStop = false;
  Color = clMenu;
  SetVisible(false);
}

void TPopupMenuWindow::Arrange() {
  TBitmap scratch;
  scratch.SetPixelFormat(pf24bit);
  scratch.SetSize(1, 1);
  int32_t width = kMinWidth - 2 * kFrame, y = kFrame;
  const int32_t itemHeight = PlainTextExtent(scratch.Canvas(), "Wg", Font).cy + 6;
  rects_.assign(static_cast<size_t>(menu_.Count()), TRect{});
  for (int32_t i = 0; i < menu_.Count(); ++i) {
    const TMenuItem& item = *menu_.Items(i);
    if (!item.Visible) continue;
    const int32_t h = item.IsLine() ? kSeparatorHeight : itemHeight;
    rects_[static_cast<size_t>(i)] = TRect{kFrame, y, 0, y + h};
    y += h;
    if (!item.IsLine())
      width = std::max(width, kCheckColumn + PlainTextExtent(scratch.Canvas(), item.Caption, Font).cx + kRightRoom);
  }
  for (TRect& r : rects_)
    if (r.Bottom > r.Top) r.Right = kFrame + width;
  SetBounds(Left(), Top(), width + 2 * kFrame, y + kFrame);
}

int32_t TPopupMenuWindow::ItemAt(int32_t X, int32_t Y) const {
  for (size_t i = 0; i < rects_.size(); ++i) {
    const TRect& r = rects_[i];
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom)
      return menu_.Items(static_cast<int32_t>(i))->IsLine() ? -1 : static_cast<int32_t>(i);
  }
  return -1;
}

TRect TPopupMenuWindow::ItemRect(int32_t Index) const {
  return Index >= 0 && static_cast<size_t>(Index) < rects_.size() ? rects_[static_cast<size_t>(Index)] : TRect{};
}

void TPopupMenuWindow::SetHighlighted(int32_t Index) {
  if (Index == highlighted_) return;
  highlighted_ = Index;
  Invalidate();
}

void TPopupMenuWindow::Paint() {
  TCanvas& canvas = Canvas();
  PlainFill(canvas, ClientRect(), clMenu);
  PlainEdge(canvas, ClientRect(), EDGE_RAISED);
  for (int32_t i = 0; i < menu_.Count() && static_cast<size_t>(i) < rects_.size(); ++i) {
    const TMenuItem& item = *menu_.Items(i);
    const TRect r = rects_[static_cast<size_t>(i)];
    if (!item.Visible || r.Bottom <= r.Top) continue;
    if (item.IsLine()) {
      TRect line{r.Left + 1, r.Top + kSeparatorHeight / 2 - 1, r.Right - 1, r.Top + kSeparatorHeight / 2 + 1};
      DrawEdge(canvas.Handle(), &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    const bool lit = i == highlighted_ && Selectable(item);
    if (lit) PlainFill(canvas, r, clHighlight);
    TFont font = Font;
    font.Color = lit ? clHighlightText : clMenuText;
    PlainText(canvas, TRect{r.Left + kCheckColumn, r.Top, r.Right, r.Bottom}, item.Caption, font, taLeftJustify, true,
              item.Enabled);
    if (item.Checked) {
      // A tick two pixels thick in the check column.
      const TPen saved = canvas.Pen;
      canvas.Pen.Color = ColorToRGB(!item.Enabled ? clGrayText : lit ? clHighlightText : clMenuText);
      canvas.Pen.Style = psSolid;
      canvas.Pen.Mode = pmCopy;
      canvas.Pen.Width = 1;
      const int32_t cx = r.Left + 5, cy = (r.Top + r.Bottom) / 2;
      for (int32_t d = 0; d < 2; ++d) {
        canvas.MoveTo(cx, cy - 1 + d);
        canvas.LineTo(cx + 3, cy + 2 + d);
        canvas.LineTo(cx + 9, cy - 4 + d);
      }
      canvas.Pen = saved;
    }
  }
}

void TPopupMenuWindow::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  const int32_t at = ItemAt(X, Y);
  SetHighlighted(at >= 0 && Selectable(*menu_.Items(at)) ? at : -1);
  TCustomControl::MouseMove(Shift, X, Y);
}

void TPopupMenuWindow::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const int32_t at = ItemAt(X, Y);
  if (at >= 0 && Selectable(*menu_.Items(at))) menu_.Choose(at);
}

// ---- TPopupMenu -------------------------------------------------------------------------

TPopupMenu::TPopupMenu() = default;

TPopupMenu::~TPopupMenu() {
  if (Loop().Open == this) Loop().Open = nullptr;
  window_.reset();
}

TMenuItem* TPopupMenu::Add(const std::string& Caption, TNotifyEvent OnClick) {
  auto item = std::make_unique<TMenuItem>();
  item->Caption = Caption;
  item->OnClick = std::move(OnClick);
  items_.push_back(std::move(item));
  if (IsOpen()) window_->Arrange();
  return items_.back().get();
}

void TPopupMenu::Clear() {
  CloseMenu();
  items_.clear();
}

bool TPopupMenu::IsOpen() const { return Loop().Open == this && window_ && window_->Parent() != nullptr; }

TPopupMenuWindow* TPopupMenu::Window() const { return IsOpen() ? window_.get() : nullptr; }

void TPopupMenu::Popup(int32_t X, int32_t Y) {
  if (TPopupMenu* other = Loop().Open) other->CloseMenu();
  componentAlive_ = PopupComponent ? PopupComponent->AliveToken() : std::weak_ptr<bool>();
  if (OnPopup) OnPopup(this);
  TCustomForm* form = PopupComponent && !componentAlive_.expired() ? GetParentForm(PopupComponent) : nullptr;
  if (form == nullptr)
    if (TWinControl* under = TWinControl::FindControl(WindowFromPoint(TPoint{X, Y}))) form = GetParentForm(under);
  if (form == nullptr) form = Application().MainForm;
  if (form == nullptr || !form->Showing() || !form->HandleAllocated()) return;
  if (!window_) window_ = std::make_unique<TPopupMenuWindow>(*this);
  TPopupMenuWindow& w = *window_;
  w.Font = form->Font;
  w.Arrange();
  // To the left of or above the point where it would leave the form.
  TPoint at = form->ScreenToClient(TPoint{X, Y});
  if (at.X + w.Width() > form->ClientWidth()) at.X -= w.Width();
  if (at.Y + w.Height() > form->ClientHeight()) at.Y -= w.Height();
  at.X = std::max(at.X, 0);
  at.Y = std::max(at.Y, 0);
  w.SetBounds(at.X, at.Y, w.Width(), w.Height());
  w.SetHighlighted(-1);
  if (w.Parent() != form) w.SetParent(form);
  form->BringChildToFront(&w);
  w.SetVisible(true);
  w.Invalidate();
  Loop().Open = this;
}

void TPopupMenu::CloseMenu() {
  if (Loop().Open != this) return;
  Loop().Open = nullptr;
  if (window_ && window_->Parent() != nullptr) {
    window_->SetVisible(false);
    window_->SetParent(nullptr);
  }
  if (OnClose) OnClose(this);
}

void TPopupMenu::Choose(int32_t Index) {
  if (Index < 0 || Index >= Count() || !Selectable(*Items(Index))) return;
  TMenuItem* item = Items(Index);
  CloseMenu();
  item->Click();
}

void TPopupMenu::MoveHighlight(int32_t Step) {
  if (!IsOpen() || Count() == 0) return;
  const int32_t n = Count();
  int32_t at = window_->Highlighted();
  for (int32_t tries = 0; tries < n; ++tries) {
    at = at < 0 ? (Step > 0 ? 0 : n - 1) : ((at + Step) % n + n) % n;
    if (Selectable(*Items(at))) {
      window_->SetHighlighted(at);
      return;
    }
  }
}

TPopupMenu* OpenPopupMenu() { return Loop().Open; }

bool PopupMenuTakesInput(TWinControl& Target, const TMessage& Message) {
  TMenuLoop& loop = Loop();
  const uint32_t msg = Message.Msg;
  const bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                     msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
  const bool release = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
  if (release && loop.SwallowUp != 0 && loop.SwallowUp == Target.WindowHandle()) {
    loop.SwallowUp = 0;
    return true;
  }
  TPopupMenu* menu = loop.Open;
  if (menu == nullptr || !menu->IsOpen()) return false;
  TPopupMenuWindow* window = menu->Window();
  if (press) {
    if (&Target == window) return false;
    loop.SwallowUp = Target.WindowHandle();
    menu->CloseMenu();
    return true;
  }
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
    switch (static_cast<uint16_t>(Message.WParam)) {
      case VK_ESCAPE: menu->CloseMenu(); break;
      case VK_UP: menu->MoveHighlight(-1); break;
      case VK_DOWN: menu->MoveHighlight(1); break;
      case VK_RETURN:
      case VK_SPACE:
        if (window != nullptr && window->Highlighted() >= 0) menu->Choose(window->Highlighted());
        break;
      default: break;
    }
    return true;
  }
  return msg == WM_KEYUP || msg == WM_SYSKEYUP || msg == WM_CHAR;
}
