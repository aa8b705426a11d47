// The window backend: what turns forms into windows somebody can see and
// feeds real input back. Controls never know which backend runs; a backend
// hears of the forms through the window-system hooks, presents their
// composed picture and reports input through the input calls.
//
// The headless backend is the default: it keeps the last presented picture
// of each form and has no input of its own; a program or test that installs
// nothing runs headless, and starting the library opens no display.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/forms.h"
#include "platform/ui/windowhooks.h"

class Backend : public TWindowSystemHooks {
 public:
  // Native window life: made when a form is first shown, shown and hidden
  // with it, given the form's picture after painting, destroyed with it.
  virtual void CreateNative(TCustomForm& form) = 0;
  virtual void ShowNative(TCustomForm& form, bool show) = 0;
  virtual void Present(TCustomForm& form, const TBitmap& picture) = 0;
  virtual void DestroyNative(TCustomForm& form) = 0;
  // Reports the input that arrived (through the input calls); false when
  // the backend has been asked to quit.
  virtual bool PollInput() = 0;
  // Blocks until input arrives or the clock reaches DeadlineMs.
  virtual void WaitUntil(uint64_t DeadlineMs) = 0;

  void FormShown(TCustomForm& form) override;
  void FormHidden(TCustomForm& form) override;
  void FormPainted(TCustomForm& form) override;
  void FormDestroyed(TCustomForm& form) override;

 private:
  std::map<TCustomForm*, bool> created_;
};

class HeadlessBackend : public Backend {
 public:
  void CreateNative(TCustomForm& form) override {}
  void ShowNative(TCustomForm& form, bool show) override {}
  void Present(TCustomForm& form, const TBitmap& picture) override;
  void DestroyNative(TCustomForm& form) override;
  bool PollInput() override { return true; }
  // Moves through the clock's wait: the hand-moved test clock just moves.
  void WaitUntil(uint64_t DeadlineMs) override;

  // The last picture presented for a form (nullptr before the first).
  const TBitmap* Presented(const TCustomForm& form) const;

 private:
  std::map<const TCustomForm*, std::unique_ptr<TBitmap>> pictures_;
};

// Installs a backend (nullptr: a fresh headless one) and returns the
// previous one, which the caller may keep or drop.
std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend);
Backend& CurrentBackend();
