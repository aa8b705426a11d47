#include "viewer/viewerscript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/backend/sdl/sdlbackend.h"
#include "platform/backend/sdl/sdlloop.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/ui/compose.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"

namespace {

bool ReadInts(std::istringstream& in, std::initializer_list<int32_t*> into) {
  for (int32_t* v : into) {
    long long n = 0;
    if (!(in >> n) || n < -1000000 || n > 1000000) return false;
    *v = static_cast<int32_t>(n);
  }
  return true;
}

bool ReadButton(std::istringstream& in, TMouseButton& button) {
  std::string word;
  if (!(in >> word)) return true;
  if (word == "right") button = mbRight;
  else if (word == "middle") button = mbMiddle;
  else if (word != "left") return false;
  return true;
}

// How the steps reach the window: the input calls on the script's own
// clock, or SDL events on the wall clock.
class TStepInput {
 public:
  virtual ~TStepInput() = default;
  virtual void Move(int32_t x, int32_t y) = 0;
  virtual void Button(TMouseButton b, bool down, int32_t x, int32_t y) = 0;
  virtual void Wheel(int32_t x, int32_t y, int32_t notches) = 0;
  virtual void Key(const TScriptKey& k) = 0;
  virtual void Type(const std::string& text) = 0;
  virtual void Resize(int32_t w, int32_t h) = 0;
  virtual void Pass(uint32_t ms) = 0;
};

class THeadlessInput : public TStepInput {
 public:
  THeadlessInput(TCustomForm& form, TScriptClock& clock) : form_(form), clock_(clock) {}
  void Move(int32_t x, int32_t y) override {
    InputMouseMove(form_.Left() + x, form_.Top() + y);
    Application().ProcessMessages();
  }
  void Button(TMouseButton b, bool down, int32_t x, int32_t y) override {
    InputMouseButton(b, down, form_.Left() + x, form_.Top() + y);
    Application().ProcessMessages();
  }
  void Wheel(int32_t x, int32_t y, int32_t notches) override {
    InputMouseWheel(notches * WHEEL_DELTA, form_.Left() + x, form_.Top() + y);
    Application().ProcessMessages();
  }
  void Key(const TScriptKey& k) override {
    Modifiers(k.Shift, true);
    InputKey(k.Key, true);
    Application().ProcessMessages();
    InputKey(k.Key, false);
    Modifiers(k.Shift, false);
    Application().ProcessMessages();
  }
  void Type(const std::string& text) override {
    size_t pos = 0;
    while (pos < text.size()) InputChar(static_cast<uint32_t>(NextCodePoint(text, pos)));
    Application().ProcessMessages();
  }
  void Resize(int32_t w, int32_t h) override {
    form_.SetBounds(form_.Left(), form_.Top(), w, h);
    Application().ProcessMessages();
  }
  void Pass(uint32_t ms) override { clock_.Advance(ms); }

