// How the viewer's window looks: a shrunk picture drawn smooth (a zone plate
// fitted at 25 % leaves no phantom rings), unless --sharp asks for pixels;
// a plain dark grey around the picture and the chessboard only behind its
// transparent pixels, unless --chessboard asks for the old look; the keys'
// list fits the window.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/driver.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"
#include "viewer/viewerhelp.h"

namespace viewer_look_test {

namespace fs = std::filesystem;

namespace {

// Writes `picture` as a BMP beside the test's two-colour picture.
std::string SavePicture(TIMBitmap& picture, const std::string& folder, const std::string& name) {
  const fs::path file = fs::path(TwoColourPicture(folder)).parent_path() / name;
  TImagingIO io;
  io.ReplaceWorkBitmap(&picture);
  io.SaveFileByExtension(file.string());
  EXPECT_EQ(io.AbortFlag.load(), 0);
  io.ReplaceWorkBitmap(nullptr);
  return file.string();
}

struct Shown {
  Session session;
  Driver driver{session};
  std::unique_ptr<TViewerForm> form;

  Shown(const std::string& file, int32_t w, int32_t h, const std::function<void(TViewerArgs&)>& tweak = {}) {
    TViewerArgs args;
    args.Files = {file};
    args.Width = w;
    args.Height = h;
    if (tweak) tweak(args);
    bool opened = false;
    form = ShowViewer(session, args, opened);
    EXPECT_TRUE(opened);
  }
  TViewerView& view() { return form->View(); }
  // The window's picture at (x, y) of the picture shown (image pixels).
  TPoint OnScreen(int32_t x, int32_t y) {
    const TRect r = view().GetLayer(0)->ClientRect;
    const TPoint origin = view().ClientToScreen(TPoint{r.Left, r.Top});
    return TPoint{origin.X - form->Left() + x * r.Width() / view().ImageWidth,
                  origin.Y - form->Top() + y * r.Height() / view().ImageHeight};
  }
};

// Standard deviation of the grey levels of a rectangle of a picture.
double GreyDeviation(const TBitmap& picture, const TRect& r) {
  double sum = 0, squares = 0;
  int64_t n = 0;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) {
      const TColor c = picture.GetPixelColor(x, y);
      const double grey = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3.0;
      sum += grey;
      squares += grey * grey;
      ++n;
    }
  const double mean = sum / static_cast<double>(n);
  return std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean));
}

// A 3200 x 2400 zone plate: grey 127.5 + 127.5 cos(pi r^2 / 3200), whose
// rings at distance r repeat every 3200 / r pixels.
void MakeZonePlate(TIMBitmap& plate) {
  plate.AllocateImage(3200, 2400, im24RGB);
  for (int32_t y = 0; y < 2400; ++y) {
    uint8_t* row = plate.RowPointer(y);
    const double dy = y + 0.5 - 1200;
    for (int32_t x = 0; x < 3200; ++x) {
      const double dx = x + 0.5 - 1600;
      const auto v = static_cast<uint8_t>(127.5 + 127.5 * std::cos(M_PI * (dx * dx + dy * dy) / 3200) + 0.5);
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
    }
  }
}

// The zone plate fitted into 800 x 600: rings finer than two screen pixels (r above 800) must blur to a flat
// grey; drawn pixel by pixel they alias into phantom rings (a deviation of
// about 90 in the patch below; feh's smoothing leaves 22).
TEST(ViewerLook, AShrunkPictureIsDrawnSmoothUnlessSharpIsAsked) {
  TIMBitmap plate;
  MakeZonePlate(plate);
  const std::string file = SavePicture(plate, "zone", "zone.bmp");
  struct Case {
    bool sharp;
    double lowest, highest;
  };
  for (const Case c : {Case{false, 0, 5}, Case{true, 60, 128}}) {
    SCOPED_TRACE(c.sharp ? "--sharp" : "smooth");
    Shown v(file, 800, 600, [&](TViewerArgs& a) { a.Sharp = c.sharp; });
    ASSERT_LT(v.view().GetZoom(), 26);
    ASSERT_GT(v.view().GetZoom(), 24);
    EXPECT_EQ(v.view().GetZoomFilter(), rfNone) << "the control's own filter stays as it was";
    // Rings repeating every 2.3 to 3.2 picture pixels: 0.3 to 0.45 cycles
    // of a picture pixel, beyond what 25 % shows.
    const TPoint from = v.OnScreen(2600, 1040), to = v.OnScreen(3000, 1360);
    const double deviation = GreyDeviation(*composedImage(*v.form), TRect{from.X, from.Y, to.X, to.Y});
    EXPECT_GE(deviation, c.lowest);
    EXPECT_LE(deviation, c.highest);
  }
}

