#include "platform/ui/forms.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/sysmetrics.h"
#include "platform/sysutils.h"
#include "platform/ui/input.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/timers.h"
#include "platform/ui/windowhooks.h"

// ---- Modal handlers ---------------------------------------------------------------------

namespace {

struct TModalState {
  std::vector<TModalHandler> Handlers;
  int32_t Depth = 0;
  TModalLoop Loop;
};

TModalState& ModalState() {
  static TModalState state;
  return state;
}

}  // namespace

void PushModalHandler(TModalHandler Handler) { ModalState().Handlers.push_back(std::move(Handler)); }

void PopModalHandler() {
  if (!ModalState().Handlers.empty()) ModalState().Handlers.pop_back();
}

int32_t ModalDepth() { return ModalState().Depth; }

void SetModalLoop(TModalLoop Loop) { ModalState().Loop = std::move(Loop); }

// ---- TCustomForm ------------------------------------------------------------------------

TCustomForm::TCustomForm() {
  visible_ = false;
  ControlStyle |= csAcceptsControls;
  Application().RegisterForm(this);
}

TCustomForm::~TCustomForm() {
  Application().Guard([this] { BeforeDestruction(); });
  if (WindowSystemHooks() && HandleAllocated()) WindowSystemHooks()->FormDestroyed(*this);
  Application().UnregisterForm(this);
  if (Application().MainForm == this) Application().MainForm = nullptr;
}

void TCustomForm::AfterConstruction() {
  if (created_) return;
  created_ = true;
  if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
  if (destroyed_) return;
  destroyed_ = true;
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Caption = Caption;
}

void TCustomForm::CreateHandle() {
  const bool had = HandleAllocated();
  TCustomControl::CreateHandle();
  // A new window hears its size once, as a real one does.
  if (!had && HandleAllocated()) Resize();
}

TPoint TCustomForm::ClientOrigin() const {
  const int32_t frame = FrameWidth();
  return TPoint{left_ + frame, top_ + frame};
}

void TCustomForm::SetClientWidth(int32_t value) { SetWidth(value + (Width() - ClientWidth())); }

void TCustomForm::SetClientHeight(int32_t value) { SetHeight(value + (Height() - ClientHeight())); }

void TCustomForm::PlaceOnScreen() {
  const TCustomForm* around = nullptr;
  switch (Position) {
    case poScreenCenter:
    case poDesktopCenter:
      SetBounds((Screen().Width() - Width()) / 2, (Screen().Height() - Height()) / 2, Width(), Height());
      return;
    case poMainFormCenter: around = Application().MainForm; break;
    case poOwnerFormCenter: around = dynamic_cast<const TCustomForm*>(Owner()); break;
    default: return;
  }
  if (!around || around == this) around = nullptr;
  if (!around) {
    SetBounds((Screen().Width() - Width()) / 2, (Screen().Height() - Height()) / 2, Width(), Height());
    return;
  }
  SetBounds(around->Left() + (around->Width() - Width()) / 2, around->Top() + (around->Height() - Height()) / 2,
            Width(), Height());
}

void TCustomForm::Show() {
  AfterConstruction();
  const bool wasShown = shown_ && Visible();
  if (!wasShown) PlaceOnScreen();
  visible_ = true;
  shown_ = true;
  HandleNeeded();
  Invalidate();
  if (WindowSystemHooks()) WindowSystemHooks()->FormShown(*this);
  if (!wasShown) Activate();
}

