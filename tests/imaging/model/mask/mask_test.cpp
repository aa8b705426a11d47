// TIMMask: pixels and box, fills and polygons, moves, merging through the
// mask, the exchange with alpha channels and the drawing for the viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/mask/immask.h"
#include "tests/imaging/model/proc_test_support.h"

namespace mask_test {

namespace {

std::unique_ptr<TIMMask> MakeMask(int w, int h, int bpp) {
  auto m = std::make_unique<TIMMask>();
  m->AllocateMask(w, h, bpp);
  return m;
}

using proctest::MaskPicture;

void ExpectBox(const TIMMask& m, int x1, int y1, int x2, int y2) {
  EXPECT_EQ(m.X1, x1);
  EXPECT_EQ(m.Y1, y1);
  EXPECT_EQ(m.X2, x2);
  EXPECT_EQ(m.Y2, y2);
}

TEST(Mask, NewMaskAndPixels) {
  TIMMask empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Width, 0);
  EXPECT_EQ(empty.GetPixel(0, 0), 0);
  empty.SetPixel(0, 0, 1);  // no memory: ignored
  EXPECT_TRUE(empty.IsEmpty());

  for (int bpp : {1, 8}) {
    auto m = MakeMask(10, 3, bpp);
    EXPECT_EQ(m->RowLength, bpp == 1 ? 4 : 12);
    EXPECT_TRUE(m->IsEmpty());
    EXPECT_EQ(m->GetPixel(4, 1), 0);
    m->SetPixel(4, 1, 0);
    EXPECT_TRUE(m->IsEmpty());
    m->SetPixel(-1, 0, 1);
    m->SetPixel(10, 0, 1);
    m->SetPixel(0, 3, 1);
    EXPECT_TRUE(m->IsEmpty());
    m->SetPixel(4, 1, 200);
    m->SetPixel(7, 2, 1);
    ExpectBox(*m, 4, 1, 7, 2);
    EXPECT_EQ(m->GetPixel(4, 1), bpp == 1 ? 1 : 200);
    EXPECT_TRUE(m->IsPointSelected(7, 2));
    // Rows are stored bottom-up.
    EXPECT_EQ(m->RowPointer(2), m->Bits());
  }
}

TEST(Mask, AllSetRules) {
  for (int bpp : {1, 8}) {
    auto m = MakeMask(5, 5, bpp);
    m->FillWithValue(255);
    EXPECT_TRUE(m->AllSet);
    EXPECT_TRUE(m->IsEmpty());  // the box is not touched
    m->SetPixel(2, 2, 0);
    EXPECT_FALSE(m->AllSet);
    m->FillWithValue(255);
    m->SetPixel(2, 2, bpp == 1 ? 1 : 255);
    EXPECT_TRUE(m->AllSet);
    m->SetPixel(2, 2, 7);
    EXPECT_EQ(m->AllSet, bpp == 1);
    m->FillWithValue(255);
    m->FillSpan(bpp == 1 ? 2 : 254, 0, 1, 0);
    EXPECT_FALSE(m->AllSet);
    m->Clear();
    EXPECT_FALSE(m->AllSet);
    EXPECT_TRUE(m->IsEmpty());
    EXPECT_EQ(m->GetPixel(1, 1), 0);
  }
}

TEST(Mask, RecheckFullAndBounds) {
  auto m = MakeMask(10, 2, 1);
  for (int y = 0; y < 2; ++y) {
    m->RowPointer(y)[0] = 0xFF;
    m->RowPointer(y)[1] = 0xC0;
  }
  m->RecheckFull();
  EXPECT_TRUE(m->AllSet);
  m->RowPointer(1)[1] = 0x80;
  m->RecheckFull();
  EXPECT_FALSE(m->AllSet);
  m->RecalcBounds();
  ExpectBox(*m, 0, 0, 9, 1);

  auto e = MakeMask(6, 4, 8);
  e->RowPointer(3)[2] = 1;
  e->RowPointer(1)[4] = 9;
  e->RecalcBounds();
  ExpectBox(*e, 2, 1, 4, 3);
  e->Clear();
  e->RecalcBounds();
  EXPECT_TRUE(e->IsEmpty());

  TIMMask none;
  none.RecheckFull();
  EXPECT_TRUE(none.AllSet);
}

TEST(Mask, FillSpanClipsAndSkipsRowsOutside) {
  auto m = MakeMask(8, 3, 1);
  EXPECT_EQ(m->FillSpan(1, -3, 2, 1), 3);
  EXPECT_EQ(m->FillSpan(1, 6, 20, 1), 2);
  EXPECT_EQ(m->FillSpan(1, 5, 4, 1), 0);
  // Rows above and below write nothing (not into the first or last row).
  EXPECT_EQ(m->FillSpan(1, 0, 7, -1), 0);
  EXPECT_EQ(m->FillSpan(1, 0, 7, 3), 0);
  EXPECT_EQ(MaskPicture(*m), "........\n###...##\n........\n");
  EXPECT_EQ(m->FillSpan(0, 1, 6, 1), 6);
  EXPECT_EQ(MaskPicture(*m), "........\n#......#\n........\n");

  auto b = MakeMask(8, 1, 8);
  EXPECT_EQ(b->FillSpan(77, 2, 4, 0), 3);
  EXPECT_EQ(b->GetPixel(3, 0), 77);
  EXPECT_LE(b->FillSpan(77, 5, 2, 0), 0);
}

TEST(Mask, RectanglePolygon) {
  auto m = MakeMask(30, 30, 1);
  const TPoint pts[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  m->FillPolygon(1, pts, 4);
  ExpectBox(*m, 10, 10, 19, 19);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      EXPECT_EQ(m->GetPixel(x, y), (x >= 10 && x < 20 && y >= 10 && y < 20) ? 1 : 0) << x << "," << y;
}

// Polygons filled on a fresh mask, with the picture they must give and, where
// given, the box they leave.
struct PolygonCase {
  const char* what;
  int w, h, bpp, value;
  std::vector<TPoint> points;
  const char* picture;
  bool checkBox;
  int x1, y1, x2, y2;
};

TEST(Mask, PolygonPictures) {
  const PolygonCase cases[] = {
      {"triangle", 5, 5, 1, 1, {{0, 0}, {4, 0}, {0, 4}},
       "####.\n"
       "###..\n"
       "##...\n"
       "#....\n"
       ".....\n",
       true, 0, 0, 3, 3},
      // An exact half stays toward the lower end's x: the edge (3, 0)-(0, 2)
      // crosses row 1 at 1.5 and ends the span at x = 2 (exclusive).
      {"half", 5, 3, 8, 255, {{0, 0}, {3, 0}, {0, 2}},
       "###..\n"
       "##...\n"
       ".....\n",
       false, 0, 0, 0, 0},
      // The other slope direction: (0, 0)-(3, 2) at row 1 is 1.5 -> 1.
      {"half, other slope", 5, 3, 8, 255, {{0, 0}, {3, 2}, {4, 2}, {4, 0}},
       "####.\n"
       ".###.\n"
       ".....\n",
       false, 0, 0, 0, 0},
      // Rows above the mask are skipped.
      {"partly above", 10, 6, 1, 1, {{2, -5}, {5, -5}, {5, 3}, {2, 3}},
       "..###.....\n"
       "..###.....\n"
       "..###.....\n"
       "..........\n"
       "..........\n"
       "..........\n",
       true, 2, 0, 4, 2},
      // A self-intersecting outline follows the even-odd rule.
      {"bow tie", 8, 8, 1, 1, {{0, 0}, {8, 8}, {8, 0}, {0, 8}},
       "........\n"
       "#......#\n"
       "##....##\n"
       "###..###\n"
       "########\n"
       "###..###\n"
       "##....##\n"
       "#......#\n",
       false, 0, 0, 0, 0},
  };
  for (const PolygonCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = MakeMask(c.w, c.h, c.bpp);
    m->FillPolygon(c.value, c.points.data(), static_cast<int>(c.points.size()));
    EXPECT_EQ(MaskPicture(*m), c.picture);
    if (c.checkBox) ExpectBox(*m, c.x1, c.y1, c.x2, c.y2);
  }
}

// The scan conversion as the integer stepping defines it, without any
// clipping: edges advanced one row at a time with q = dx div dy and a doubled
// error term, new edges inserted by x and then by slope, spans taken in pairs.
void ReferenceFill(std::vector<std::vector<int>>& grid, const std::vector<TPoint>& pts) {
  struct E {
    long x, ymax, dx, dy, err;
  };
  long ymin = pts[0].Y, ymax = pts[0].Y;
  for (auto& p : pts) {
    ymin = std::min<long>(ymin, p.Y);
    ymax = std::max<long>(ymax, p.Y);
  }
  std::vector<std::vector<E>> buckets(static_cast<size_t>(ymax - ymin + 1));
  for (size_t i = 0; i < pts.size(); ++i) {
    TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
    if (a.Y == b.Y) continue;
    if (a.Y > b.Y) std::swap(a, b);
    buckets[static_cast<size_t>(a.Y - ymin)].push_back(E{a.X, b.Y, b.X - a.X, b.Y - a.Y, 0});
  }
  std::vector<E> active;
  for (long y = ymin; y <= ymax; ++y) {
    std::erase_if(active, [&](const E& e) { return e.ymax == y; });
    for (auto& e : active) {
      if (e.dx == 0) continue;
      long q = e.dx / e.dy;
      e.x += q;
      e.err += 2 * e.dx - 2 * q * e.dy;
      if (e.err > e.dy || e.err < -e.dy) {
        if (e.dx > 0) {
          e.x += 1;
          e.err -= 2 * e.dy;
        } else {
          e.x -= 1;
          e.err += 2 * e.dy;
        }
      }
    }
    for (auto& n : buckets[static_cast<size_t>(y - ymin)]) {
      auto pos = active.begin();
      while (pos != active.end() && (pos->x < n.x || (pos->x == n.x && pos->dx * n.dy < n.dx * pos->dy))) ++pos;
      active.insert(pos, n);
    }
    for (size_t k = 0; k + 1 < active.size(); k += 2)
      for (long x = active[k].x; x <= active[k + 1].x - 1; ++x) grid[static_cast<size_t>(y)][static_cast<size_t>(x)] = 1;
  }
}

TEST(Mask, PolygonMatchesIntegerStepping) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    // Star-shaped around the centre, so the outline never crosses itself.
    const int n = 3 + static_cast<int>(rng() % 7);
    std::vector<TPoint> pts;
    for (int i = 0; i < n; ++i) {
      double a = 2 * 3.14159265358979 * (i + (rng() % 100) / 200.0) / n;
      double r = 3 + static_cast<double>(rng() % 1000) / 1000.0 * 17;
      pts.push_back(TPoint{20 + static_cast<int>(r * std::cos(a)), 20 + static_cast<int>(r * std::sin(a))});
    }
    std::vector<std::vector<int>> grid(41, std::vector<int>(41, 0));
    ReferenceFill(grid, pts);
    auto m = MakeMask(41, 41, 1);
    m->FillPolygon(1, pts.data(), n);
    for (int y = 0; y < 41; ++y)
      for (int x = 0; x < 41; ++x)
        ASSERT_EQ(m->GetPixel(x, y), grid[static_cast<size_t>(y)][static_cast<size_t>(x)])
            << "round " << round << " at " << x << "," << y;
  }
}

