// One test's window system: the headless backend, a hand-moved clock, the
// synthetic font engine, the desktop metrics and an English locale, a seeded
// random source, and a clean input state. Everything is put back when the
// session ends. Tests never use a display, the wall clock or global
// randomness.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "platform/backend/backend.h"
#include "platform/testing/manualclock.h"
#include "platform/ui/forms.h"

class Session {
 public:
  explicit Session(uint32_t seed = 1);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ManualClock& clock() { return clock_; }
  HeadlessBackend& backend() { return *backend_; }
  std::mt19937& random() { return random_; }

  // A shown form with a client area of w x h at (0, 0) of the screen, no
  // frame; owned by the session.
  TForm& hostForm(int32_t w, int32_t h);
  // Lets the window system run: posted messages, due timers, painting.
  void pump() { Application().ProcessMessages(); }
  // Messages that escaped handlers, as Application.HandleException saw them.
  const std::vector<std::string>& exceptions() const { return exceptions_; }

 private:
  ManualClock clock_;
  HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<Backend> previousBackend_;
  std::unique_ptr<class TFontEngine> previousFonts_;
  std::mt19937 random_;
  std::vector<std::unique_ptr<TForm>> forms_;
  std::vector<std::string> exceptions_;
};