// The fitted zone plate's edges are as calm as ImageMagick's Lanczos leaves
// them (a deviation of about 4 along each edge row and column): the last
// row and column are made as the first ones, from pixels inside the
// picture only. (Repeating the last pixel past the end left a striped line
// there, a deviation of 12.)
TEST(ViewerLook, AFittedPicturesLastRowAndColumnAreAsSmoothAsItsFirst) {
  TIMBitmap plate;
  MakeZonePlate(plate);
  Shown v(SavePicture(plate, "edges", "zone.bmp"), 800, 600);
  const TRect r = v.view().GetLayer(0)->ClientRect;
  const TPoint o = v.view().ClientToScreen(TPoint{r.Left, r.Top});
  const int32_t left = o.X - v.form->Left(), top = o.Y - v.form->Top();
  ASSERT_EQ(r.Width(), 800);
  ASSERT_EQ(r.Height(), 600);
  const std::unique_ptr<TBitmap> screen = composedImage(*v.form);
  const double first[] = {GreyDeviation(*screen, TRect{left, top, left + 1, top + 600}),
                          GreyDeviation(*screen, TRect{left, top, left + 800, top + 1})};
  const double last[] = {GreyDeviation(*screen, TRect{left + 799, top, left + 800, top + 600}),
                         GreyDeviation(*screen, TRect{left, top + 599, left + 800, top + 600})};
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "columns" : "rows");
    EXPECT_LE(last[side], 6);
    EXPECT_NEAR(last[side], first[side], 1);
  }
}

// Around a picture smaller than the window: plain grey, or the chessboard
// with --chessboard. Inside: an opaque picture's own pixels; a transparent
// pixel shows two greys of the chessboard, its opaque pixels their colour.
TEST(ViewerLook, PlainGreyAroundThePictureAndTheChessboardOnlyBehindTransparentPixels) {
  TIMBitmap picture;
  picture.AllocateImage(100, 60, im24RGB);
  picture.FillWithValue(static_cast<double>(RGB(0, 160, 0)));
  const std::string opaque = SavePicture(picture, "opaque", "opaque.png");
  // The left half transparent, the right half opaque.
  TIMBitmap* alpha = picture.GetAlphaBitmap();
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 100; ++x) alpha->SetPixel8(x, y, x < 50 ? 0 : 255);
  alpha->AllSet = false;
  const std::string transparent = SavePicture(picture, "transparent", "transparent.png");

  const TColor grey = RGB(46, 46, 46), green = RGB(0, 160, 0);
  struct Case {
    const std::string* file;
    bool chessboard;
  };
  for (const Case c : {Case{&opaque, false}, Case{&transparent, false}, Case{&opaque, true}}) {
    SCOPED_TRACE(*c.file + (c.chessboard ? " --chessboard" : ""));
    Shown v(*c.file, 320, 240, [&](TViewerArgs& a) { a.Chessboard = c.chessboard; });
    ASSERT_EQ(v.view().GetZoom(), 100);
    const auto shot = composedImage(*v.form);
    // Around the picture: the whole of a 32-pixel square, two chessboard
    // squares wide.
    std::set<TColor> around;
    for (int32_t y = 4; y < 36; ++y)
      for (int32_t x = 4; x < 36; ++x) around.insert(shot->GetPixelColor(x, y));
    if (c.chessboard)
      EXPECT_EQ(around.size(), 2u) << "the chessboard's two colours";
    else
      EXPECT_EQ(around, std::set<TColor>{grey});
    const TPoint opaquePart = v.OnScreen(75, 30);
    // The blend of an opaque pixel may lose one step.
    const TColor seen = shot->GetPixelColor(opaquePart.X, opaquePart.Y);
    EXPECT_EQ(GetRValue(seen), 0);
    EXPECT_NEAR(GetGValue(seen), GetGValue(green), 1);
    EXPECT_EQ(GetBValue(seen), 0);
    if (c.file == &transparent) {
      std::set<TColor> behind;
      const TPoint from = v.OnScreen(0, 0), to = v.OnScreen(50, 60);
      for (int32_t y = from.Y; y < to.Y; ++y)
        for (int32_t x = from.X; x < to.X; ++x) behind.insert(shot->GetPixelColor(x, y));
      EXPECT_EQ(behind, (std::set<TColor>{RGB(153, 153, 153), RGB(102, 102, 102)}));
    }
  }
}

// The list F1 shows fits common windows whole, in the largest type that
// fits; a tiny window shows what it can and says it cut the rest.
TEST(ViewerLook, TheKeysListFitsTheWindow) {
  struct Case {
    int32_t w, h;
    bool whole;
  };
  for (const Case c : {Case{800, 600, true}, Case{640, 480, true}, Case{1280, 1024, true}, Case{200, 150, false}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(c.w, c.h);
    EXPECT_EQ(DrawKeyHelp(b.Canvas(), TRect{0, 0, c.w, c.h}, ViewerKeyLines()), c.whole);
  }
}

}  // namespace

}  // namespace viewer_look_test