TEST(Mask, PolygonRowsOutsideTheMaskAreSkipped) {
  // Wholly above or below: nothing written, and an empty box stays empty.
  auto e = MakeMask(10, 6, 1);
  const TPoint outside[] = {{2, -8}, {5, -8}, {5, -3}, {2, -3}};
  e->FillPolygon(1, outside, 4);
  const TPoint below[] = {{2, 7}, {5, 7}, {5, 9}, {2, 9}};
  e->FillPolygon(1, below, 4);
  EXPECT_EQ(MaskPicture(*e), "..........\n..........\n..........\n"
                                                              "..........\n..........\n..........\n");
  EXPECT_TRUE(e->IsEmpty());

  // Huge coordinates cover the mask without walking through their rows.
  auto big = MakeMask(7, 5, 8);
  const TPoint huge[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000},
                         {-2000000000, 2000000000}};
  big->FillPolygons(255, huge, 4);
  EXPECT_TRUE(big->AllSet);
  ExpectBox(*big, 0, 0, 6, 4);
}

TEST(Mask, PolygonWithoutAreaKeepsTheBox) {
  auto m = MakeMask(10, 10, 1);
  const TPoint line[] = {{1, 1}, {8, 1}};
  m->FillPolygon(1, line, 2);
  EXPECT_TRUE(m->IsEmpty());
  m->SetPixel(3, 3, 1);
  m->FillPolygon(1, line, 2);
  ExpectBox(*m, 3, 3, 3, 3);
  m->FillPolygon(1, nullptr, 0);
  ExpectBox(*m, 3, 3, 3, 3);
}

