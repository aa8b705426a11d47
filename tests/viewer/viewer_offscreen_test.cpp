// The viewer's window on SDL's offscreen driver: wheel turns, keys and typed
// text pushed as SDL events do to the display control what the headless
// driver's input does, and the window shows the composed form.
#include <gtest/gtest.h>

#include <cstdlib>

#include "imaging/view/text/imtextcontrol.h"
#include "platform/backend/sdl/sdlbackend.h"
#include "platform/backend/sdl/sdlpresent.h"
#include "platform/testing/driver.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"
#include "platform/ui/caret.h"
#include "platform/ui/input.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"

namespace viewer_offscreen_test {

namespace {

struct Outcome {
  std::vector<double> zooms;
  std::string memoText;
  std::unique_ptr<TBitmap> picture;
};

Outcome Play(bool sdl) {
  Session session;
  SdlBackend* backend = nullptr;
  if (sdl) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto made = std::make_unique<SdlBackend>();
    backend = made.get();
    InstallBackend(std::move(made));
  }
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
