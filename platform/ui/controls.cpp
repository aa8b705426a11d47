#include "platform/ui/controls.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "platform/sysmetrics.h"
#include "platform/sysutils.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/forms.h"
#include "platform/ui/hints.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"

namespace {

// The windows of the controls, for the calls that take a window handle.
std::unordered_map<HWND, TWinControl*>& HandleMap() {
  static std::unordered_map<HWND, TWinControl*> map;
  return map;
}

TShiftState ShiftFromMouseFlags(WPARAM flags) {
  TShiftState s = 0;
  if (flags & MK_SHIFT) s |= ssShift;
  if (flags & MK_CONTROL) s |= ssCtrl;
  if (flags & MK_LBUTTON) s |= ssLeft;
  if (flags & MK_RBUTTON) s |= ssRight;
  if (flags & MK_MBUTTON) s |= ssMiddle;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

TShiftState KeyShift(LPARAM keyData) {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (keyData & kKeyDataAlt) s |= ssAlt;
  return s;
}

bool IsTopLevel(const TControl* control) { return dynamic_cast<const TCustomForm*>(control) != nullptr; }

}  // namespace

TShiftState KeyDataShiftState(LPARAM KeyData) { return KeyShift(KeyData); }

uint16_t ShortCut(uint16_t Key, TShiftState Shift) {
  uint16_t result = Key & 0x1FFF;
  if (Shift & ssShift) result |= scShift;
  if (Shift & ssCtrl) result |= scCtrl;
  if (Shift & ssAlt) result |= scAlt;
  return result;
}

LRESULT SendMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam) {
  TWinControl* control = IsWindow(Wnd) ? TWinControl::FindControl(Wnd) : nullptr;
  return control ? control->Perform(Msg, WParam, LParam) : 0;
}

TCustomForm* GetParentForm(const TControl* control) {
  while (control && control->Parent()) control = control->Parent();
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(control));
}

// ---- TControl --------------------------------------------------------------------------

TControl::TControl() = default;

TControl::~TControl() {
  *alive_ = false;
  Application().CancelRelease(this);
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (auto* self = dynamic_cast<TWinControl*>(this); self && parent_ && self->HandleAllocated()) {
    // A window leaves with its old parent's window.
    self->DestroyHandle();
  }
  if (parent_) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_) {
    if (ParentFont) Font = parent_->Font;
    parent_->InsertControl(this);
    UpdateAnchorRules();
    RequestAlign();
    if (auto* self = dynamic_cast<TWinControl*>(this); self && parent_->HandleAllocated()) self->CreateHandle();
  }
}

void TControl::SetFont(const TFont& font) {
  Font = font;
  ParentFont = false;
  FontChanged();
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (int32_t i = 0; i < self->ControlCount(); ++i) {
      TControl* child = self->Controls(i);
      if (!child->ParentFont) continue;
      // The child keeps following its parent.
      child->SetFont(font);
      child->ParentFont = true;
    }
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const int32_t oldWidth = width_, oldHeight = height_;
  const bool moved = left_ != left || top_ != top || oldWidth != width || oldHeight != height;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (oldWidth != width || oldHeight != height) BoundsChanged(oldWidth, oldHeight);
  // A place given by the program (not by the parent's layout) is the one
  // the anchors keep from now on; an aligned control keeps its new height
  // or width and the siblings are laid out around it.
  if (moved && parent_ && !parent_->aligning_) {
    UpdateAnchorRules();
    RequestAlign();
  }
}

void TControl::SetAlign(TAlign value) {
  if (align_ == value) return;
  const TAlign old = align_;
  align_ = value;
  if (parent_ && (old != alNone || value != alNone)) parent_->AlignFrom(this);
}

void TControl::SetAnchors(TAnchors value) {
  anchors_ = value;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  anchorBounds_ = BoundsRect();
  anchorParentSize_ = parent_ ? TPoint{parent_->ClientWidth(), parent_->ClientHeight()} : TPoint{};
}

void TControl::RequestAlign() {
  if (parent_ && align_ != alNone && visible_) parent_->AlignFrom(this);
}

bool TControl::ShowHint() const { return parentShowHint_ && parent_ ? parent_->ShowHint() : showHint_; }

void TControl::SetShowHint(bool value) {
  showHint_ = value;
  parentShowHint_ = false;
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  if (popupMenu_ == value) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = value;
  if (popupMenu_) popupMenu_->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent != nullptr && AComponent == popupMenu_) popupMenu_ = nullptr;
}