TEST(Mask, PolygonListWithSeparators) {
  auto m = MakeMask(12, 4, 1);
  const TPoint list[] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}, {kPolygonSeparator, kPolygonSeparator},
                         {6, 1}, {10, 1}, {10, 4}, {6, 4}, {kPolygonSeparator, kPolygonSeparator}};
  m->FillPolygons(1, list, 10);
  EXPECT_EQ(MaskPicture(*m),
            "###.........\n"
            "###...####..\n"
            "......####..\n"
            "......####..\n");
  // The empty part after the trailing separator does not empty the box.
  ExpectBox(*m, 0, 0, 9, 3);
  EXPECT_FALSE(m->AllSet);

  auto full = MakeMask(3, 2, 1);
  const TPoint all[] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
  full->FillPolygons(1, all, 4);
  EXPECT_TRUE(full->AllSet);
  full->FillPolygons(1, all, 0);  // only the recheck
  EXPECT_TRUE(full->AllSet);
}

TEST(Mask, ErasingPolygonKeepsTheBox) {
  auto m = MakeMask(6, 6, 8);
  m->FillWithValue(255);
  m->RecalcBounds();
  const TPoint sq[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  m->FillPolygons(0, sq, 4);
  EXPECT_FALSE(m->AllSet);
  EXPECT_EQ(m->GetPixel(1, 1), 0);
  EXPECT_EQ(m->GetPixel(3, 3), 255);
  ExpectBox(*m, 0, 0, 5, 5);
}

TEST(Mask, MoveContent) {
  for (int bpp : {1, 8}) {
    // Box touching the right border: without clip DX is cut to 0.
    auto m = MakeMask(10, 4, bpp);
    m->FillSpan(bpp == 1 ? 1 : 255, 6, 9, 1);
    m->FillSpan(bpp == 1 ? 1 : 255, 6, 9, 2);
    m->RecalcBounds();
    const std::string before = MaskPicture(*m);
    int dx = 5, dy = 0;
    m->MoveContent(dx, dy, false);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(MaskPicture(*m), before);

    dx = -4;
    dy = 5;
    m->MoveContent(dx, dy, false);
    EXPECT_EQ(dx, -4);
    EXPECT_EQ(dy, 1);
    EXPECT_EQ(MaskPicture(*m),
              "..........\n"
              "..........\n"
              "..####....\n"
              "..####....\n");
    ExpectBox(*m, 2, 2, 5, 3);

    // With clip the part that leaves is lost and the box trimmed.
    dx = 6;
    dy = -1;
    m->MoveContent(dx, dy, true);
    EXPECT_EQ(dx, 6);
    EXPECT_EQ(dy, -1);
    EXPECT_EQ(MaskPicture(*m),
              "..........\n"
              "........##\n"
              "........##\n"
              "..........\n");
    ExpectBox(*m, 8, 1, 9, 2);

    // Moving everything out clears the mask.
    dx = 20;
    dy = 0;
    m->MoveContent(dx, dy, true);
    EXPECT_TRUE(m->IsEmpty());
    EXPECT_EQ(MaskPicture(*m), "..........\n..........\n..........\n..........\n");
  }
  // Pixels outside the box are dropped by a move; the box is found first
  // when it is empty.
  auto m = MakeMask(9, 1, 1);
  m->FillSpan(1, 1, 3, 0);
  int dx = 2, dy = 0;
  m->MoveContent(dx, dy, false);
  EXPECT_EQ(MaskPicture(*m), "...###...\n");
}

TEST(Mask, MoveContentOneBitKeepsBitsExact) {
  auto m = MakeMask(40, 3, 1);
  for (int x = 3; x < 30; x += 3) m->SetPixel(x, 1, 1);
  m->SetPixel(5, 0, 1);
  const std::string before = MaskPicture(*m);
  int dx = 7, dy = 1;
  m->MoveContent(dx, dy, false);
  dx = -7;
  dy = -1;
  m->MoveContent(dx, dy, false);
  EXPECT_EQ(MaskPicture(*m), before);
}

TEST(Mask, ChangeSizeKeepsTopLeft) {
  auto m = MakeMask(10, 6, 1);
  m->SetPixel(1, 1, 1);
  m->SetPixel(8, 1, 1);
  m->SetPixel(8, 5, 1);
  m->ChangeSize(5, 3);
  EXPECT_EQ(m->Width, 5);
  EXPECT_EQ(m->Height, 3);
  EXPECT_EQ(m->RowLength, 4);
  EXPECT_EQ(MaskPicture(*m), ".....\n.#...\n.....\n");
  ExpectBox(*m, 1, 1, 4, 2);

  auto col = MakeMask(10, 4, 8);
  col->SetPixel(7, 0, 5);
  col->SetPixel(7, 3, 5);
  col->ChangeSize(4, 20);
  ExpectBox(*col, 3, 0, 3, 3);
  EXPECT_EQ(col->GetPixel(3, 0), 0);
  col->ChangeSize(12, 20);
  EXPECT_EQ(col->GetPixel(11, 19), 0);
}

std::unique_ptr<TIMBitmap> Bitmap24(int w, int h, uint8_t value) {
  auto b = TIMBitmap::CreateSized(w, h, im24RGB);
  b->FillWithValue(RGB(value, value, value));
  return b;
}

TEST(Mask, MergeThroughEightBitMaskBlends) {
  auto dest = Bitmap24(4, 2, 0);
  auto src = Bitmap24(4, 2, 255);
  auto m = MakeMask(4, 2, 8);
  m->SetPixel(0, 0, 128);
  m->SetPixel(1, 0, 255);
  m->SetPixel(2, 1, 1);
  m->MergeThroughMask(*dest, *src, false, false, false);
  EXPECT_EQ(dest->GetPixel24(0, 0).Red, 127);
  EXPECT_EQ(dest->GetPixel24(1, 0).Green, 254);  // one step short of the source
  EXPECT_EQ(dest->GetPixel24(2, 1).Blue, 0);
  EXPECT_EQ(dest->GetPixel24(3, 0).Blue, 0);

  // Downward blends floor toward minus infinity: 255 + floor(-255 x 128 / 256).
  auto light = Bitmap24(1, 1, 255);
  auto dark = Bitmap24(1, 1, 0);
  auto one = MakeMask(1, 1, 8);
  one->SetPixel(0, 0, 128);
  one->MergeThroughMask(*light, *dark, false, false, false);
  EXPECT_EQ(light->GetPixel24(0, 0).Red, 127);
  one->SetPixel(0, 0, 1);
  auto l2 = Bitmap24(1, 1, 200);
  one->MergeThroughMask(*l2, *dark, false, false, false);
  EXPECT_EQ(l2->GetPixel24(0, 0).Red, 199);
}

TEST(Mask, MergeThroughOneBitMaskAndCroppedImages) {
  // A 6 x 4 image, a selection of the box (2, 1)-(4, 2), the work copy
  // holding just the box.
  auto dest = TIMBitmap::CreateSized(6, 4, im8g);
  dest->FillWithValue(10);
  auto work = TIMBitmap::CreateSized(3, 2, im8g);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) work->SetPixel8(x, y, static_cast<uint8_t>(100 + 10 * y + x));
  auto m = MakeMask(6, 4, 1);
  m->SetPixel(2, 1, 1);
  m->SetPixel(4, 1, 1);
  m->SetPixel(3, 2, 1);
  m->MergeThroughMask(*dest, *work, false, true, false);
  std::string got;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) got += std::to_string(dest->GetPixel8(x, y)) + (x == 5 ? "\n" : " ");
  EXPECT_EQ(got,
            "10 10 10 10 10 10\n"
            "10 10 100 10 102 10\n"
            "10 10 10 111 10 10\n"
            "10 10 10 10 10 10\n");

  // Different formats copy nothing.
  auto other = Bitmap24(6, 4, 0);
  m->MergeThroughMask(*other, *dest, false, false, false);
  EXPECT_EQ(other->GetPixel24(2, 1).Red, 0);

  // A cropped destination too small for the box is not written past its end.
  auto tiny = TIMBitmap::CreateSized(1, 1, im8g);
  tiny->FillWithValue(0);
  m->MergeThroughMask(*tiny, *dest, true, false, false);
  EXPECT_EQ(tiny->GetPixel8(0, 0), 100);

  // 1-bit images go bit by bit.
  auto bd = TIMBitmap::CreateSized(6, 4, im1g);
  bd->FillWithValue(0);
  auto bs = TIMBitmap::CreateSized(6, 4, im1g);
  bs->FillWithValue(1);
  m->MergeThroughMask(*bd, *bs, false, false, false);
  EXPECT_NE(TestBit(bd->RowPointer(1), 2), 0);
  EXPECT_EQ(TestBit(bd->RowPointer(1), 3), 0);
}

