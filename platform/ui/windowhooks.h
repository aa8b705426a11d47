// What a window backend hears of the top-level windows: the forms report
// here, and a backend (platform/backend) that shows real windows listens.
// Without a listener nothing is shown anywhere: the headless case.
#pragma once

class TCustomForm;

class TWindowSystemHooks {
 public:
  virtual ~TWindowSystemHooks() = default;
  virtual void FormShown(TCustomForm& form) = 0;
  virtual void FormHidden(TCustomForm& form) = 0;
  // The form's windows were painted; its picture may be presented.
  virtual void FormPainted(TCustomForm& form) = 0;
  virtual void FormDestroyed(TCustomForm& form) = 0;
};

// Not owned; nullptr for none.
void SetWindowSystemHooks(TWindowSystemHooks* hooks);
TWindowSystemHooks* WindowSystemHooks();