void TControl::WMContextMenu(TMessage& Message) {
  TPoint at{LoWordSigned(Message.LParam), HiWordSigned(Message.LParam)};
  if (popupMenu_ && popupMenu_->AutoPopup) {
    if (at.X == -1 && at.Y == -1) {
      // From the keyboard: at the mouse when it is over the control, else
      // at the control's top-left corner.
      at = GetCursorPos();
      const TPoint inside = ScreenToClient(at);
      if (inside.X < 0 || inside.Y < 0 || inside.X >= ClientWidth() || inside.Y >= ClientHeight())
        at = ClientToScreen(TPoint{0, 0});
    }
    popupMenu_->PopupComponent = this;
    popupMenu_->Popup(at.X, at.Y);
    Message.Result = 1;
    return;
  }
  // A control without a menu leaves the request to its parent.
  if (parent_) Message.Result = parent_->Perform(Message.Msg, Message.WParam, Message.LParam);
}

TPoint TControl::ClientOrigin() const {
  TPoint origin = parent_ ? parent_->ClientOrigin() : TPoint{};
  int32_t frame = 0;
  if (auto* win = dynamic_cast<const TWinControl*>(this)) frame = win->FrameWidth();
  return TPoint{origin.X + left_ + frame, origin.Y + top_ + frame};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  const TPoint o = ClientOrigin();
  return TPoint{p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  const TPoint o = ClientOrigin();
  return TPoint{p.X - o.X, p.Y - o.Y};
}

void TControl::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  if (!value) HintControlGone(this);
  if (parent_) {
    if (align_ != alNone) parent_->AlignFrom(this);
    parent_->Invalidate();
  }
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Invalidate();
}

void TControl::SetDesigning(bool value) {
  if (value)
    componentState_ |= csDesigning;
  else
    componentState_ &= ~csDesigning;
}

LRESULT TControl::Perform(uint32_t Msg, WPARAM WParam, LPARAM LParam) {
  TMessage message;
  if (auto* win = dynamic_cast<TWinControl*>(this)) message.Wnd = win->WindowHandle();
  message.Msg = Msg;
  message.WParam = WParam;
  message.LParam = LParam;
  WndProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      WMMouse(Message);
      break;
    case WM_MOUSEWHEEL:
      WMMouseWheel(Message);
      break;
    case CM_MOUSEENTER:
      HintMouseEnter(this);
      CMMouseEnter(Message);
      break;
    case CM_MOUSELEAVE:
      HintMouseLeave(this);
      CMMouseLeave(Message);
      break;
    case WM_CONTEXTMENU:
      WMContextMenu(Message);
      break;
    default:
      DefaultHandler(Message);
  }
}

void TControl::Invalidate() {}

void TControl::Release() { Application().ScheduleRelease(this); }

void TControl::WMMouse(TMessage& Message) {
  const int32_t x = LoWordSigned(Message.LParam), y = HiWordSigned(Message.LParam);
  TShiftState shift = ShiftFromMouseFlags(Message.WParam);
  if (Message.Msg != WM_MOUSEMOVE && Message.Msg != WM_LBUTTONUP && Message.Msg != WM_RBUTTONUP &&
      Message.Msg != WM_MBUTTONUP)
    CancelHint();
  // A drag of this control takes the mouse.
  if (DragTakesMouse(*this, Message)) return;
  if (DragMode == dmAutomatic && (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) &&
      !Dragging()) {
    BeginDrag(true);
    return;
  }
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      MouseMove(shift, x, y);
      break;
    case WM_LBUTTONDOWN:
      MouseDown(mbLeft, shift, x, y);
      break;
    case WM_RBUTTONDOWN:
      MouseDown(mbRight, shift, x, y);
      break;
    case WM_MBUTTONDOWN:
      MouseDown(mbMiddle, shift, x, y);
      break;
    case WM_LBUTTONDBLCLK:
      MouseDown(mbLeft, shift | ssDouble, x, y);
      break;
    case WM_RBUTTONDBLCLK:
      MouseDown(mbRight, shift | ssDouble, x, y);
      break;
    case WM_MBUTTONDBLCLK:
      MouseDown(mbMiddle, shift | ssDouble, x, y);
      break;
    case WM_LBUTTONUP: {
      std::weak_ptr<bool> alive = AliveToken();
      MouseUp(mbLeft, shift, x, y);
      if (!alive.expired() && (ControlStyle & csClickEvents) && x >= 0 && y >= 0 && x < ClientWidth() &&
          y < ClientHeight())
        Click();
      break;
    }
    case WM_RBUTTONUP: {
      std::weak_ptr<bool> alive = AliveToken();
      MouseUp(mbRight, shift, x, y);
      // The window system asks for a context menu after a right click.
      if (!alive.expired()) {
        const TPoint at = ClientToScreen(TPoint{x, y});
        auto* win = dynamic_cast<TWinControl*>(this);
        Perform(WM_CONTEXTMENU, win ? win->WindowHandle() : 0, MakeLParam(at.X, at.Y));
      }
      break;
    }
    case WM_MBUTTONUP:
      MouseUp(mbMiddle, shift, x, y);
      break;
  }
}