TEST(Mask, MergeAlpha) {
  auto dest = Bitmap24(3, 1, 0);
  auto src = Bitmap24(3, 1, 50);
  src->GetAlphaBitmap()->FillWithValue(200);
  auto m8 = MakeMask(3, 1, 8);
  m8->SetPixel(0, 0, 100);
  m8->SetPixel(1, 0, 255);
  m8->SetPixel(2, 0, 1);
  m8->SetPixel(2, 0, 0);  // box keeps column 2, value 0
  m8->MergeThroughMask(*dest, *src, false, false, true);
  ASSERT_TRUE(dest->HasAlphaBitmap());
  EXPECT_EQ(dest->GetAlphaAt(0, 0), 100);
  EXPECT_EQ(dest->GetAlphaAt(1, 0), 200);
  EXPECT_EQ(dest->GetAlphaAt(2, 0), 0);
  EXPECT_FALSE(dest->GetAlphaBitmap()->AllSet);

  auto d1 = Bitmap24(3, 1, 0);
  auto s1 = Bitmap24(3, 1, 50);  // no alpha: 255
  auto m1 = MakeMask(3, 1, 1);
  m1->SetPixel(0, 0, 1);
  m1->SetPixel(2, 0, 1);
  m1->MergeThroughMask(*d1, *s1, false, false, true);
  EXPECT_EQ(d1->GetAlphaAt(0, 0), 255);
  EXPECT_EQ(d1->GetAlphaAt(1, 0), 0);
  EXPECT_EQ(d1->GetAlphaAt(2, 0), 255);
}