 private:
  static void Modifiers(TShiftState shift, bool down) {
    if (shift & ssShift) InputKey(VK_SHIFT, down);
    if (shift & ssCtrl) InputKey(VK_CONTROL, down);
    if (shift & ssAlt) InputKey(VK_MENU, down);
  }
  TCustomForm& form_;
  TScriptClock& clock_;
};

class TSdlInput_ : public TStepInput {
 public:
  TSdlInput_(TCustomForm& form, SdlBackend& sdl) : form_(form), sdl_(sdl) {}
  void Move(int32_t x, int32_t y) override { Push(TSdlInput::Mouse(TSdlInput::Motion, x, y)); }
  void Button(TMouseButton b, bool down, int32_t x, int32_t y) override {
    Push(TSdlInput::Mouse(down ? TSdlInput::ButtonDown : TSdlInput::ButtonUp, x, y, b));
  }
  void Wheel(int32_t x, int32_t y, int32_t notches) override { Push(TSdlInput::WheelAt(x, y, notches)); }
  void Key(const TScriptKey& k) override {
    Modifiers(k.Shift, true);
    Push(TSdlInput::Keyboard(TSdlInput::KeyDown, k.SdlName));
    Push(TSdlInput::Keyboard(TSdlInput::KeyUp, k.SdlName));
    Modifiers(k.Shift, false);
  }
  void Type(const std::string& text) override {
    // SDL carries at most 31 bytes per event; cut between characters.
    size_t start = 0;
    while (start < text.size()) {
      size_t end = start, pos = start;
      while (pos < text.size()) {
        size_t next = pos;
        NextCodePoint(text, next);
        if (next - start > 31) break;
        end = pos = next;
      }
      if (end == start) break;
      Push(TSdlInput::Keyboard(TSdlInput::Text, text.substr(start, end - start)));
      start = end;
    }
  }
  void Resize(int32_t w, int32_t h) override { Push(TSdlInput::ResizeTo(w, h)); }
  void Pass(uint32_t ms) override {
    const uint64_t end = CurrentClock().NowMs() + ms;
    // A timer due at the end: the loop's wait for input ends then.
    TTimer due;
    due.SetInterval(ms);
    due.SetOnTimer([](TObject*) {});
    RunMessageLoop(sdl_, [end] { return CurrentClock().NowMs() >= end; });
  }

 private:
  void Modifiers(TShiftState shift, bool down) {
    const TSdlInput::TKind kind = down ? TSdlInput::KeyDown : TSdlInput::KeyUp;
    if (shift & ssShift) Push(TSdlInput::Keyboard(kind, "Left Shift"));
    if (shift & ssCtrl) Push(TSdlInput::Keyboard(kind, "Left Ctrl"));
    if (shift & ssAlt) Push(TSdlInput::Keyboard(kind, "Left Alt"));
  }
  void Push(const TSdlInput& input) {
    sdl_.PushInput(form_, input);
    sdl_.PollInput();
    Application().ProcessMessages();
  }
  TCustomForm& form_;
  SdlBackend& sdl_;
};

}  // namespace

void TScriptClock::Advance(uint32_t ms) {
  const uint64_t end = now_ + ms;
  while (auto due = NextTimerDue()) {
    if (*due > end) break;
    now_ = std::max(now_, *due);
    if (!FireNextTimer(now_)) break;
    Application().ProcessMessages();
  }
  now_ = end;
  Application().ProcessMessages();
}

bool ParseScript(const std::string& text, std::vector<TScriptStep>& steps, std::string& error) {
  steps.clear();
  std::istringstream lines(text);
  std::string line;
  int32_t number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') continue;
    TScriptStep s;
    s.Line = number;
    bool ok = true;
    if (word == "move") {
      s.Kind = TScriptStep::Move;
      ok = ReadInts(in, {&s.X, &s.Y});
    } else if (word == "down" || word == "up" || word == "click") {
      s.Kind = word == "down" ? TScriptStep::Down : word == "up" ? TScriptStep::Up : TScriptStep::Click;
      ok = ReadInts(in, {&s.X, &s.Y}) && ReadButton(in, s.Button);
    } else if (word == "dblclick") {
      s.Kind = TScriptStep::DblClick;
      ok = ReadInts(in, {&s.X, &s.Y});
    } else if (word == "drag") {
      s.Kind = TScriptStep::Drag;
      ok = ReadInts(in, {&s.X, &s.Y, &s.X2, &s.Y2});
    } else if (word == "wheel") {
      s.Kind = TScriptStep::Wheel;
      ok = ReadInts(in, {&s.X, &s.Y, &s.N}) && s.N >= -100 && s.N <= 100;
    } else if (word == "key") {
      s.Kind = TScriptStep::Key;
      std::string name;
      ok = static_cast<bool>(in >> name) && ParseScriptKey(name, s.Keys);
    } else if (word == "type") {
      s.Kind = TScriptStep::Type;
      std::getline(in, s.Text);
      if (!s.Text.empty() && s.Text[0] == ' ') s.Text.erase(0, 1);
      ok = !s.Text.empty();
    } else if (word == "wait") {
      s.Kind = TScriptStep::Wait;
      ok = ReadInts(in, {&s.N}) && s.N >= 0 && s.N <= 600000;
    } else if (word == "resize") {
      s.Kind = TScriptStep::Resize;
      ok = ReadInts(in, {&s.X, &s.Y}) && s.X >= 64 && s.Y >= 64 && s.X <= 8192 && s.Y <= 8192;
    } else if (word == "shot") {
      s.Kind = TScriptStep::Shot;
      ok = static_cast<bool>(in >> s.Text);
      for (char c : s.Text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) ok = false;
    } else {
      error = "line " + std::to_string(number) + ": unknown step \"" + word + "\"";
      return false;
    }
    std::string extra;
    if (ok && s.Kind != TScriptStep::Type && (in >> extra)) ok = false;
    if (!ok) {
      error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
    steps.push_back(std::move(s));
  }
  return true;
}

