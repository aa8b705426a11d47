// viewer: shows a picture (or a capture) in a display control, in a real
// window or headless for scripted runs that write a storyboard.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "imaging/model/core/imparallel.h"
#include "imaging/startup/imaging_startup.h"
#include "platform/backend/sdl/sdlloop.h"
#include "platform/ui/forms.h"
#include "viewer/viewerargs.h"
#include "viewer/viewerform.h"
#include "viewer/viewerkeys.h"
#include "viewer/viewerpictures.h"
#include "viewer/viewerreader.h"
#include "viewer/viewerscript.h"
#include "viewer/viewersignals.h"

namespace {

std::string ChosenBackend(const TViewerArgs& args) {
  if (!args.Backend.empty()) return args.Backend;
  const char* env = std::getenv("QRCL_BACKEND");
  if (env && *env) return env;
  // A person starting the viewer wants a window; a script runs headless.
  return args.Script.empty() ? "sdl" : "headless";
}

// A thread count that cannot be read is said, not passed over in silence;
// the viewer goes on with every core, as without one.
void CheckThreadSetting() {
  const char* value = std::getenv("QRCL_THREADS");
  if (value == nullptr || *value == '\0') return;
  int32_t count = 0;
  if (!ReadThreadCount(value, count))
    SayOnStandardError(std::string("QRCL_THREADS=\"") + value +
                       "\" is no thread count (a whole number from 1); every core is used");
}

int Run(const TViewerArgs& args) {
  CheckThreadSetting();
  std::vector<TScriptStep> steps;
  if (!args.Script.empty()) {
    std::ifstream in(args.Script, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !ParseScript(text.str(), steps, error)) {
      SayOnStandardError(args.Script + ": " + (in ? error : std::string("cannot be read")));
      return 2;
    }
  }
  // The first picture is read while the window system starts; the window
  // fills its whole client area with the view, so the view's size is the
  // window's (a mismatch only costs the read ahead).
  auto reader = std::make_unique<TPictureReader>();
  if (args.Video.empty()) {
    const std::vector<std::string> pictures = ListPictures(args.Files);
    if (!pictures.empty()) {
      TPictureRequest request;
      request.FitWidth = args.Width;
      request.FitHeight = args.Height;
      request.ManageColours = args.ManageColours;
      reader->Start(pictures.front(), 0, request);
    }
  }
  const std::string name = ChosenBackend(args);
  std::unique_ptr<Backend> made;
  try {
    made = MakeBackend(name);
  } catch (const std::exception& e) {
    SayOnStandardError(e.what());
    return 1;
  }
  Backend& backend = *made;
  InstallBackend(std::move(made));
  const bool headless = dynamic_cast<HeadlessBackend*>(&backend) != nullptr;
  TScriptClock scriptClock;
  if (headless) SetCurrentClock(&scriptClock);
  int status = 0;
  {
    auto form = std::make_unique<TViewerForm>(args);
    form->SetReader(std::move(reader));
    form->Show();
    Application().MainForm = form.get();
    Application().ProcessMessages();
    // A picture that cannot be read leaves its message in the window; the
    // run goes on (another picture may follow) and ends with status 1.
    const bool opened = form->Open();
    if (!args.Script.empty()) {
      std::string error;
      const std::vector<std::string> shots = PlayScript(steps, *form, backend, args.PngDir, error);
      for (const std::string& path : shots) std::printf("%s\n", path.c_str());
      std::fflush(stdout);
      if (!error.empty()) {
        SayOnStandardError(error);
        status = 1;
      } else if (args.Hold && !headless) {
        // Tell a watcher the storyboard is complete, then stay open.
        std::ofstream(args.PngDir + "/ready") << shots.size() << "\n";
        RunMessageLoop(backend, [&] { return !form->Showing(); });
      }
    } else if (headless) {
      if (opened) std::fprintf(stderr, "viewer: headless, nothing to show (use --backend sdl or --script)\n");
    } else if (opened) {
      RunMessageLoop(backend, [&] { return !form->Showing(); });
    }
    // With nothing to show the run ends after its messages, as other
    // viewers do: a script that started it is not kept waiting.
    if (!opened) status = 1;
    if (form->HadErrors()) status = 1;
    // Work the person asked to keep is not kept: said apart from the rest.
    if (form->SaveFailed()) status = 3;
    Application().MainForm = nullptr;
  }
  InstallBackend(nullptr);
  if (headless) SetCurrentClock(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<TViewerArgs> args = ParseViewerArgs(argc, argv, error);
  if (!args) {
    SayOnStandardError(error);
    std::fprintf(stderr, "%s", ViewerUsage().c_str());
    return 2;
  }
  if (args->Help) {
    std::printf("%s\nkeys:\n%s", ViewerUsage().c_str(), ViewerKeyHelp().c_str());
    return 0;
  }
  InstallViewerSignals();
  StartupImaging();
  const int status = Run(*args);
  ShutdownImaging();
  EndAsSignalled();
  return status;
}