TEST(Mask, ExchangeWithAlphaChannel) {
  auto m = MakeMask(9, 2, 1);
  m->SetPixel(8, 1, 1);
  m->AllSet = false;
  TIMBitmap alpha;
  alpha.CopyFromMask(m.get());
  EXPECT_EQ(alpha.GetPixelFormat(), im1g);
  EXPECT_EQ(alpha.GetWidth(), 9);
  EXPECT_NE(TestBit(alpha.RowPointer(1), 8), 0);
  EXPECT_EQ(TestBit(alpha.RowPointer(0), 8), 0);

  TIMMask back;
  alpha.CopyToMask(back);
  EXPECT_EQ(back.BitsPerPixel, 1);
  EXPECT_EQ(back.GetPixel(8, 1), 1);
  ExpectBox(back, 8, 1, 8, 1);

  auto m8 = MakeMask(2, 2, 8);
  m8->FillWithValue(255);
  TIMBitmap a8;
  a8.CopyFromMask(m8.get());
  EXPECT_EQ(a8.GetPixelFormat(), im8g);
  EXPECT_TRUE(a8.AllSet);
  TIMMask b8;
  a8.CopyToMask(b8);
  EXPECT_TRUE(b8.AllSet);
  EXPECT_EQ(b8.GetPixel(1, 1), 255);

  auto rgb = TIMBitmap::CreateSized(1, 1, im24RGB);
  rgb->SetPixel24(0, 0, TIMRGB{100, 0, 200});  // blue 100, red 200
  TIMMask gray;
  rgb->CopyToMask(gray);
  EXPECT_EQ(gray.BitsPerPixel, 8);
  EXPECT_EQ(gray.GetPixel(0, 0), (200 * 21 + 100 * 8) / 100);

  auto a = TIMBitmap::CreateSized(2, 2, im8g);
  a->FillWithValue(3);
  a->CopyFromMask(nullptr);
  EXPECT_EQ(a->GetPixel8(1, 1), 255);
}