void TControl::WMMouseWheel(TMessage& Message) {
  const int32_t delta = HiWordSigned(static_cast<intptr_t>(Message.WParam));
  TShiftState shift = ShiftFromMouseFlags(Message.WParam & 0xFFFF);
  const TPoint pos{LoWordSigned(Message.LParam), HiWordSigned(Message.LParam)};
  if (DoMouseWheel(shift, delta, pos))
    Message.Result = 1;
  else if (parent_)
    Message.Result = parent_->Perform(Message.Msg, Message.WParam, Message.LParam);
}

bool TControl::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (!handled) {
    if (WheelDelta < 0 && OnMouseWheelDown)
      OnMouseWheelDown(this, Shift, MousePos, handled);
    else if (WheelDelta > 0 && OnMouseWheelUp)
      OnMouseWheelUp(this, Shift, MousePos, handled);
  }
  return handled;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

// ---- TWinControl -----------------------------------------------------------------------

TWinControl::TWinControl() { surface_.SetPixelFormat(pf24bit); }

TWinControl::~TWinControl() {
  if (TCustomForm* form = GetParentForm(this)) form->ControlDestroying(this);
  DestroyHandle();
  // Children outlive their parent's vector only as orphans.
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  if (auto* win = dynamic_cast<TWinControl*>(control)) tabList_.push_back(win);
}

void TWinControl::RemoveControl(TControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  // Compared as controls: a child being destroyed is no TWinControl any more.
  tabList_.erase(std::remove_if(tabList_.begin(), tabList_.end(),
                                [control](TWinControl* w) { return static_cast<TControl*>(w) == control; }),
                 tabList_.end());
  if (control->align_ != alNone && control->visible_) Realign();
  if (HandleAllocated()) Invalidate();
}

void TWinControl::BringChildToFront(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end() || it + 1 == controls_.end()) return;
  controls_.erase(it);
  controls_.push_back(control);
  if (HandleAllocated()) Invalidate();
}

