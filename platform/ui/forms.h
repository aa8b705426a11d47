// Forms, the application object and the screen. A form is a top-level
// window placed on the screen at its Left, Top; it gets its window when it is
// shown. Application.ProcessMessages is the one place where posted messages,
// due timers and painting happen on the window thread.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/controls.h"

// What a modal form closed with: a button's ModalResult, or mrCancel for a
// form closed from its frame (or when nobody answers a headless dialog).
using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrOK = mrOk;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum TBorderIcon : uint8_t { biSystemMenu = 0, biMinimize = 1, biMaximize = 2, biHelp = 3 };
class TBorderIcons {
 public:
  TBorderIcons() = default;
  TBorderIcons(std::initializer_list<TBorderIcon> icons) {
    for (TBorderIcon i : icons) insert(i);
  }
  bool contains(TBorderIcon icon) const { return (bits_ >> icon) & 1u; }
  void insert(TBorderIcon icon) { bits_ = static_cast<uint8_t>(bits_ | (1u << icon)); }
  void erase(TBorderIcon icon) { bits_ = static_cast<uint8_t>(bits_ & ~(1u << icon)); }
  friend bool operator==(const TBorderIcons&, const TBorderIcons&) = default;

 private:
  uint8_t bits_ = 0;
};

// Where a form is placed when it is shown.
enum TPosition : uint8_t {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};

enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TCustomControl {
 public:
  TCustomForm();
  ~TCustomForm() override;

  std::string Caption;
  // The frame the window system would draw; headless forms have no frame
  // (client size = outer size) whatever the style.
  TFormBorderStyle BorderStyle = bsSizeable;
  TBorderIcons BorderIcons{biSystemMenu, biMinimize, biMaximize};
  TPosition Position = poDesigned;
  // Set while the form is shown modally (a button with a ModalResult sets
  // it); ShowModal returns once it is not mrNone.
  TModalResult ModalResult = mrNone;
  void SetClientWidth(int32_t value);
  void SetClientHeight(int32_t value);

  // A form made in code fires OnCreate at the end of its constructor by
  // calling AfterConstruction (later calls do nothing); Show and ShowModal
  // call it for a form that did not. BeforeDestruction fires OnDestroy
  // once; the destructor calls it for a form that did not, by which time
  // the parts of a derived form are gone, so a handler that uses them
  // needs the derived destructor to call it first.
  void AfterConstruction();
  void BeforeDestruction();
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  // Fired each time the form is shown (Show or ShowModal).
  TNotifyEvent OnActivate;
  // Fired when the form's window is made and when its client size changes.
  TNotifyEvent OnResize;
  // Fired while the form paints, after its background; draws on Canvas.
  TNotifyEvent OnPaint;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;

  void Show();
  void Hide();
  bool Shown() const { return shown_; }
  bool Showing() const override { return shown_ && Visible(); }
  TPoint ClientOrigin() const override;
  // Shows the form, activates it (OnActivate) and focuses its ActiveControl
  // or else its first control with a tab stop (the other shown forms take
  // no input meanwhile), then waits until ModalResult is set: with a real
  // window system its modal loop runs (SetModalLoop); headless, the handler
  // registered for this modal depth runs (PushModalHandler) and, when it
  // leaves ModalResult unset, the form counts as closed (mrCancel); with no
  // handler it returns mrCancel at once. The form is hidden again, the
  // other forms take input again and the focus goes back where it was
  // before the result comes back.
  TModalResult ShowModal();
  bool Modal() const { return modal_; }
  // Asks OnCloseQuery, then OnClose (caHide by default); a modal form gets
  // mrCancel as its result, a shown one is hidden, caFree releases it.
  void Close();
  bool CloseQuery();

  // The control that has the focus within the form (nullptr for none).
  TWinControl* ActiveControl() const { return active_; }
  // Before the form is shown: the control ShowModal focuses first; on a
  // shown form it moves the focus there.
  void SetActiveControl(TWinControl* control);
  // Moves the focus: OnExit of the old control, OnEnter of the new one, then
  // WM_KILLFOCUS to the old window and WM_SETFOCUS to the new.
  void SetFocusedControl(TWinControl* control);
  // A control of this form is going away.
  void ControlDestroying(TWinControl* control);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateHandle() override;
  void WndProc(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void Paint() override;
  virtual void Activate();
  virtual void Resize();
  // Tab and the arrows move the focus between the controls with a tab stop
  // (result 1: the form took the key); Enter and Escape are offered to
  // the form's controls as CM_DIALOGKEY, so the default and the cancel
  // button take them; other keys are left to the control.
  virtual void CMDialogKey(TMessage& Message);

 private:
  void PlaceOnScreen();
  bool shown_ = false;
  bool modal_ = false;
  bool created_ = false;
  bool destroyed_ = false;
  TWinControl* active_ = nullptr;
};

// The modal handlers of headless dialogs, one per modal depth: the first
// pushed answers the outermost ShowModal, the next one a dialog opened from
// inside it, and so on. A handler gets the live form and may drive it (pump
// messages, press keys, click) or set its ModalResult.
using TModalHandler = std::function<void(TCustomForm& Form)>;
void PushModalHandler(TModalHandler Handler);
void PopModalHandler();
// How many modal forms are showing now.
int32_t ModalDepth();
// Pushes a handler for its lifetime.
class TModalHandlerScope {
 public:
  explicit TModalHandlerScope(TModalHandler Handler) { PushModalHandler(std::move(Handler)); }
  ~TModalHandlerScope() { PopModalHandler(); }
  TModalHandlerScope(const TModalHandlerScope&) = delete;
  TModalHandlerScope& operator=(const TModalHandlerScope&) = delete;
};
// A window backend that shows real windows runs its own message loop for a
// modal form here: it returns once Form.ModalResult is set. Empty (the
// default): the headless handlers above answer.
using TModalLoop = std::function<void(TCustomForm& Form)>;
void SetModalLoop(TModalLoop Loop);

class TForm : public TCustomForm {};

class TApplication {
 public:
  TCustomForm* MainForm = nullptr;
  // The program file's full path.
  std::string ExeName;
  std::string Title;

  // Dispatches the posted messages of the thread's windows in posting order
  // (messages for gone windows are dropped), fires the due timers, then
  // paints the windows that have an update area, parents first.
  void ProcessMessages();
  // Reports an exception that escaped a handler: one line on standard error
  // (or to OnException when set); the program goes on.
  void HandleException(std::exception_ptr error);
  std::function<void(const std::string& message)> OnException;
  // Runs `body`, sending what it throws to HandleException.
  void Guard(const std::function<void()>& body);

  // Forms shown on this thread, in creation order.
  void RegisterForm(TCustomForm* form);
  void UnregisterForm(TCustomForm* form);
  const std::vector<TCustomForm*>& Forms() const { return forms_; }
  // Puts a form above the others (last in Forms()), as a modal dialog opens.
  void BringToFront(TCustomForm* form);

  // Hints: off for the whole program when ShowHint is false; the pause
  // before a hint shows, the shorter one when the mouse comes from another
  // control's hint, and how long a hint stays (milliseconds).
  bool ShowHint = true;
  uint32_t HintPause = 500;
  uint32_t HintShortPause = 50;
  uint32_t HintHidePause = 2500;

  // Frees the controls whose Release was called.
  void FreeReleased();
  void ScheduleRelease(TControl* control);
  // A released control was freed some other way first.
  void CancelRelease(TControl* control);

 private:
  std::vector<TCustomForm*> forms_;
  std::vector<TControl*> released_;
};

TApplication& Application();

// Cursor images: a cursor is a small picture with a hot spot; the screen's
// table maps cursor numbers to them.
struct TCursorImage {
  std::string Name;
  int32_t HotX = 0, HotY = 0;
  std::shared_ptr<TBitmap> Image;  // may be empty for the standard ones
};
using HCURSOR = uintptr_t;

class TScreen {
 public:
  TScreen();
  int32_t Width() const;
  int32_t Height() const;
  int32_t PixelsPerInch() const;
  // The cursor image of a number; the default cursor for numbers not set.
  HCURSOR Cursors(TCursor index) const;
  void SetCursors(TCursor index, HCURSOR cursor);
  // The cursor forced for the whole screen (crDefault: each control's own).
  TCursor Cursor = crDefault;

 private:
  std::map<TCursor, HCURSOR> cursors_;
};

TScreen& Screen();

// Registers a named cursor image of a program module; LoadCursor finds it.
HCURSOR RegisterCursorImage(uintptr_t Instance, const std::string& Name, TCursorImage Image);
// The registered cursor of that module and name; 0 when none. Instance 0
// with a standard cursor number as name (crArrow etc.) gives the standard one.
HCURSOR LoadCursor(uintptr_t Instance, const std::string& Name);
HCURSOR LoadStandardCursor(TCursor Cursor);
const TCursorImage* CursorImage(HCURSOR Cursor);
// Records the cursor shown; returns the previous one.
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
