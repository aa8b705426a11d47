#include "platform/testing/session.h"

#include "platform/gdi/text/fontengine.h"
#include "platform/sysmetrics.h"
#include "platform/clipbrd.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/hints.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"

namespace {
// The clipboard's contents, the dialogs' stand-in users and the frame style
// are process-wide: each test starts and ends with the defaults.
void ResetDesktopServices() {
  ResetClipboard();
  SetNewStyleControls(true);
  SetFontDialogResponder({});
  SetColorDialogResponder({});
  // No hint, menu or drag is left over from another test.
  CancelHint();
  if (TPopupMenu* menu = OpenPopupMenu()) menu->CloseMenu();
  ForgetDrag();
  TApplication& app = Application();
  app.ShowHint = true;
  app.HintPause = 500;
  app.HintShortPause = 50;
  app.HintHidePause = 2500;
}
}  // namespace

Session::Session(uint32_t seed) : random_(seed) {
  auto backend = std::make_unique<HeadlessBackend>();
  backend_ = backend.get();
  previousBackend_ = InstallBackend(std::move(backend));
  previousFonts_ = SetFontEngine(CreateSyntheticFontEngine());
  SetCurrentClock(&clock_);
  SetTickCountOrigin(0);
  ResetSystemMetrics();
  ResetDeviceCaps();
  SetLocaleLanguageHook([] { return 0x0409; });
  ResetInputState();
  SetFocusWindow(0);
  ResetDesktopServices();
  Application().OnException = [this](const std::string& text) { exceptions_.push_back(text); };
}

Session::~Session() {
  forms_.clear();
  Application().ProcessMessages();
  Application().OnException = nullptr;
  ResetInputState();
  SetFocusWindow(0);
  Screen().Cursor = crDefault;
  SetCursor(0);
  SetLocaleLanguageHook({});
  ResetDesktopServices();
  ResetSystemMetrics();
  ResetDeviceCaps();
  SetTickCountOrigin(0);
  SetCurrentClock(nullptr);
  SetFontEngine(std::move(previousFonts_));
  InstallBackend(std::move(previousBackend_));
}

TForm& Session::hostForm(int32_t w, int32_t h) {
  forms_.push_back(std::make_unique<TForm>());
  TForm& form = *forms_.back();
  form.SetBounds(0, 0, w, h);
  form.Show();
  Application().ProcessMessages();
  return form;
}
