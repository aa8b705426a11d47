// Hints: the small window with a control's Hint that shows after the mouse
// has rested on the control for the application's hint pause (on the
// platform clock) and hides when the mouse leaves it, a button or key is
// pressed, or the hide pause is over. The window is a child of the
// control's form, laid over the other controls below the mouse and kept
// inside the form, so that every window backend shows it as it shows the
// form; the mouse passes through it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"

// The hint window: the text in the info colours inside a one-pixel frame.
class THintWindow : public TCustomControl {
 public:
  THintWindow();
  const std::string& Text() const { return text_; }
  // Sets the text and sizes the window to it.
  void SetText(const std::string& text);

 protected:
  void Paint() override;

 private:
  std::string text_;
};

// Below the mouse's hot spot by this much, as under the pointer's picture.
constexpr int32_t kHintCursorGap = 20;

// The window system's calls (the controls' message handling makes them).
void HintMouseEnter(TControl* control);
void HintMouseLeave(TControl* control);
// A control was hidden or is going away: its hint goes too.
void HintControlGone(TControl* control);
// Hides a shown hint and forgets a pending one.
void CancelHint();
// The hint window while a hint is shown; nullptr otherwise.
THintWindow* ShownHintWindow();
