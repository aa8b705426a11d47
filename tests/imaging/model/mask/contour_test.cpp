// The magic wand: seed fill, mask writing with and without growth, colour
// selection and the traced outline.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/imcontour.h"
#include "imaging/model/mask/immask.h"
#include "tests/imaging/model/proc_test_support.h"

namespace contour_test {

namespace {

// An image from rows of characters: each character a gray level
// ('.' = 0, '#' = 255, digits d = 10 x d).
std::unique_ptr<TIMBitmap> Image(const std::vector<std::string>& rows, TIMPixelFormatKind format = im24RGB) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  auto b = TIMBitmap::CreateSized(w, h, im24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      uint8_t v = c == '.' ? 0 : c == '#' ? 255 : static_cast<uint8_t>(10 * (c - '0'));
      b->SetPixel24(x, y, TIMRGB{v, v, v});
    }
  if (format != im24RGB) b->SetPixelFormat(format);
  return b;
}

using proctest::MaskPicture;

std::unique_ptr<TIMMask> Mask(int w, int h) {
  auto m = std::make_unique<TIMMask>();
  m->AllocateMask(w, h, 1);
  return m;
}

std::string Points(const std::vector<TPoint>& pts) {
  std::string s;
  for (const auto& p : pts) s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
  return s;
}

TEST(MagicWand, IsolatedPixelOutline) {
  auto img = Image({"....", "..#.", "...."});
  EXPECT_EQ(Points(MagicWandOutline(*img, 2, 1, false, 0)),
            "(2,1)(3,1)(3,1)(3,2)(3,2)(2,2)(2,2)(2,1)");
  EXPECT_TRUE(MagicWandOutline(*img, 4, 1, false, 0).empty());
  EXPECT_TRUE(MagicWandOutline(*img, -1, 0, false, 0).empty());
}

TEST(MagicWand, RectangleAndHoleOutlines) {
  auto img = Image({".....", ".###.", ".###.", "....."});
  EXPECT_EQ(Points(MagicWandOutline(*img, 2, 2, false, 0)),
            "(1,1)(4,1)(4,1)(4,3)(4,3)(1,3)(1,3)(1,1)");
  // A ring: the hole is not traced, the outline is the outer square.
  auto ring = Image({"###", "#.#", "###"});
  EXPECT_EQ(Points(MagicWandOutline(*ring, 0, 0, false, 0)),
            "(0,0)(3,0)(3,0)(3,3)(3,3)(0,3)(0,3)(0,0)");
}

TEST(MagicWand, ToleranceAndConnectivity) {
  auto img = Image({"##...", "##...", "..#..", "...33", "...22"});
  auto m = Mask(5, 5);
  MagicWandFill(*img, 0, 0, false, 0, *m, 1);
  // Joined only at a corner: the second white block is not taken.
  EXPECT_EQ(MaskPicture(*m), "##...\n##...\n.....\n.....\n.....\n");

  auto all = Mask(5, 5);
  MagicWandFill(*img, 0, 0, false, 255, *all, 1);
  EXPECT_EQ(MaskPicture(*all), "#####\n#####\n#####\n#####\n#####\n");

  auto colour = Mask(5, 5);
  MagicWandSelectColor(*img, 0, 0, 0, *colour, 1);
  EXPECT_EQ(MaskPicture(*colour), "##...\n##...\n..#..\n.....\n.....\n");

  // 30 and 20 are within 10 of each other, 0 is not.
  auto near = Mask(5, 5);
  MagicWandFill(*img, 4, 3, false, 10, *near, 1);
  EXPECT_EQ(MaskPicture(*near), ".....\n.....\n.....\n...##\n...##\n");
  auto far = Mask(5, 5);
  MagicWandFill(*img, 4, 3, false, 9, *far, 1);
  EXPECT_EQ(MaskPicture(*far), ".....\n.....\n.....\n...##\n.....\n");

  // Outside the image nothing happens.
  auto none = Mask(5, 5);
  MagicWandFill(*img, 5, 0, false, 0, *none, 1);
  MagicWandSelectColor(*img, 0, -1, 0, *none, 1);
  EXPECT_TRUE(none->IsEmpty());
}

TEST(MagicWand, FillKeepsTheRestOfTheMaskAndGrows) {
  auto img = Image({"......", "..##..", "..#...", "......"});
  auto m = Mask(6, 4);
  m->SetPixel(5, 3, 1);
  MagicWandFill(*img, 2, 1, true, 0, *m, 1);
  EXPECT_EQ(MaskPicture(*m),
            ".####.\n"
            ".####.\n"
            ".####.\n"
            ".###.#\n");
  // Clipped to the image at its border.
  auto corner = Image({"#..", "...", "..."});
  auto c = Mask(3, 3);
  MagicWandFill(*corner, 0, 0, true, 0, *c, 1);
  EXPECT_EQ(MaskPicture(*c), "##.\n##.\n...\n");
  // 8-bit masks take the value.
  TIMMask m8;
  m8.AllocateMask(3, 3, 8);
  MagicWandFill(*corner, 0, 0, false, 0, m8, 77);
  EXPECT_EQ(m8.GetPixel(0, 0), 77);
  EXPECT_EQ(m8.GetPixel(1, 0), 0);
}

TEST(MagicWand, DilatedOutlineStaysInTheBoundingBox) {
  auto img = Image({".....", ".##..", ".#...", "....."});
  // Grown within its own 2 x 2 box, the L becomes the full box.
  EXPECT_EQ(Points(MagicWandOutline(*img, 1, 1, true, 0)), "(1,1)(3,1)(3,1)(3,3)(3,3)(1,3)(1,3)(1,1)");
  // Without growth the notch shows.
  auto pts = MagicWandOutline(*img, 1, 1, false, 0);
  auto m = Mask(5, 4);
  m->FillPolygon(1, pts.data(), static_cast<int32_t>(pts.size()));
  EXPECT_EQ(MaskPicture(*m), ".....\n.##..\n.#...\n.....\n");
}

TEST(MagicWand, AnyPixelFormat) {
  auto gray = Image({"..#", "..#", "###"}, im8g);
  auto m = Mask(3, 3);
  MagicWandFill(*gray, 2, 2, false, 0, *m, 1);
  EXPECT_EQ(MaskPicture(*m), "..#\n..#\n###\n");
  auto mono = Image({"..#", "..#", "###"}, im1g);
  auto m1 = Mask(3, 3);
  MagicWandFill(*mono, 0, 0, false, 0, *m1, 1);
  EXPECT_EQ(MaskPicture(*m1), "##.\n##.\n...\n");
}

// Breadth-first reference of the 4-connected region.
std::vector<std::vector<int>> Reference(const std::vector<std::string>& rows, int x, int y) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  std::vector<std::vector<int>> seen(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w), 0));
  const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
  std::deque<std::pair<int, int>> q{{x, y}};
  seen[static_cast<size_t>(y)][static_cast<size_t>(x)] = 1;
  while (!q.empty()) {
    auto [px, py] = q.front();
    q.pop_front();
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      int nx = px + dx[k], ny = py + dy[k];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      if (seen[static_cast<size_t>(ny)][static_cast<size_t>(nx)] || rows[static_cast<size_t>(ny)][static_cast<size_t>(nx)] != c) continue;
      seen[static_cast<size_t>(ny)][static_cast<size_t>(nx)] = 1;
      q.emplace_back(nx, ny);
    }
  }
  return seen;
}