std::unique_ptr<TBitmap> Canvas24(int w, int h, TColor c) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  b->Canvas().Brush.Color = c;
  b->Canvas().FillRect(Rect(0, 0, w, h));
  return b;
}

TEST(Mask, MarchingAntsPhases) {
  auto m = MakeMask(8, 8, 1);
  const TPoint sq[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
  m->FillPolygon(1, sq, 4);
  for (int phase : {0, 3, 6}) {
    auto view = Canvas24(8, 8, clWhite);
    m->DrawEdges(view->Canvas(), 0, 0, 8, 8, 0, 0, 8, 8, phase, clRed, clBlue);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool ring = x >= 2 && x <= 5 && y >= 2 && y <= 5 && (x == 2 || x == 5 || y == 2 || y == 5);
        TColor expected = !ring ? clWhite : (((x + y + phase) & 7) < 4 ? clBlue : clRed);
        EXPECT_EQ(view->Canvas().Pixels(x, y), expected) << "phase " << phase << " at " << x << "," << y;
      }
  }
  EXPECT_EQ(m->ScaledWidth, 8);
  EXPECT_EQ(m->ScaledHeight, 8);
}

TEST(Mask, MarchingAntsAtTheViewEdgeAndZoomed) {
  // A selection at the left border: the first cache column is outline.
  auto m = MakeMask(4, 4, 8);
  m->FillSpan(255, 0, 1, 0);
  m->FillSpan(255, 0, 1, 1);
  m->FillSpan(255, 0, 1, 2);
  m->RecalcBounds();
  auto view = Canvas24(8, 8, clBlack);
  // Zoom 2: the 4 x 4 mask shown in 8 x 8 pixels.
  m->DrawEdges(view->Canvas(), 0, 0, 8, 8, 0, 0, 4, 4, 0, clWhite, clWhite);
  std::string got;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) got += view->Canvas().Pixels(x, y) == clWhite ? '#' : '.';
    got += '\n';
  }
  EXPECT_EQ(got,
            "####....\n"
            "#..#....\n"
            "#..#....\n"
            "#..#....\n"
            "#..#....\n"
            "####....\n"
            "........\n"
            "........\n");
}

