#include "platform/ui/forms.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/sysmetrics.h"
#include "platform/sysutils.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "platform/ui/windowhooks.h"

// ---- TCustomForm ------------------------------------------------------------------------

TCustomForm::TCustomForm() {
  visible_ = false;
  ControlStyle |= csAcceptsControls;
  Application().RegisterForm(this);
}

TCustomForm::~TCustomForm() {
  if (WindowSystemHooks() && HandleAllocated()) WindowSystemHooks()->FormDestroyed(*this);
  Application().UnregisterForm(this);
  if (Application().MainForm == this) Application().MainForm = nullptr;
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Caption = Caption;
}

TPoint TCustomForm::ClientOrigin() const {
  const int32_t frame = FrameWidth();
  return TPoint{left_ + frame, top_ + frame};
}

void TCustomForm::Show() {
  visible_ = true;
  shown_ = true;
  HandleNeeded();
  Invalidate();
  if (WindowSystemHooks()) WindowSystemHooks()->FormShown(*this);
}

void TCustomForm::Hide() {
  if (!shown_) return;
  if (TWinControl* focused = FindControl(GetFocus()); focused && GetParentForm(focused) == this)
    SetFocusedControl(nullptr);
  shown_ = false;
  visible_ = false;
  if (WindowSystemHooks() && HandleAllocated()) WindowSystemHooks()->FormHidden(*this);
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

namespace {
void CollectFocusable(TWinControl* parent, std::vector<TWinControl*>& out) {
  for (int32_t i = 0; i < parent->ControlCount(); ++i)
    if (auto* win = dynamic_cast<TWinControl*>(parent->Controls(i))) {
      if (win->CanFocus()) out.push_back(win);
      CollectFocusable(win, out);
    }
}
}  // namespace

void TCustomForm::CMDialogKey(TMessage& Message) {
  const WPARAM key = Message.WParam;
  const bool forward = key == VK_TAB ? GetKeyState(VK_SHIFT) >= 0 : (key == VK_RIGHT || key == VK_DOWN);
  if (key != VK_TAB && key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) {
    DefaultHandler(Message);
    return;
  }
  std::vector<TWinControl*> order;
  CollectFocusable(this, order);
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
                             crUpArrow, crHourGlass, crNo, crHandPoint, crSizeAll};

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