std::vector<std::string> PlayScript(const std::vector<TScriptStep>& steps, TCustomForm& form, Backend& backend,
                                    const std::string& pngDir, std::string& error) {
  std::vector<std::string> written;
  std::error_code ec;
  std::filesystem::create_directories(pngDir, ec);
  std::unique_ptr<TStepInput> input;
  if (auto* sdl = dynamic_cast<SdlBackend*>(&backend))
    input = std::make_unique<TSdlInput_>(form, *sdl);
  else if (auto* clock = dynamic_cast<TScriptClock*>(&CurrentClock()))
    input = std::make_unique<THeadlessInput>(form, *clock);
  if (!input) {
    error = "a headless script runs on the script's clock";
    return written;
  }
  Application().ProcessMessages();
  auto shot = [&](const std::string& name) {
    Application().ProcessMessages();
    TBitmap picture;
    ComposeWindowImage(form, picture);
    char number[8];
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(written.size() + 1));
    const std::string path = (std::filesystem::path(pngDir) / (std::string(number) + "-" + name + ".png")).string();
    if (!SavePicturePng(picture, path)) {
      error = "cannot write " + path;
      return false;
    }
    written.push_back(path);
    return true;
  };
  for (const TScriptStep& s : steps) {
    switch (s.Kind) {
      case TScriptStep::Move: input->Move(s.X, s.Y); break;
      case TScriptStep::Down: input->Button(s.Button, true, s.X, s.Y); break;
      case TScriptStep::Up: input->Button(s.Button, false, s.X, s.Y); break;
      case TScriptStep::Click:
        input->Button(s.Button, true, s.X, s.Y);
        input->Button(s.Button, false, s.X, s.Y);
        // The next click is a click of its own, not the second of a pair.
        input->Pass(kDoubleClickMs + 1);
        break;
      case TScriptStep::DblClick:
        input->Button(mbLeft, true, s.X, s.Y);
        input->Button(mbLeft, false, s.X, s.Y);
        input->Pass(100);
        input->Button(mbLeft, true, s.X, s.Y);
        input->Button(mbLeft, false, s.X, s.Y);
        input->Pass(kDoubleClickMs + 1);
        break;
      case TScriptStep::Drag:
        input->Move(s.X, s.Y);
        input->Button(mbLeft, true, s.X, s.Y);
        for (int32_t i = 1; i <= 4; ++i)
          input->Move(s.X + (s.X2 - s.X) * i / 4, s.Y + (s.Y2 - s.Y) * i / 4);
        input->Button(mbLeft, false, s.X2, s.Y2);
        input->Pass(kDoubleClickMs + 1);
        break;
      case TScriptStep::Wheel: input->Wheel(s.X, s.Y, s.N); break;
      case TScriptStep::Key: input->Key(s.Keys); break;
      case TScriptStep::Type: input->Type(s.Text); break;
      case TScriptStep::Wait: input->Pass(static_cast<uint32_t>(s.N)); break;
      case TScriptStep::Resize: input->Resize(s.X, s.Y); break;
      case TScriptStep::Shot:
        if (!shot(s.Text)) return written;
        break;
    }
    if (!form.Showing()) break;
  }
  shot("end");
  return written;
}
