// The transition key (E) on every effect of the table: when an effect ends
// the window shows the new picture exactly as if it had been opened
// directly, and the title names it only then.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "imaging/view/transitions/imtransitiontable.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/compose.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"

namespace viewer_transition_test {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 320, kHeight = 240;

// A picture whose every column and row differs from its neighbours: a
// frame shifted or stretched by one pixel, or a piece of another picture
// left over it, changes it.
std::string Pattern(const fs::path& path, int32_t w, int32_t h, int32_t seed) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetPixelColor(x, y, RGB(static_cast<uint8_t>((x * 7 + seed) & 255), static_cast<uint8_t>((y * 13 + x * 3) & 255),
                                static_cast<uint8_t>((seed * 50 + (x ^ y) * 5) & 255)));
  EXPECT_TRUE(SavePicturePng(b, path.string()));
  return path.string();
}

// What the window shows now.
std::unique_ptr<TBitmap> Shown(Session& session, TViewerForm& form) {
  session.pump();
  auto picture = std::make_unique<TBitmap>();
  ComposeWindowImage(form, *picture);
  return picture;
}

// The pixels where two pictures of the window differ (all of them for
// pictures of different sizes).
int64_t Differing(const std::unique_ptr<TBitmap>& shown, const std::unique_ptr<TBitmap>& expected) {
  const TBitmap &a = *shown, &b = *expected;
  if (a.Width() != b.Width() || a.Height() != b.Height()) return int64_t{kWidth} * kHeight;
  int64_t n = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x) n += a.GetPixelColor(x, y) != b.GetPixelColor(x, y);
  return n;
}

struct Directly {
  std::unique_ptr<TBitmap> picture;
  std::string caption;
};

// The window of a viewer that opened File directly.
Directly OpenedDirectly(Session& session, const std::string& file) {
  std::unique_ptr<TViewerForm> form = OpenViewerForm(session, {file}, kWidth, kHeight);
  Directly d{Shown(session, *form), form->Caption};
  form.reset();
  session.pump();
  return d;
}

}  // namespace

TEST(ViewerTransition, EveryEffectEndsOnTheNewPictureAsOpenedDirectlyAndTitlesItThen) {
  Session session;
  const fs::path folder = fs::path(TwoColourPicture("transition")).parent_path();
  // One larger than the window (shrunk, drawn smooth), one smaller
  // (centred at 100 % on the grey).
  const std::string first = Pattern(folder / "first.png", 400, 300, 1);
  const std::string second = Pattern(folder / "second.png", 250, 170, 2);
  const Directly directFirst = OpenedDirectly(session, first);
  const Directly directSecond = OpenedDirectly(session, second);
  ASSERT_NE(directFirst.caption, directSecond.caption);

  TViewerArgs args;
  args.Files = {first};
  args.Second = second;
  args.Width = kWidth;
  args.Height = kHeight;
  bool opened = false;
  std::unique_ptr<TViewerForm> form = ShowViewer(session, args, opened);
  ASSERT_TRUE(opened);
  ASSERT_EQ(Differing(Shown(session, *form), directFirst.picture), 0);
  TImagingView& view = form->View();
  for (int32_t effect = 1; effect <= kEffectCount; ++effect) {
    SCOPED_TRACE("effect " + std::to_string(effect) + " " + std::string(EffectTable[static_cast<size_t>(effect - 1)].Name));
    while (form->Effect() != effect) form->NextEffect();
    const bool toSecond = form->ShownFile() == first;
    const Directly& before = toSecond ? directFirst : directSecond;
    const Directly& after = toSecond ? directSecond : directFirst;
    form->PlayTransition();
    ASSERT_TRUE(view.TransitionRunning());
    // Frames at 0, 30 %, 60 % and 98.5 %: the last frame before the end
    // falls short of the whole step, as it does on a real clock.
    for (uint32_t ms : {1u, 300u, 300u, 385u}) {
      session.clock().Jump(ms);
      EXPECT_TRUE(view.TransitionRunning());
      EXPECT_EQ(form->Caption, before.caption) << "the title follows what is shown";
    }
    session.clock().Jump(view.TransitionDuration);
    ASSERT_FALSE(view.TransitionRunning());
    EXPECT_EQ(Differing(Shown(session, *form), after.picture), 0);
    EXPECT_EQ(form->Caption, after.caption);
  }
}

}  // namespace viewer_transition_test
