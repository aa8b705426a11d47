// Forms, the application object and the screen. A form is a top-level
// window placed on the screen at its Left, Top; it gets its window when it is
// shown. Application.ProcessMessages is the one place where posted messages,
// due timers and painting happen on the window thread.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/controls.h"

class TCustomForm : public TCustomControl {
 public:
  TCustomForm();
  ~TCustomForm() override;

  std::string Caption;
  void Show();
  void Hide();
  bool Shown() const { return shown_; }
  bool Showing() const override { return shown_ && Visible(); }
  TPoint ClientOrigin() const override;

  // The control that has the focus within the form (nullptr for none).
  TWinControl* ActiveControl() const { return active_; }
  // Moves the focus: OnExit of the old control, OnEnter of the new one, then
  // WM_KILLFOCUS to the old window and WM_SETFOCUS to the new.
  void SetFocusedControl(TWinControl* control);
  // A control of this form is going away.
  void ControlDestroying(TWinControl* control);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  // Tab and the arrows move the focus between focusable controls (result
  // 1: the form took the key); other keys are left to the control.
  virtual void CMDialogKey(TMessage& Message);

 private:
  bool shown_ = false;
  TWinControl* active_ = nullptr;
};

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
