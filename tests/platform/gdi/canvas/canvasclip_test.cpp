#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/gdiobjects.h"
#include "platform/gdi/canvas/gdiregions.h"
#include "platform/gdi/canvas/graphics.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace canvasclip_test {

namespace {
// A clip of several pieces: a frame with a hole and a separate block.
TPixelRegion Clip() {
  TPixelRegion r = *TPixelRegion::Combine(TPixelRegion::FromRect(Rect(2, 2, 20, 14)), TPixelRegion::FromRect(Rect(6, 5, 15, 10)), RGN_DIFF);
  return *TPixelRegion::Combine(r, TPixelRegion::FromRect(Rect(22, 0, 28, 20)), RGN_OR);
}

std::string Describe(const TBitmap& b, int32_t x, int32_t y) {
  return std::to_string(x) + "," + std::to_string(y) + " of " + std::to_string(b.Width());
}
}  // namespace

// Each primitive drawn through the clip equals the unclipped drawing inside
// the region and leaves every pixel outside it as it was.
TEST(CanvasClip, EveryPrimitiveKeepsToTheRegion) {
  auto previous = SetFontEngine(CreateSyntheticFontEngine());
  TBitmap source;
  source.SetPixelFormat(pf24bit);
  source.SetSize(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) source.SetPixelColor(x, y, RGB(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(40 * y), 99));
  TBitmap indexed;
  indexed.Assign(source);
  indexed.SetPixelFormat(pf8bit);
  const std::vector<std::pair<std::string, std::function<void(TCanvas&)>>> draws = {
      {"FillRect", [](TCanvas& c) { c.Brush.Color = clRed; c.FillRect(Rect(-5, -5, 40, 40)); }},
      {"FillRect hatch",
       [](TCanvas& c) { c.Brush.Color = clBlue; c.Brush.Style = bsDiagCross; c.FillRect(Rect(0, 0, 30, 20)); }},
      {"Rectangle", [](TCanvas& c) { c.Pen.Color = clBlue; c.Brush.Color = clLime; c.Rectangle(1, 1, 27, 17); }},
      {"LineTo xor",
       [](TCanvas& c) { c.Pen.Mode = pmXor; c.Pen.Color = clYellow; c.MoveTo(-3, -2); c.LineTo(40, 25); c.LineTo(0, 19); }},
      {"wide LineTo", [](TCanvas& c) { c.Pen.Width = 3; c.MoveTo(0, 10); c.LineTo(30, 4); }},
      {"Pixels", [](TCanvas& c) { for (int i = 0; i < 30; ++i) c.SetPixels(i, i % 20, clFuchsia); }},
      {"CopyFromBitmap", [&](TCanvas& c) { c.CopyFromBitmap(Rect(0, 0, 30, 20), source, Rect(0, 0, 7, 5)); }},
      {"CopyFromBitmap unscaled", [&](TCanvas& c) { for (int i = 0; i < 6; ++i) c.Draw(5 * i, 3 * i, source); }},
      {"Draw indexed", [&](TCanvas& c) { c.StretchDraw(Rect(29, 19, -1, -1), indexed); }},
      {"CopyRect self", [](TCanvas& c) { c.CopyRect(Rect(1, 1, 29, 19), c, Rect(0, 8, 10, 18)); }},
      {"CopyMode xor", [&](TCanvas& c) { c.CopyMode = cmSrcInvert; c.StretchDraw(Rect(0, 0, 30, 20), source); }},
      {"TextOut", [](TCanvas& c) { c.Font.SetHeight(-8); c.Font.Color = clRed; c.Brush.Color = clAqua;
                                   c.Font.Style = {fsUnderline}; c.TextOut(1, 3, "clipped text"); }},
  };
  const TPixelRegion clip = Clip();
  for (TPixelFormat format : {pf24bit, pf8bit}) {
    for (const auto& [name, draw] : draws) {
      auto plain = WhiteBitmap(30, 20, format);
      auto clipped = WhiteBitmap(30, 20, format);
      // Something other than white under the drawing, to see XOR through.
      for (auto* b : {plain.get(), clipped.get()}) {
        b->Canvas().Brush.Color = clGray;
        b->Canvas().FillRect(Rect(0, 12, 30, 20));
        b->Canvas().Brush.Color = clWhite;
      }
      TBitmap before;
      before.Assign(*clipped);
      draw(plain->Canvas());
      clipped->Canvas().SetClipRegion(&clip);
      draw(clipped->Canvas());
      for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
          const TColor want = clip.Contains(x, y) ? plain->GetPixelColor(x, y) : before.GetPixelColor(x, y);
          ASSERT_EQ(clipped->GetPixelColor(x, y), want) << name << " at " << Describe(*clipped, x, y);
        }
    }
  }
  SetFontEngine(std::move(previous));
}