int32_t TWinControl::TabOrder() const {
  if (!parent_) return -1;
  const auto& list = parent_->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

void TWinControl::SetTabOrder(int32_t value) {
  if (!parent_) return;
  auto& list = parent_->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  const size_t at = value < 0 ? list.size() : std::min(static_cast<size_t>(value), list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

HWND TWinControl::Handle() {
  HandleNeeded();
  return window_->Handle();
}

HWND TWinControl::WindowHandle() const { return window_ ? window_->Handle() : 0; }

void TWinControl::HandleNeeded() {
  if (window_) return;
  if (parent_) {
    parent_->HandleNeeded();
    if (window_) return;
  } else if (!IsTopLevel(this)) {
    throw EInvalidOperation("Control '" + Name + "' has no parent window");
  }
  CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
  Params.Caption = Name;
  Params.Style = (parent_ ? WS_CHILD : 0) | (visible_ ? WS_VISIBLE : 0);
  Params.X = left_;
  Params.Y = top_;
  Params.Width = width_;
  Params.Height = height_;
  Params.WndParent = parent_ ? parent_->WindowHandle() : 0;
  Params.WindowClassStyle = CS_HREDRAW | CS_VREDRAW | ((ControlStyle & csDoubleClicks) ? CS_DBLCLKS : 0);
}

void TWinControl::CreateWnd() {
  window_ = std::make_unique<TWindowHandle>([this](TMessage& m) { DispatchPosted(m); });
  HandleMap()[window_->Handle()] = this;
}

void TWinControl::DestroyWnd() {
  if (!window_) return;
  const HWND wnd = window_->Handle();
  ForgetWindow(wnd);
  HandleMap().erase(wnd);
  window_.reset();
}

void TWinControl::CreateHandle() {
  if (window_) return;
  CreateParams(params_);
  hbar_.Shown = (params_.Style & WS_HSCROLL) != 0;
  vbar_.Shown = (params_.Style & WS_VSCROLL) != 0;
  CreateWnd();
  update_.Clear();
  InvalidateRect(nullptr, true);
  frameDirty_ = true;
  CreateChildHandles();
  // Once the children have their windows: one that covers the client area
  // leaves this window no surface to keep.
  ResizeSurface();
}

bool TWinControl::ClientCovered() const {
  const int32_t w = ClientWidth(), h = ClientHeight();
  if (w <= 0 || h <= 0) return false;
  for (TControl* child : controls_) {
    const auto* win = dynamic_cast<const TWinControl*>(child);
    if (win && win->Visible() && win->HandleAllocated() && win->Left() <= 0 && win->Top() <= 0 &&
        int64_t{win->Left()} + win->Width() >= w && int64_t{win->Top()} + win->Height() >= h)
      return true;
  }
  return false;
}

void TWinControl::ResizeSurface() {
  if (window_ && ClientCovered()) {
    surface_.SetSize(0, 0);
    surfaceReleased_ = true;
    return;
  }
  surface_.SetSize(ClientWidth(), ClientHeight());
  if (!surfaceReleased_) return;
  surfaceReleased_ = false;
  InvalidateRect(nullptr, true);
}

void TWinControl::CreateChildHandles() {
  for (TControl* child : std::vector<TControl*>(controls_))
    if (auto* win = dynamic_cast<TWinControl*>(child)) win->CreateHandle();
}

void TWinControl::DestroyHandle() {
  if (!window_) return;
  for (TControl* child : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(child)) win->DestroyHandle();
  DestroyWnd();
  params_ = TCreateParams{};
  surface_.SetSize(0, 0);
  surfaceReleased_ = false;
  update_.Clear();
  erase_ = false;
}

void TWinControl::RecreateWnd() {
  if (!window_) return;
  const bool hadFocus = Focused();
  DestroyHandle();
  CreateHandle();
  if (hadFocus) SetFocusWindow(WindowHandle());
}

int32_t TWinControl::FrameWidth() const {
  TCreateParams params = params_;
  if (!window_) const_cast<TWinControl*>(this)->CreateParams(params);
  if (params.ExStyle & WS_EX_CLIENTEDGE) return GetSystemMetrics(SM_CXEDGE);
  if (params.Style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

int32_t TWinControl::ClientWidth() const {
  int32_t w = width_ - 2 * FrameWidth() - (vbar_.Shown ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  return std::max(w, 0);
}

int32_t TWinControl::ClientHeight() const {
  int32_t h = height_ - 2 * FrameWidth() - (hbar_.Shown ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  return std::max(h, 0);
}

void TWinControl::SetCtl3D(bool value) {
  parentCtl3D_ = false;
  if (ctl3D_ == value) return;
  ctl3D_ = value;
  for (TControl* child : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(child); win && win->parentCtl3D_) {
      win->SetCtl3D(value);
      win->parentCtl3D_ = true;
    }
}

void TWinControl::SetParentCtl3D(bool value) {
  parentCtl3D_ = value;
  if (value && parent_ && ctl3D_ != parent_->ctl3D_) {
    SetCtl3D(parent_->ctl3D_);
    parentCtl3D_ = true;
  }
}

void TWinControl::Invalidate() { InvalidateRect(nullptr, true); }

void TWinControl::Realign() { AlignFrom(nullptr); }

void TWinControl::AlignFrom(const TControl* first) {
  if (aligning_) return;
  aligning_ = true;
  try {
    AlignControls(first);
  } catch (...) {
    aligning_ = false;
    throw;
  }
  aligning_ = false;
}

void TWinControl::InvalidateRect(const TRect* rect, bool erase) {
  if (!window_) return;
  const TRect client = ClientRect();
  const bool wasEmpty = update_.Empty();
  update_.Add(rect ? *rect : client, client);
  if (erase && !update_.Empty()) erase_ = true;
  if (wasEmpty && update_.Empty()) erase_ = false;
}

void TWinControl::Update() { PaintPending(); }

void TWinControl::PaintPending() {
  if (!window_ || update_.Empty() || !Showing()) return;
  if (surfaceReleased_) {
    // Covered by a child: nothing painted here would show.
    update_.Clear();
    erase_ = false;
    return;
  }
  const TUpdateRegion region = update_;
  const bool erase = erase_;
  update_.Clear();
  erase_ = false;
  // Erasing and painting draw through a canvas limited to the update
  // region, so nothing outside it changes; the canvas is free again after.
  TCanvas& canvas = surface_.Canvas();
  canvas.SetSystemClip(&region.Region());
  std::weak_ptr<bool> alive = AliveToken();
  Application().Guard([&] {
    if (erase) Perform(WM_ERASEBKGND, 0, 0);
    if (alive.expired()) return;
    Perform(WM_PAINT, 0, 0);
  });
  if (alive.expired()) return;
  canvas.SetSystemClip(nullptr);
}

bool TWinControl::PaintTree() {
  if (!window_ || !Showing()) return false;
  std::weak_ptr<bool> alive = AliveToken();
  // A child that was hidden, moved or resized may have covered or bared the
  // client area since the last pass.
  if (surfaceReleased_ != ClientCovered()) ResizeSurface();
  bool painted = NeedsPaint() || frameDirty_;
  if (frameDirty_) {
    frameDirty_ = false;
    Application().Guard([&] { Perform(WM_NCPAINT, 1, 0); });
    if (alive.expired()) return painted;
  }
  PaintPending();
  if (alive.expired()) return painted;
  // A handler may free a sibling: each child is checked before its turn.
  std::vector<std::pair<TWinControl*, std::weak_ptr<bool>>> children;
  for (TControl* child : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(child)) children.emplace_back(win, win->AliveToken());
  for (auto& [win, childAlive] : children) {
    if (childAlive.expired()) continue;
    painted = win->PaintTree() || painted;
    if (alive.expired()) return painted;
  }
  return painted;
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  if (!(ControlStyle & csOpaque)) {
    TCanvas& canvas = surface_.Canvas();
    const TBrush saved = canvas.Brush;
    canvas.Brush.Color = ColorToRGB(Color);
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
    canvas.Brush = saved;
  }
  Message.Result = 1;
}

void TWinControl::WMPaint(TMessage& Message) { PaintWindow(); }

void TWinControl::SetVisible(bool value) {
  if (Visible() == value) return;
  TControl::SetVisible(value);
  if (value) Invalidate();
  if (!value && Focused())
    if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(nullptr);
}

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  const int32_t oldClientWidth = ClientWidth(), oldClientHeight = ClientHeight();
  if (window_ && (width != width_ || height != height_)) frameDirty_ = true;
  TControl::SetBounds(left, top, width, height);
  ClientAreaChanged(oldClientWidth, oldClientHeight);
}

void TWinControl::ClientAreaChanged(int32_t oldClientWidth, int32_t oldClientHeight) {
  const int32_t w = ClientWidth(), h = ClientHeight();
  if (w == oldClientWidth && h == oldClientHeight) return;
  // The children are laid out before the window (and a form's OnResize)
  // hears of the new size.
  Realign();
  if (!window_) return;
  ResizeSurface();
  update_.ClipTo(ClientRect());
  if (update_.Empty()) erase_ = false;
  Perform(WM_SIZE, 0, MakeLParam(w, h));
  if (!window_) return;
  const uint32_t cls = params_.WindowClassStyle;
  const bool whole = (w != oldClientWidth && (cls & CS_HREDRAW)) || (h != oldClientHeight && (cls & CS_VREDRAW));
  if (whole) {
    InvalidateRect(nullptr, true);
    return;
  }
  // Only what the window gained needs painting.
  if (w > oldClientWidth) {
    const TRect strip{oldClientWidth, 0, w, h};
    InvalidateRect(&strip, true);
  }
  if (h > oldClientHeight) {
    const TRect strip{0, oldClientHeight, w, h};
    InvalidateRect(&strip, true);
  }
}

TWinControl* TWinControl::FindControl(HWND wnd) {
  auto it = HandleMap().find(wnd);
  return it == HandleMap().end() ? nullptr : it->second;
}

TWinControl* TWinControl::ControlAtPos(TPoint p) {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    auto* win = dynamic_cast<TWinControl*>(*it);
    if (!win || !win->Visible() || !win->HandleAllocated() || (win->ControlStyle & csTransparentToMouse)) continue;
    const TRect b = win->BoundsRect();
    if (p.X >= b.Left && p.X < b.Right && p.Y >= b.Top && p.Y < b.Bottom) {
      const int32_t frame = win->FrameWidth();
      return win->ControlAtPos(TPoint{p.X - b.Left - frame, p.Y - b.Top - frame});
    }
  }
  return this;
}

bool TWinControl::CanFocus() const {
  TCustomForm* form = GetParentForm(this);
  if (!form || !form->Shown()) return false;
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const { return window_ && GetFocus() == window_->Handle(); }

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  GetParentForm(this)->SetFocusedControl(this);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(uint32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::WMKeyDown(TMessage& Message) {
  uint16_t key = static_cast<uint16_t>(Message.WParam);
  const TShiftState shift = KeyShift(Message.LParam);
  std::weak_ptr<bool> alive = AliveToken();
  KeyDown(key, shift);
  if (key == 0) {
    Message.Result = 1;
    return;
  }
  // The menu key and Shift+F10 ask for the context menu, from the keyboard.
  if (!alive.expired() && (key == VK_APPS || (key == VK_F10 && (shift & ssShift))))
    Perform(WM_CONTEXTMENU, WindowHandle(), MakeLParam(-1, -1));
}

void TWinControl::WMKeyUp(TMessage& Message) {
  uint16_t key = static_cast<uint16_t>(Message.WParam);
  KeyUp(key, KeyShift(Message.LParam));
  if (key == 0) Message.Result = 1;
}

void TWinControl::CNChar(TMessage& Message) {
  uint32_t key = static_cast<uint32_t>(Message.WParam);
  KeyPress(key);
  // A handler that sets the key to 0 has eaten the character.
  Message.Result = key == 0 ? 1 : 0;
  Message.WParam = key;
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE: WMSize(Message); break;
    case WM_SETFOCUS: WMSetFocus(Message); break;
    case WM_KILLFOCUS: WMKillFocus(Message); break;
    case WM_PAINT: WMPaint(Message); break;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); break;
    case WM_NCPAINT: WMNCPaint(Message); break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: WMKeyDown(Message); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: WMKeyUp(Message); break;
    case WM_CHAR: WMChar(Message); break;
    case CN_CHAR: CNChar(Message); break;
    case WM_GETDLGCODE: WMGetDlgCode(Message); break;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(Message); break;
    case WM_HSCROLL: WMHScroll(Message); break;
    case WM_VSCROLL: WMVScroll(Message); break;
    case WM_TIMER: WMTimer(Message); break;
    case WM_CUT: WMCut(Message); break;
    case WM_COPY: WMCopy(Message); break;
    case WM_PASTE: WMPaste(Message); break;
    case WM_UNDO: WMUndo(Message); break;
    default: TControl::WndProc(Message);
  }
}

bool TWinControl::ControlWantsKey(uint16_t key, LPARAM keyData) {
  LRESULT mask = 0;
  switch (key) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_ESCAPE: mask = DLGC_WANTALLKEYS; break;
    default: return true;
  }
  std::weak_ptr<bool> alive = AliveToken();
  if (Perform(CM_WANTSPECIALKEY, key, keyData) != 0) return true;
  if (alive.expired()) return false;
  if (Perform(WM_GETDLGCODE, 0, 0) & (mask | DLGC_WANTALLKEYS)) return true;
  if (alive.expired()) return false;
  TCustomForm* form = GetParentForm(this);
  if (form && form->Perform(CM_DIALOGKEY, key, keyData) != 0) return false;
  return !alive.expired();
}

void TWinControl::DispatchPosted(TMessage& Message) {
  if (Message.Msg >= WM_KEYDOWN && Message.Msg <= WM_SYSKEYUP && Message.Msg != WM_CHAR)
    SyncKeyState(static_cast<uint16_t>(Message.WParam), Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN);
  Application().Guard([&] {
    // An open popup menu and a running drag see the input first.
    if (PopupMenuTakesInput(*this, Message) || DragTakesKey(Message)) return;
    if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) CancelHint();
    switch (Message.Msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (ControlWantsKey(static_cast<uint16_t>(Message.WParam), Message.LParam))
          Perform(Message.Msg, Message.WParam, Message.LParam);
        break;
      case WM_CHAR: {
        TMessage cn = Message;
        cn.Msg = CN_CHAR;
        std::weak_ptr<bool> alive = AliveToken();
        WndProc(cn);
        if (!alive.expired() && cn.Result == 0) Perform(WM_CHAR, cn.WParam, Message.LParam);
        break;
      }
      default:
        WndProc(Message);
    }
  });
}

namespace {
std::atomic<bool> newStyleControls{true};
}  // namespace

bool NewStyleControls() { return newStyleControls.load(); }

void SetNewStyleControls(bool value) { newStyleControls.store(value); }