TEST(Mask, InvertedOverlayAndDimming) {
  auto m = MakeMask(2, 2, 1);
  m->SetPixel(1, 0, 1);
  auto view = Canvas24(4, 4, RGB(10, 20, 30));
  m->DrawInverted(view->Canvas(), 0, 0, 4, 4, 0, 0, 2, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(view->Canvas().Pixels(x, y), (x >= 2 && y < 2) ? RGB(245, 235, 225) : RGB(10, 20, 30));
  auto m8 = MakeMask(2, 2, 8);
  m8->SetPixel(0, 0, 255);
  auto untouched = Canvas24(2, 2, clBlack);
  m8->DrawInverted(untouched->Canvas(), 0, 0, 2, 2, 0, 0, 2, 2);
  EXPECT_EQ(untouched->Canvas().Pixels(0, 0), clBlack);

  auto sel = MakeMask(4, 4, 1);
  sel->FillSpan(1, 0, 1, 0);
  sel->FillSpan(1, 0, 1, 1);
  sel->RecalcBounds();
  auto back = Canvas24(4, 4, clWhite);
  sel->MarkOuterArea(*back, 0, 0, 4, 4, 0, 0, 4, 4);
  std::string got;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) got += back->Canvas().Pixels(x, y) == RGB(97, 97, 97) ? 'g' : '.';
    got += '\n';
  }
  EXPECT_EQ(got,
            "..g.\n"
            "...g\n"
            "g.g.\n"
            ".g.g\n");

  // A view scrolled so that the destination starts left of the bitmap: the
  // source origin moves one column on, the checkerboard follows the cache.
  auto shifted = Canvas24(3, 4, clWhite);
  sel->MarkOuterArea(*shifted, -1, 0, 4, 4, 0, 0, 4, 4);
  got.clear();
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 3; ++x) got += shifted->Canvas().Pixels(x, y) == RGB(97, 97, 97) ? 'g' : '.';
    got += '\n';
  }
  EXPECT_EQ(got,
            "..g\n"
            ".g.\n"
            "g.g\n"
            ".g.\n");
}
}  // namespace

