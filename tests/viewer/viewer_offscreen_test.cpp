// The viewer's window on SDL's offscreen driver: wheel turns, keys and typed
// text pushed as SDL events do to the display control what the headless
// driver's input does, and the window shows the composed form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/text/imtextcontrol.h"
#include "platform/backend/sdl/sdlbackend.h"
#include "platform/backend/sdl/sdlpresent.h"
#include "platform/testing/driver.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"
#include "platform/ui/caret.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"

namespace viewer_offscreen_test {

namespace {

struct Outcome {
  std::vector<double> zooms;
  std::string memoText;
  std::unique_ptr<TBitmap> picture;
};

// SDL on its offscreen driver becomes the window backend (the session puts
// the one before back).
SdlBackend& InstallOffscreenSdl() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto made = std::make_unique<SdlBackend>();
  SdlBackend& sdl = *made;
  InstallBackend(std::move(made));
  return sdl;
}

Outcome Play(bool sdl) {
  Session session;
  SdlBackend* backend = sdl ? &InstallOffscreenSdl() : nullptr;
  TViewerArgs args;
  args.Files = {TwoColourPicture(sdl ? "offscreen-sdl" : "offscreen-headless")};
  args.Width = 320;
  args.Height = 240;
  TViewerForm form(args);
  form.Print = [](const std::string&) {};
  form.Show();
  session.pump();
  EXPECT_TRUE(form.Open());
  session.pump();
  Driver driver(session);
  Outcome o;
  auto push = [&](const TSdlInput& in) {
    ASSERT_TRUE(backend->PushInput(form, in));
    ASSERT_TRUE(backend->PollInput());
    session.pump();
  };
  auto key = [&](const std::string& name, uint16_t vk) {
    if (!backend) return driver.key(vk);
    push(TSdlInput::Keyboard(TSdlInput::KeyDown, name));
    push(TSdlInput::Keyboard(TSdlInput::KeyUp, name));
  };
  o.zooms.push_back(form.View().GetZoom());
  if (backend)
    push(TSdlInput::WheelAt(100, 80, 2));
  else
    driver.wheel(form.View(), 100, 80, 2);
  o.zooms.push_back(form.View().GetZoom());
  key("=", 0xBB);
  o.zooms.push_back(form.View().GetZoom());
  key("N", 'N');
  key("T", 'T');
  if (backend)
    push(TSdlInput::Keyboard(TSdlInput::Text, "äb"));
  else
    driver.type("äb");
  o.memoText = form.Memo()->TextBuffer;
  o.picture = composedImage(form);
  if (backend) {
    // The memo draws typed text at once, outside painting: the loop's next
    // turn presents it.
    EXPECT_TRUE(backend->PollInput());
    TBitmap shown;
    EXPECT_TRUE(backend->ReadBack(form, shown));
    // The memo's caret blinks in the window: leave its box out.
    const TCaretState c = CaretState();
    EXPECT_EQ(c.Owner, form.Memo()->Handle());
    const TPoint at = form.Memo()->ClientToScreen(c.Pos);
    const TRect caret{at.X - form.Left(), at.Y - form.Top(), at.X - form.Left() + std::max(c.Width, 1),
                      at.Y - form.Top() + c.Height};
    for (const TRect& band : ChangedBands(o.picture.get(), shown)) {
      EXPECT_GE(band.Left, caret.Left);
      EXPECT_LE(band.Right, caret.Right);
      EXPECT_GE(band.Top, caret.Top);
      EXPECT_LE(band.Bottom, caret.Bottom);
    }
  }
  return o;
}

// A w x h PNG of noise (which takes its time to read) as `name` in `folder`.
std::string NoisePng(const std::filesystem::path& folder, const std::string& name, int32_t w, int32_t h) {
  TIMBitmap picture;
  picture.AllocateImage(w, h, im24RGB);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = picture.RowPointer(y);
    for (int32_t i = 0; i < w * 3; ++i) row[i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  }
  TImagingIO io;
  io.ReplaceWorkBitmap(&picture);
  const std::string path = (folder / name).string();
  io.SaveFileByExtension(path);
  io.ReplaceWorkBitmap(nullptr);
  return path;
}

// Space pressed four times in a row in a real window: the first steps to
// the next picture, and the three pressed while it loads (the title says
// so) are not kept to step on past it unseen. The next press steps on as
// ever. Escape while a picture loads quits, the read given up.
TEST(ViewerOffscreen, StepsPressedWhileAPictureLoadsDoNotStepPastIt) {
  Session session;
  SdlBackend& sdl = InstallOffscreenSdl();
  const std::string first = TwoColourPicture("loading");
  const std::filesystem::path folder = std::filesystem::path(first).parent_path();
  TViewerArgs args;
  args.Files = {first, NoisePng(folder, "b.png", 1600, 1200), NoisePng(folder, "c.png", 1600, 1200),
                NoisePng(folder, "d.png", 1600, 1200)};
  args.Width = 320;
  args.Height = 240;
  bool opened = false;
  const std::unique_ptr<TViewerForm> shown = ShowViewer(session, args, opened);
  ASSERT_TRUE(opened);
  TViewerForm& form = *shown;
  // Every read makes the window go on meanwhile, however quick.
  form.QuickReadMs = 0;
  std::string titleWhileLoading;
  TTimer look;
  look.SetInterval(1);
  look.SetOnTimer([&](TObject*) {
    if (titleWhileLoading.empty()) titleWhileLoading = sdl.WindowTitle(form);
  });
  session.clock().Wait(1);
  auto press = [&](const char* key, int times) {
    for (int i = 0; i < times; ++i) {
      ASSERT_TRUE(sdl.PushInput(form, TSdlInput::Keyboard(TSdlInput::KeyDown, key)));
      ASSERT_TRUE(sdl.PushInput(form, TSdlInput::Keyboard(TSdlInput::KeyUp, key)));
    }
    ASSERT_TRUE(sdl.PollInput());
    session.pump();
    ASSERT_TRUE(sdl.PollInput());
    session.pump();
  };
  press("Space", 4);
  EXPECT_EQ(titleWhileLoading, "b.png (2/4) - loading - viewer");
  EXPECT_EQ(form.PictureIndex(), 1u);
  EXPECT_EQ(form.Caption, "b.png (2/4) - 1600 x 1200 - 20 % - viewer");
  EXPECT_EQ(sdl.WindowTitle(form), form.Caption);
  press("Space", 1);
  EXPECT_EQ(form.PictureIndex(), 2u);
  ASSERT_TRUE(sdl.PushInput(form, TSdlInput::Keyboard(TSdlInput::KeyDown, "Escape")));
  form.NextPicture(1);
  EXPECT_FALSE(form.Showing());
  EXPECT_EQ(form.PictureIndex(), 3u);
  EXPECT_FALSE(form.HadErrors());
}

// Escape pressed while a picture loads, with text in the memo: the
// question shows, and stays on screen over the picture that then loads
// until it is answered (the next Escape quits). With a drawing mode on, the
// first Escape leaves the mode, as it does at any time.
TEST(ViewerOffscreen, AQuestionAskedWhileAPictureLoadsStaysOnScreen) {
  for (const bool drawing : {false, true}) {
    SCOPED_TRACE(drawing ? "drawing" : "memo");
    Session session;
    SdlBackend& sdl = InstallOffscreenSdl();
    const std::string first = TwoColourPicture(drawing ? "asked-drawing" : "asked-memo");
    const std::filesystem::path folder = std::filesystem::path(first).parent_path();
    TViewerArgs args;
    args.Files = {first, NoisePng(folder, "b.png", 1600, 1200)};
    args.Width = 320;
    args.Height = 240;
    bool opened = false;
    const std::unique_ptr<TViewerForm> shown = ShowViewer(session, args, opened);
    ASSERT_TRUE(opened);
    TViewerForm& form = *shown;
    form.QuickReadMs = 0;
    Driver driver(session);
    driver.key('T');
    driver.type("note");
    driver.key(VK_ESCAPE);
    ASSERT_FALSE(form.Memo()->Visible());
    if (drawing) driver.key('9');
    ASSERT_TRUE(sdl.PushInput(form, TSdlInput::Keyboard(TSdlInput::KeyDown, "Escape")));
    ASSERT_TRUE(sdl.PushInput(form, TSdlInput::Keyboard(TSdlInput::KeyUp, "Escape")));
    form.NextPicture(1);
    session.pump();
    ASSERT_EQ(form.PictureIndex(), 1u);
    EXPECT_EQ(form.Caption, "b.png (2/2) - 1600 x 1200 - 20 % - viewer");
    ASSERT_TRUE(form.Showing());
    if (drawing) {
      EXPECT_TRUE(form.View().GetVectInteract().empty()) << "the first Escape left the mode";
      EXPECT_FALSE(form.QuitQuestionShown());
      driver.key(VK_ESCAPE);
    }
    EXPECT_TRUE(form.QuitQuestionShown());
    EXPECT_EQ(form.View().Message(),
              "The memo's text is not saved anywhere. Escape again quits without it; any other key goes on.");
    driver.key(VK_ESCAPE);
    EXPECT_FALSE(form.Showing());
  }
}

TEST(ViewerOffscreen, SdlInputActsOnTheViewAsTheDriverDoesAndTheWindowShowsTheForm) {
  const Outcome headless = Play(false);
  const Outcome real = Play(true);
  EXPECT_EQ(real.zooms, headless.zooms);
  ASSERT_EQ(real.zooms.size(), 3u);
  EXPECT_GT(real.zooms[1], real.zooms[0]);
  EXPECT_GT(real.zooms[2], real.zooms[1]);
  EXPECT_EQ(real.memoText, headless.memoText);
  EXPECT_NE(real.memoText.find("äb"), std::string::npos);
  EXPECT_TRUE(ChangedBands(real.picture.get(), *headless.picture).empty());
}

}  // namespace

}  // namespace viewer_offscreen_test