void TCustomForm::Hide() {
  if (!shown_) return;
  if (TWinControl* focused = FindControl(GetFocus()); focused && GetParentForm(focused) == this)
    SetFocusedControl(nullptr);
  if (GetFocus() != 0 && GetFocus() == WindowHandle()) SetFocusWindow(0);
  shown_ = false;
  visible_ = false;
  if (WindowSystemHooks() && HandleAllocated()) WindowSystemHooks()->FormHidden(*this);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Resize() {
  if (OnResize) OnResize(this);
}

void TCustomForm::WMSize(TMessage& Message) {
  TCustomControl::WMSize(Message);
  Resize();
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

namespace {

// The focusable controls in tab order: each container's children by their
// TabOrder, a container before the controls inside it.
void CollectTabStops(TWinControl* parent, std::vector<TWinControl*>& out) {
  for (TWinControl* win : std::vector<TWinControl*>(parent->TabList())) {
    if (win->TabStop && win->CanFocus()) out.push_back(win);
    CollectTabStops(win, out);
  }
}

// Offers a dialog key to the captioned controls (the buttons among them
// take Enter and Escape) under `parent`, in z-order, until one takes it.
bool OfferDialogKey(TWinControl* parent, TMessage& message) {
  for (int32_t i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (!child->Visible() || !child->Enabled()) continue;
    if (dynamic_cast<TCaptionControl*>(child) && child->Perform(CM_DIALOGKEY, message.WParam, message.LParam) != 0)
      return true;
    if (auto* win = dynamic_cast<TWinControl*>(child); win && OfferDialogKey(win, message)) return true;
  }
  return false;
}

}  // namespace

TModalResult TCustomForm::ShowModal() {
  if (modal_ || Showing()) throw EInvalidOperation("Cannot make a visible window modal");
  AfterConstruction();
  TModalState& state = ModalState();
  const int32_t depth = state.Depth;
  ModalResult = mrNone;
  modal_ = true;
  ++state.Depth;
  std::weak_ptr<bool> alive = AliveToken();
  // The other shown forms take no input while the dialog is open; the
  // focus goes back where it was when it closes, so the form below
  // (another dialog, say) has the keyboard again.
  const HWND focusBefore = GetFocus();
  std::vector<std::pair<TCustomForm*, std::weak_ptr<bool>>> disabled;
  for (TCustomForm* other : Application().Forms())
    if (other != this && other->Showing() && other->Enabled()) disabled.emplace_back(other, other->AliveToken());
  for (auto& entry : disabled) entry.first->SetEnabled(false);
  struct TLeave {
    TCustomForm* form;
    std::weak_ptr<bool>& alive;
    TModalState& state;
    HWND focusBefore;
    std::vector<std::pair<TCustomForm*, std::weak_ptr<bool>>>& disabled;
    ~TLeave() {
      --state.Depth;
      if (!alive.expired()) form->modal_ = false;
      for (auto& [other, otherAlive] : disabled)
        if (!otherAlive.expired()) other->SetEnabled(true);
      // Focus handlers run here; what they throw cannot leave a destructor.
      Application().Guard([this] {
        if (!alive.expired()) form->Hide();
        TWinControl* back = FindControl(focusBefore);
        if (!back || !back->Showing()) return;
        TCustomForm* owner = GetParentForm(back);
        if (owner && owner != back)
          owner->SetFocusedControl(back);
        else
          SetFocusWindow(focusBefore);
      });
    }
  } leave{this, alive, state, focusBefore, disabled};
  Application().BringToFront(this);
  Show();
  if (alive.expired()) return mrCancel;
  // The first control with a tab stop takes the keyboard, or else the form
  // itself, so Enter and Escape reach the form's dialog keys.
  TWinControl* first = active_ && active_->CanFocus() ? active_ : nullptr;
  if (!first) {
    std::vector<TWinControl*> order;
    CollectTabStops(this, order);
    if (!order.empty()) first = order.front();
  }
  if (first)
    SetFocusedControl(first);
  else
    SetFocusWindow(Handle());
  if (alive.expired()) return mrCancel;
  if (state.Loop) {
    state.Loop(*this);
  } else if (depth < static_cast<int32_t>(state.Handlers.size()) && state.Handlers[depth]) {
    Application().ProcessMessages();
    // A copy: the handler may push or pop handlers of deeper dialogs.
    TModalHandler handler = state.Handlers[depth];
    if (!alive.expired()) handler(*this);
    if (!alive.expired() && ModalResult == mrNone) Application().ProcessMessages();
  }
  if (alive.expired()) return mrCancel;
  if (ModalResult == mrNone) ModalResult = mrCancel;
  return ModalResult;
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (modal_) {
    ModalResult = mrCancel;
    return;
  }
  if (action == caFree) {
    Hide();
    Release();
  } else {
    Hide();
  }
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (!Showing()) {
    active_ = control;
    return;
  }
  if (control && !control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetFocusedControl(control);
}

void TCustomForm::SetFocusedControl(TWinControl* control) {
  TWinControl* old = FindControl(GetFocus());
  if (old == control) return;
  std::weak_ptr<bool> oldAlive = old ? old->AliveToken() : std::weak_ptr<bool>();
  std::weak_ptr<bool> newAlive = control ? control->AliveToken() : std::weak_ptr<bool>();
  const HWND oldWnd = old ? old->WindowHandle() : 0;
  if (old) old->DoExit();
  if (control && !newAlive.expired()) control->DoEnter();
  HWND newWnd = 0;
  if (control && !newAlive.expired()) newWnd = control->Handle();
  SetFocusWindow(newWnd);
  active_ = newAlive.expired() ? nullptr : control;
  if (old && !oldAlive.expired() && old->HandleAllocated()) old->Perform(WM_KILLFOCUS, newWnd, 0);
  if (control && !newAlive.expired()) control->Perform(WM_SETFOCUS, oldWnd, 0);
}

void TCustomForm::ControlDestroying(TWinControl* control) {
  if (active_ == control) active_ = nullptr;
}

void TCustomForm::WndProc(TMessage& Message) {
  if (Message.Msg == CM_DIALOGKEY) {
    CMDialogKey(Message);
    return;
  }
  TCustomControl::WndProc(Message);
}

void TCustomForm::CMDialogKey(TMessage& Message) {
  const WPARAM key = Message.WParam;
  if (key == VK_RETURN || key == VK_ESCAPE) {
    if (OfferDialogKey(this, Message)) {
      Message.Result = 1;
      return;
    }
    DefaultHandler(Message);
    return;
  }
  const bool forward = key == VK_TAB ? GetKeyState(VK_SHIFT) >= 0 : (key == VK_RIGHT || key == VK_DOWN);
  if (key != VK_TAB && key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) {
    DefaultHandler(Message);
    return;
  }
  std::vector<TWinControl*> order;
  CollectTabStops(this, order);
  Message.Result = 1;
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), FindControl(GetFocus()));
  size_t index = 0;
  if (it != order.end()) {
    const size_t at = static_cast<size_t>(it - order.begin());
    index = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
  }
  SetFocusedControl(order[index]);
}

// ---- TApplication -----------------------------------------------------------------------

TApplication& Application() {
  static TApplication application = [] {
    TApplication a;
    std::error_code ec;
    a.ExeName = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return a;
  }();
  return application;
}

void TApplication::RegisterForm(TCustomForm* form) { forms_.push_back(form); }

void TApplication::BringToFront(TCustomForm* form) {
  auto it = std::find(forms_.begin(), forms_.end(), form);
  if (it == forms_.end()) return;
  forms_.erase(it);
  forms_.push_back(form);
}

void TApplication::UnregisterForm(TCustomForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  released_.erase(std::remove(released_.begin(), released_.end(), form), released_.end());
}

void TApplication::ScheduleRelease(TControl* control) {
  if (std::find(released_.begin(), released_.end(), control) == released_.end()) released_.push_back(control);
}

void TApplication::CancelRelease(TControl* control) {
  released_.erase(std::remove(released_.begin(), released_.end(), control), released_.end());
}

void TApplication::FreeReleased() {
  while (!released_.empty()) {
    TControl* control = released_.front();
    released_.erase(released_.begin());
    // A released control belongs to its owner, or (without one) to nobody
    // but the caller that gave it up with new.
    if (TComponent* owner = control->Owner())
      owner->RemoveComponent(control).reset();
    else
      delete control;
  }
}

void TApplication::HandleException(std::exception_ptr error) {
  std::string text = "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    text = std::string(e.ClassName()) + ": " + e.what();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  if (OnException)
    OnException(text);
  else
    std::fprintf(stderr, "Exception: %s\n", text.c_str());
}

void TApplication::Guard(const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TApplication::ProcessMessages() {
  DispatchThreadMessages([this] { FreeReleased(); });
  FireOverdueTimers();
  FreeReleased();
  for (TCustomForm* form : std::vector<TCustomForm*>(forms_)) {
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) continue;
    const bool painted = form->PaintTree();
    FreeReleased();
    if (painted && std::find(forms_.begin(), forms_.end(), form) != forms_.end() && WindowSystemHooks())
      WindowSystemHooks()->FormPainted(*form);
  }
}

// ---- Screen and cursors ----------------------------------------------------------------

namespace {

struct TCursorRegistry {
  std::mutex Lock;
  std::vector<std::pair<uintptr_t, TCursorImage>> Images;  // index + 1 is the handle
  HCURSOR Shown = 0;
};

TCursorRegistry& Cursors() {
  static TCursorRegistry registry;
  return registry;
}

// The standard cursors have handles of their own, below the registered ones.
constexpr HCURSOR kStandardBase = 0x10000;
const TCursor kStandard[] = {crArrow, crCross, crIBeam, crSizeNESW, crSizeNS, crSizeNWSE, crSizeWE,
                             crUpArrow, crHourGlass, crDrag, crNoDrop, crNo, crHandPoint, crSizeAll};

}  // namespace

HCURSOR LoadStandardCursor(TCursor cursor) {
  for (TCursor c : kStandard)
    if (c == cursor) return kStandardBase + static_cast<HCURSOR>(-c);
  return 0;
}

TScreen::TScreen() {
  for (TCursor c : kStandard) cursors_[c] = LoadStandardCursor(c);
  cursors_[crDefault] = LoadStandardCursor(crArrow);
  cursors_[crNone] = 0;
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

int32_t TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int32_t TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }
int32_t TScreen::PixelsPerInch() const { return GetDeviceCaps(0, LOGPIXELSY); }

HCURSOR TScreen::Cursors(TCursor index) const {
  auto it = cursors_.find(index);
  return it == cursors_.end() ? cursors_.at(crDefault) : it->second;
}

void TScreen::SetCursors(TCursor index, HCURSOR cursor) {
  // Setting 0 puts the default arrow back, as for the standard numbers.
  cursors_[index] = cursor ? cursor : LoadStandardCursor(crArrow);
}

HCURSOR RegisterCursorImage(uintptr_t Instance, const std::string& Name, TCursorImage Image) {
  TCursorRegistry& r = Cursors();
  std::lock_guard<std::mutex> guard(r.Lock);
  Image.Name = Name;
  r.Images.emplace_back(Instance, std::move(Image));
  return static_cast<HCURSOR>(r.Images.size());
}

HCURSOR LoadCursor(uintptr_t Instance, const std::string& Name) {
  TCursorRegistry& r = Cursors();
  std::lock_guard<std::mutex> guard(r.Lock);
  for (size_t i = 0; i < r.Images.size(); ++i)
    if (r.Images[i].first == Instance && r.Images[i].second.Name == Name) return static_cast<HCURSOR>(i + 1);
  return 0;
}

const TCursorImage* CursorImage(HCURSOR Cursor) {
  TCursorRegistry& r = Cursors();
  std::lock_guard<std::mutex> guard(r.Lock);
  if (Cursor == 0 || Cursor > r.Images.size()) return nullptr;
  return &r.Images[Cursor - 1].second;
}

HCURSOR SetCursor(HCURSOR Cursor) {
  TCursorRegistry& r = Cursors();
  std::lock_guard<std::mutex> guard(r.Lock);
  const HCURSOR old = r.Shown;
  r.Shown = Cursor;
  return old;
}

HCURSOR GetCursor() {
  TCursorRegistry& r = Cursors();
  std::lock_guard<std::mutex> guard(r.Lock);
  return r.Shown;
}
