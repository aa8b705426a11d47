// Scripted runs of the viewer: steps a person would take, one per line, and
// a storyboard of PNG pictures of the window made along the way.
//
//   move X Y              the mouse to (X, Y) of the window
//   down X Y [right|middle]   up X Y [right|middle]
//   click X Y [right|middle]  dblclick X Y
//   drag X1 Y1 X2 Y2      press, four moves, release
//   wheel X Y NOTCHES     positive turns away from the user (zooms in)
//   key [ctrl+][shift+][alt+]NAME    a letter, a digit, + - F1..F12 Return
//                         Escape Left Right Up Down Home End PageUp PageDown
//                         Delete Insert Backspace Tab Space
//   type TEXT             the rest of the line, as typed text
//   wait MS               lets MS milliseconds pass (timers run)
//   resize W H            the window's new size
//   shot NAME             writes the window's picture as NN-NAME.png
// Empty lines and lines starting with # are skipped. After the last step
// the picture is written once more as NN-end.png.
//
// Headless, time is the script's own (a click moves it past the double
// click time, `wait` moves it), so a storyboard is the same on every run.
// On a real window the same steps go into SDL's event queue and time is
// the wall clock's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/clock.h"
#include "platform/ui/controls.h"
#include "viewer/viewerkeys.h"

struct TScriptStep {
  enum TKind : uint8_t { Move, Down, Up, Click, DblClick, Drag, Wheel, Key, Type, Wait, Resize, Shot };
  TKind Kind = Move;
  int32_t X = 0, Y = 0, X2 = 0, Y2 = 0;
  int32_t N = 0;  // wheel notches, wait milliseconds
  TMouseButton Button = mbLeft;
  TScriptKey Keys;
  std::string Text;  // typed text, shot name
  int32_t Line = 0;
};

// The clock of headless runs, installed before the form is made: it moves
// only with the steps, and the timers due on the way fire at their times.
class TScriptClock : public Clock {
 public:
  uint64_t NowMs() const override { return now_; }
  void Wait(uint32_t Ms) override { now_ += Ms; }
  void Advance(uint32_t Ms);

 private:
  uint64_t now_ = 1000;
};

// False with `error` ("line N: ...") for the first step that cannot be read.
bool ParseScript(const std::string& Text, std::vector<TScriptStep>& Steps, std::string& Error);

// Plays the steps on `form` (shown) through `backend`'s kind of input and
// writes the storyboard into PngDir (made when missing). Returns the PNG
// files written, in order; on a failure `error` says why.
std::vector<std::string> PlayScript(const std::vector<TScriptStep>& Steps, TCustomForm& Form, Backend& Backend,
                                    const std::string& PngDir, std::string& Error);