namespace {
// A selection-aware operation on a view with a polygon selection works on a
// copy of the selection's box and changes only the selected pixels; an
// 8-bit selection blends by its value.
TEST(Mask, SelectionAwareOperationChangesOnlySelectedPixels) {
  for (int bpp : {1, 8}) {
    auto image = proctest::Make(20, 10, im24RGB);
    const std::vector<uint8_t> before = proctest::Pixels(*image);
    TIMMask selection;
    selection.AllocateMask(20, 10, bpp);
    const TPoint tri[] = {{2, 1}, {12, 1}, {2, 6}};
    selection.FillPolygons(bpp == 1 ? 1 : 128, tri, 3);
    ASSERT_FALSE(selection.IsEmpty());
    proctest::FakeView view;
    view.im = image.get();
    view.imagingView = true;
    view.selectionActive = true;
    view.mask = &selection;
    TImagingProc proc;
    proc.SetAttachedImaging(&view);
    proc.Sharpen(5, 0);  // neighbourhood 0: every channel times 1.5, clamped
    const std::vector<uint8_t> after = proctest::Pixels(*image);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x)
        for (int c = 0; c < 3; ++c) {
          const size_t i = (static_cast<size_t>(y) * 20 + x) * 3 + c;
          const int d = before[i], s = std::min(255, d * 15 / 10);
          int expected = d;
          if (selection.GetPixel(x, y)) expected = bpp == 1 ? s : d + (((s - d) * 128) >> 8);
          ASSERT_EQ(after[i], expected) << bpp << " bits at " << x << "," << y;
        }
  }
}
}  // namespace

}  // namespace mask_test