TEST(MagicWand, SeedFillMatchesBreadthFirstSearch) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const int w = 3 + static_cast<int>(rng() % 20), h = 3 + static_cast<int>(rng() % 12);
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (auto& r : rows)
      for (auto& ch : r) ch = (rng() % 100) < 45 ? '#' : '.';
    const int x = static_cast<int>(rng() % static_cast<unsigned>(w)), y = static_cast<int>(rng() % static_cast<unsigned>(h));
    auto img = Image(rows);
    auto m = Mask(w, h);
    MagicWandFill(*img, x, y, false, 0, *m, 1);
    auto ref = Reference(rows, x, y);
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px)
        ASSERT_EQ(m->GetPixel(px, py), ref[static_cast<size_t>(py)][static_cast<size_t>(px)])
            << "round " << round << " at " << px << "," << py;
  }
}

TEST(MagicWand, OutlineOfRowConvexShapesFillsBackToTheShape) {
  std::mt19937 rng(99);
  for (int round = 0; round < 150; ++round) {
    const int w = 24, h = 2 + static_cast<int>(rng() % 12);
    std::vector<std::string> rows(static_cast<size_t>(h + 2), std::string(static_cast<size_t>(w), '.'));
    // One run per row, each overlapping the one above by a column or more.
    int a = 5 + static_cast<int>(rng() % 10), b = a + static_cast<int>(rng() % 8);
    for (int y = 1; y <= h; ++y) {
      for (int x = a; x <= b; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
      int na = std::max(1, a + static_cast<int>(rng() % 7) - 3);
      int nb = std::min(w - 2, b + static_cast<int>(rng() % 7) - 3);
      na = std::min(na, b);
      nb = std::max(nb, a);
      if (nb < na) nb = na;
      a = na;
      b = nb;
    }
    int sx = 0;
    while (rows[1][static_cast<size_t>(sx)] != '#') ++sx;
    auto img = Image(rows);
    auto pts = MagicWandOutline(*img, sx, 1, false, 0);
    auto m = Mask(w, h + 2);
    m->FillPolygon(1, pts.data(), static_cast<int32_t>(pts.size()));
    std::string expected;
    for (const auto& r : rows) expected += r + "\n";
    ASSERT_EQ(MaskPicture(*m), expected) << "round " << round << " outline " << Points(pts);
  }
}

TEST(MagicWand, PointArithmetic) {
  TPoint p = PointAdd(TPoint{1, 2}, TPoint{10, 20});
  EXPECT_EQ(p.X, 11);
  EXPECT_EQ(p.Y, 22);
  p = PointSubtract(TPoint{1, 2}, TPoint{10, 20});
  EXPECT_EQ(p.X, -9);
  EXPECT_EQ(p.Y, -18);
}
}  // namespace

}  // namespace contour_test