TEST(CanvasClip, ClipCallsThroughTheHandle) {
  auto b = WhiteBitmap(40, 30);
  TCanvas& c = b->Canvas();
  const HDC dc = c.Handle();
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(CanvasOfHandle(dc), &c);
  TRect box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.Right, 40);
  EXPECT_EQ(box.Bottom, 30);
  EXPECT_EQ(IntersectClipRect(dc, 5, 5, 100, 20), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(dc, 10, 10, 12, 12), COMPLEXREGION);
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.Left, 5);
  EXPECT_EQ(box.Right, 40);  // held to the bitmap
  EXPECT_EQ(box.Bottom, 20);
  EXPECT_EQ(c.ClipRect().Top, 5);
  EXPECT_FALSE(c.PtVisible(10, 10));
  EXPECT_TRUE(c.PtVisible(12, 10));

  // The selected region is copied: changing or freeing it later leaves the
  // clip alone.
  const HRGN r = CreateRectRgn(0, 0, 3, 3);
  EXPECT_EQ(SelectClipRgn(dc, r), SIMPLEREGION);
  EXPECT_EQ(OffsetRgn(r, 10, 10), SIMPLEREGION);
  EXPECT_TRUE(DeleteObject(r));
  EXPECT_TRUE(c.PtVisible(1, 1));
  EXPECT_FALSE(c.PtVisible(11, 11));
  EXPECT_EQ(SelectClipRgn(dc, r), RGN_ERROR);  // freed
  EXPECT_TRUE(c.PtVisible(1, 1));
  EXPECT_EQ(SelectClipRgn(dc, 0), SIMPLEREGION);
  EXPECT_TRUE(c.PtVisible(39, 29));
  EXPECT_EQ(IntersectClipRect(dc, 50, 50, 60, 60), NULLREGION);
  EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
  c.Brush.Color = clRed;
  c.FillRect(Rect(0, 0, 40, 30));
  EXPECT_EQ(b->GetPixelColor(0, 0), clWhite);

  // Handles of a freed canvas fail.
  HDC gone;
  {
    TBitmap t;
    t.SetSize(2, 2);
    gone = t.Canvas().Handle();
  }
  EXPECT_EQ(CanvasOfHandle(gone), nullptr);
  EXPECT_EQ(GetClipBox(gone, &box), RGN_ERROR);
  EXPECT_EQ(IntersectClipRect(gone, 0, 0, 1, 1), RGN_ERROR);
  EXPECT_EQ(SetTextAlign(gone, TA_BASELINE), GDI_ERROR);
  EXPECT_EQ(SetBkMode(gone, OPAQUE), 0);
  EXPECT_EQ(SelectObject(gone, CreateSolidBrush(clRed)), 0u);
  EXPECT_EQ(CanvasOfHandle(r), nullptr);  // a region is no device context
}

TEST(CanvasClip, LockSerialisesThreads) {
  auto b = WhiteBitmap(4, 4);
  TCanvas& c = b->Canvas();
  c.Lock();
  c.Lock();
  EXPECT_EQ(c.LockCount(), 2);
  int order = 0, seen = -1;
  std::thread other([&] {
    c.Lock();
    seen = order;
    c.Unlock();
  });
  order = 1;
  c.Unlock();
  order = 2;
  c.Unlock();
  other.join();
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(c.LockCount(), 0);
  c.Unlock();  // unbalanced: ignored
  EXPECT_EQ(c.LockCount(), 0);
}

// Under a system limit (a window's update region while it paints) every
// clip the canvas is given stays inside the limit; removing the limit frees
// the canvas and drops the clip set under it.
TEST(CanvasClip, ASystemLimitBoundsEveryClip) {
  auto b = WhiteBitmap(40, 30);
  TCanvas& c = b->Canvas();
  const HDC dc = c.Handle();
  const TPixelRegion limit = Clip();
  c.SetSystemClip(&limit);
  EXPECT_EQ(c.ClipRect().Left, 2);
  EXPECT_EQ(c.ClipRect().Top, 0);
  EXPECT_EQ(c.ClipRect().Right, 28);
  EXPECT_EQ(SelectClipRgn(dc, 0), SIMPLEREGION);
  ASSERT_NE(c.ClipRegion(), nullptr);
  EXPECT_TRUE(*c.ClipRegion() == limit) << "no clip of its own: the limit";
  const HRGN wide = CreateRectRgn(0, 0, 40, 4);
  SelectClipRgn(dc, wide);
  DeleteObject(wide);
  EXPECT_EQ(c.ClipRect().Top, 0);
  EXPECT_EQ(c.ClipRect().Bottom, 4);
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 40, 30), COMPLEXREGION);
  EXPECT_EQ(ExcludeClipRect(dc, 0, 0, 40, 3), COMPLEXREGION);
  c.Brush.Color = clRed;
  c.FillRect(Rect(0, 0, 40, 30));
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x)
      ASSERT_EQ(b->GetPixelColor(x, y) == clRed, y == 3 && limit.Contains(x, y)) << Describe(*b, x, y);
  c.SetSystemClip(nullptr);
  EXPECT_EQ(c.ClipRegion(), nullptr);
  EXPECT_EQ(c.ClipRect().Bottom, 30);
  c.FillRect(Rect(0, 0, 40, 30));
  EXPECT_EQ(b->GetPixelColor(0, 29), clRed);
}

}  // namespace canvasclip_test
