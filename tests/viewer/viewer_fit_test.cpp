// The viewer's window keeps the picture fitted without scroll bars: a
// picture of the window's size opens at 100 % and fills it to the edge, and
// stepping between photos of other shapes or changing the window's size
// shows no bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "platform/ui/compose.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"

namespace viewer_fit_test {

namespace {

// The keys that type + (with Shift) and -: they zoom in and out.
constexpr uint16_t kPlusKey = 0xBB, kMinusKey = 0xBD;

// A w x h picture of one colour in the folder of `like` (a picture of the
// test's own folder).
std::string Picture(const std::string& like, int32_t w, int32_t h, const std::string& name) {
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(w, h);
  picture.Canvas().Brush.Color = clGreen;
  picture.Canvas().FillRect(TRect{0, 0, w, h});
  const std::string path = (std::filesystem::path(like).parent_path() / name).string();
  EXPECT_TRUE(SavePicturePng(picture, path));
  return path;
}

struct Viewer {
  Session session;
  std::unique_ptr<TViewerForm> form;

  explicit Viewer(const std::vector<std::string>& files) : form(OpenViewerForm(session, files, 800, 600)) {}
  std::string Bars() {
    TViewerView& v = form->View();
    std::string s;
    if (v.ScrollBar(false).Shown) s += "horizontal ";
    if (v.ScrollBar(true).Shown) s += "vertical ";
    return s.empty() ? "none" : s;
  }
};

TEST(ViewerFit, APictureOfTheWindowsSizeOpensAtFullSizeToTheEdges) {
  const std::string folder = TwoColourPicture("fit");
  // The client area the form gives its view, measured by a first window.
  int32_t w = 0, h = 0;
  {
    Viewer probe({folder});
    w = probe.form->ClientWidth();
    h = probe.form->ClientHeight();
  }
  Viewer f({Picture(folder, w, h, "exact.png")});
  TViewerView& view = f.form->View();
  EXPECT_EQ(view.GetZoom(), 100);
  EXPECT_EQ(view.ClientWidth(), w) << "no frame around the picture";
  EXPECT_EQ(view.ClientHeight(), h);
  EXPECT_EQ(view.ImageOffsetX, 0);
  EXPECT_EQ(view.ImageOffsetY, 0);
  EXPECT_EQ(f.Bars(), "none");
  EXPECT_NE(f.form->Caption.find("100 %"), std::string::npos) << f.form->Caption;
}

TEST(ViewerFit, PhotosOfOtherShapesAndNewWindowSizesShowNoBars) {
  const std::string folder = TwoColourPicture("shapes");
  Viewer f({Picture(folder, 3264, 2448, "a.png"), Picture(folder, 1536, 2048, "b.png")});
  for (int step = 0; step < 4; ++step) {
    f.form->NextPicture(1);
    f.session.pump();
    EXPECT_EQ(f.Bars(), "none") << "step " << step;
  }
  for (const TPoint size : {TPoint{400, 300}, TPoint{1000, 400}, TPoint{800, 600}}) {
    f.form->SetBounds(0, 0, size.X, size.Y);
    f.session.pump();
    EXPECT_EQ(f.Bars(), "none") << size.X << " x " << size.Y;
  }
}

// A picture is laid out at the zoom of its fit as it comes in: no bar comes
// and goes on the way, so the view's client area (and the surface behind
// it) keeps its size, for the first picture, for the next of another shape
// and for a picture that follows one zoomed in with its bars.
TEST(ViewerFit, APictureShownLeavesTheClientAreaItsSize) {
  const std::string folder = TwoColourPicture("steady");
  const std::vector<std::string> files = {Picture(folder, 3264, 2448, "a.png"), Picture(folder, 1536, 2048, "b.png"),
                                          Picture(folder, 200, 100, "c.png")};
  // Keys pressed before each step to the next picture: none, or a zoom in
  // that brings bars to the larger pictures; those bars go on the step,
  // each growing the area back once.
  const std::vector<std::vector<uint16_t>> cases = {{}, {kPlusKey, kPlusKey}};
  for (const std::vector<uint16_t>& keys : cases) {
    SCOPED_TRACE(keys.empty() ? "fitted" : "zoomed in");
    Viewer f(files);
    EXPECT_EQ(f.form->View().ClientSizeChanges(), 0) << "the first picture";
    Driver driver{f.session};
    for (size_t i = 0; i < files.size(); ++i) {
      for (const uint16_t key : keys) driver.key(key);
      const std::string bars = f.Bars();
      const int64_t barsShown = bars == "none" ? 0 : bars == "horizontal vertical " ? 2 : 1;
      if (!keys.empty() && i == 0) {
        EXPECT_EQ(barsShown, 2) << "the zoom brings both bars";
      }
      const int64_t before = f.form->View().ClientSizeChanges();
      f.form->NextPicture(1);
      f.session.pump();
      EXPECT_EQ(f.form->View().ClientSizeChanges() - before, barsShown) << "step " << i;
      EXPECT_EQ(f.Bars(), "none") << "step " << i;
    }
  }
}

// The same for the picture the transition key changes to and from.
TEST(ViewerFit, ATransitionLeavesTheClientAreaItsSize) {
  const std::string folder = TwoColourPicture("steady-transition");
  Session session;
  TViewerArgs args = WindowArgs({Picture(folder, 3264, 2448, "a.png")}, 800, 600);
  args.Second = Picture(folder, 1536, 2048, "b.png");
  bool opened = false;
  std::unique_ptr<TViewerForm> form = ShowViewer(session, args, opened);
  ASSERT_TRUE(opened);
  TViewerView& view = form->View();
  for (int step = 0; step < 2; ++step) {
    const int64_t before = view.ClientSizeChanges();
    form->PlayTransition();
    ASSERT_TRUE(view.TransitionRunning());
    session.clock().Jump(view.TransitionDuration + 1);
    ASSERT_FALSE(view.TransitionRunning());
    EXPECT_EQ(view.ClientSizeChanges() - before, 0) << "step " << step;
    EXPECT_FALSE(view.ScrollBar(false).Shown || view.ScrollBar(true).Shown) << "step " << step;
  }
}

// A picture whose fit is 100 % or more keeps no bars once a zoom that
// brought them is undone: by F, or by zooming back out to the size that
// fits. (A picture one pixel too large for the window with its bars was
// taken as one too large for the window without them.)
TEST(ViewerFit, BarsGoWhenTheZoomReturnsToOneThatFits) {
  const std::string folder = TwoColourPicture("bars");
  int32_t w = 0, h = 0;
  {
    Viewer probe({folder});
    w = probe.form->ClientWidth();
    h = probe.form->ClientHeight();
  }
  ASSERT_TRUE(w % 5 == 0 && h % 5 == 0) << w << " x " << h;
  struct Case {
    const char* name;
    int32_t w, h;
    std::vector<uint16_t> keys;
    double zoom;
  };
  const Case cases[] = {
      {"the window's size: +, F", w, h, {kPlusKey, 'F'}, 100},
      {"the window's size: +, F, F", w, h, {kPlusKey, 'F', 'F'}, 100},
      {"the window's size: +, -", w, h, {kPlusKey, kMinusKey}, 100},
      {"four fifths: +, +, -", w * 4 / 5, h * 4 / 5, {kPlusKey, kPlusKey, kMinusKey}, 125},
      {"four fifths: F, +, F", w * 4 / 5, h * 4 / 5, {'F', kPlusKey, 'F'}, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Viewer f({Picture(folder, c.w, c.h, "picture.png")});
    Driver driver{f.session};
    for (size_t i = 0; i < c.keys.size(); ++i) {
      driver.key(c.keys[i]);
      // The zoom past the fit needs its bars.
      if (i + 1 < c.keys.size() && f.form->View().GetZoom() > c.zoom) {
        EXPECT_NE(f.Bars(), "none");
      }
    }
    EXPECT_DOUBLE_EQ(f.form->View().GetZoom(), c.zoom);
    EXPECT_EQ(f.Bars(), "none");
    int32_t maxX = -1, maxY = -1;
    f.form->View().GetMaxViewXY(maxX, maxY);
    EXPECT_EQ(maxX, 0);
    EXPECT_EQ(maxY, 0);
  }
}

// A picture of one pixel shows, as 2 x 2 ones always did: at 100 % in the
// middle of the window, after F filling its height. Run as the program runs
// a script, headless, for each kind of file.
TEST(ViewerFit, APictureOfOnePixelIsDrawn) {
  const std::filesystem::path folder = std::filesystem::path(TwoColourPicture("one-pixel")).parent_path();
  TIMBitmap one;
  one.AllocateImage(1, 1, im24RGB);
  one.SetPixel24(0, 0, TIMRGB{0, 128, 255});  // blue, green, red: orange
  WriteFileBytes((folder / "steps.txt").string(), "shot open\nkey f\nshot fitted\n");
  for (const char* name : {"one.png", "one.jpg", "one.bmp"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = folder / name;
    {
      TImagingIO io;
      io.ReplaceWorkBitmap(&one);
      io.SaveFileByExtension(file.string());
      ASSERT_EQ(io.AbortFlag.load(), 0);
      io.ReplaceWorkBitmap(nullptr);
    }
    const std::filesystem::path pngs = folder / (std::string(name) + "-pngs");
    int status = 0;
    RunCommand(ViewerProgram() + " '" + file.string() + "' --script '" + (folder / "steps.txt").string() +
                   "' --png-dir '" + pngs.string() + "' >/dev/null 2>&1",
               status);
    ASSERT_EQ(status, 0);
    auto orange = [](const TIMRGB& p) {
      return p.Red >= 245 && p.Green >= 118 && p.Green <= 138 && p.Blue <= 10;  // a JPEG's few levels aside
    };
    for (const char* shot : {"01-open.png", "02-fitted.png"}) {
      SCOPED_TRACE(shot);
      TImagingIO io;
      io.LoadFileByExtension((pngs / shot).string());
      ASSERT_EQ(io.AbortFlag.load(), 0);
      TIMBitmap& b = *io.WorkBitmap();
      const int32_t cx = (b.Width() - 1) / 2, cy = (b.Height() - 1) / 2;
      int64_t lit = 0;
      for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x) lit += orange(b.GetPixelAsRGB(x, y));
      EXPECT_TRUE(orange(b.GetPixelAsRGB(cx, cy)));
      if (std::string(shot) == "01-open.png") {
        EXPECT_EQ(lit, 1) << "one pixel at 100 %";
      } else {
        // Fitted: a square as high as the window, in its middle.
        EXPECT_EQ(lit, int64_t{b.Height()} * b.Height());
        EXPECT_FALSE(orange(b.GetPixelAsRGB(0, cy))) << "the window is wider than high";
      }
    }
  }
}

}  // namespace

}  // namespace viewer_fit_test
