// The rectangle-copy members: the pure wipes reveal the new picture in
// place and only ever more of it, every member ends on the new picture
// (except the one-pixel stretches of the half and quarter members on even
// sides), the expands squeeze the picture with area averages, the pushes
// move the frame's own content as a copy through a temporary would, and the
// unrolls show the mirrored back of the sheet under the canvas's mirror rule.
#include <gtest/gtest.h>

#include <vector>

#include "tests/imaging/view/transitions/transitiontable_support.h"

namespace transitiontable_rects_test {

namespace {
using fxtest::CopyOf;
using fxtest::Picture;
using fxtest::Play;
using fxtest::SamePixel;
using fxtest::SamePixels;

std::vector<int> RectMembers() {
  std::vector<int> out;
  for (int n = 31; n <= 76; ++n) out.push_back(n);
  for (int n = 146; n <= 153; ++n) out.push_back(n);
  return out;
}

TEST(TransitionTableRects, PureWipesRevealInPlaceAndOnlyGrow) {
  for (const auto& [w, h] : {std::pair{64, 48}, std::pair{37, 50}}) {
    auto from = Picture(w, h, false), to = Picture(w, h, true);
    for (int number : {49, 50, 51, 52, 53, 54, 55, 68, 74}) {
      std::vector<bool> shown(static_cast<size_t>(w * h), false);
      for (int percent = 0; percent <= 100; percent += 3) {
        auto frame = CopyOf(*from);
        Play(number, *frame, *from, *to, percent);
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x) {
            const bool isNew = SamePixel(*frame, *to, x, y);
            ASSERT_TRUE(isNew || SamePixel(*frame, *from, x, y)) << number << " at " << percent << ": " << x << "," << y;
            const size_t i = static_cast<size_t>(y * w + x);
            ASSERT_TRUE(isNew || !shown[i]) << number << " hid " << x << "," << y << " again at " << percent;
            shown[i] = isNew;
          }
      }
    }
  }
}

TEST(TransitionTableRects, EveryMemberEndsOnTheNewPicture) {
  // On odd sides every member ends exactly on the new picture; on even ones
  // the half and quarter members 45, 46, 75 and 76 copy a half or quarter
  // from a source one pixel narrower (or lower) than its destination, so it
  // ends stretched by a pixel.
  for (const auto& [w, h] : {std::pair{63, 47}, std::pair{64, 48}}) {
    const bool even = w % 2 == 0;
    auto from = Picture(w, h, false), to = Picture(w, h, true);
    for (int number : RectMembers()) {
      auto frame = CopyOf(*from);
      Play(number, *frame, *from, *to, 100);
      const bool stretched = even && (number == 45 || number == 46 || number == 75 || number == 76);
      EXPECT_EQ(SamePixels(*frame, *to), !stretched) << number << " on " << w << " x " << h;
    }
  }
}

TEST(TransitionTableRects, ExpandFromLeftSqueezesThePictureWithAreaAverages) {
  // 1 % of 1000 pixels: the whole new picture in a 10-pixel strip, each
  // column the rounded mean of 100 source columns; the rest untouched.
  const int32_t w = 1000, h = 3;
  auto from = Picture(w, h, false), to = Picture(w, h, true);
  auto frame = CopyOf(*from);
  Play(31, *frame, *from, *to, 1);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < 10; ++x)
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int32_t s = 100 * x; s < 100 * x + 100; ++s) sum += to->ScanLine(y)[3 * s + k];
        ASSERT_EQ(frame->ScanLine(y)[3 * x + k], (sum + 50) / 100) << x << "," << y << " byte " << k;
      }
    for (int32_t x = 10; x < w; ++x) ASSERT_TRUE(SamePixel(*frame, *from, x, y)) << x << "," << y;
  }
}

TEST(TransitionTableRects, PushesMoveTheFrameAsACopyThroughATemporary) {
  // The frame already shows a mix (after some earlier ticks); every push
  // and squeeze must read the frame as it was before its copy, whatever
  // the overlap.
  const int32_t w = 50, h = 30;
  auto from = Picture(w, h, false), to = Picture(w, h, true);
  for (int number = 146; number <= 153; ++number)
    for (int percent : {1, 20, 50, 99}) {
      auto frame = CopyOf(*from);
      Play(number, *frame, *from, *to, 10);  // an earlier tick
      const TProgressExtents e = ProgressExtents(Rect(0, 0, w, h), 1, percent);
      const int32_t XP = e.XP, YP = e.YP;
      const TRect A = Rect(0, 0, w, h);
      TRect dest, src, strip, stripSrc;
      switch (number) {
        case 146: dest = Rect(0, 0, w - XP, h), src = Rect(XP, 0, w, h); strip = Rect(w - XP, 0, w, h), stripSrc = Rect(0, 0, XP, h); break;
        case 147: dest = Rect(XP, 0, w, h), src = Rect(0, 0, w - XP, h); strip = Rect(0, 0, XP, h), stripSrc = Rect(w - XP, 0, w, h); break;
        case 148: dest = Rect(0, 0, w, h - YP), src = Rect(0, YP, w, h); strip = Rect(0, h - YP, w, h), stripSrc = Rect(0, 0, w, YP); break;
        case 149: dest = Rect(0, YP, w, h), src = Rect(0, 0, w, h - YP); strip = Rect(0, 0, w, YP), stripSrc = Rect(0, h - YP, w, h); break;
        case 150: dest = Rect(0, 0, w - XP, h), src = A; strip = Rect(w - XP, 0, w, h), stripSrc = Rect(0, 0, XP, h); break;
        case 151: dest = Rect(XP, 0, w, h), src = A; strip = Rect(0, 0, XP, h), stripSrc = Rect(w - XP, 0, w, h); break;
        case 152: dest = Rect(0, 0, w, h - YP), src = A; strip = Rect(0, h - YP, w, h), stripSrc = Rect(0, 0, w, YP); break;
        default: dest = Rect(0, YP, w, h), src = A; strip = Rect(0, 0, w, YP), stripSrc = Rect(0, h - YP, w, h); break;
      }
      TBitmap temporary;
      temporary.Assign(*frame);
      auto expected = CopyOf(*frame);
      expected->Canvas().CopyFromBitmap(dest, temporary, src);
      expected->Canvas().CopyFromBitmap(strip, *to, stripSrc);
      Play(number, *frame, *from, *to, percent);
      EXPECT_TRUE(SamePixels(*frame, *expected)) << number << " at " << percent;
    }
}

TEST(TransitionTableRects, UnrollShowsTheMirroredBackOfTheSheet) {
  // 20 x 2 at 50 %: XP = 10, roll end R = XP + W div 10 = 12. The mirrored
  // strip (12..14 of the new picture) is stretched into the edges (13, 9),
  // which under the canvas's mirror rule cover columns 9..12: two source
  // columns over four, each shown twice. The revealed copy then takes
  // column 9, so the back of the sheet shows new columns 13, 12, 12 in
  // columns 10, 11 and 12: it reaches one column past the roll end.
  const int32_t w = 20, h = 2;
  auto from = Picture(w, h, false), to = Picture(w, h, true);
  auto frame = CopyOf(*from);
  Play(60, *frame, *from, *to, 50);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < 10; ++x) EXPECT_TRUE(SamePixel(*frame, *to, x, y)) << x;
    EXPECT_EQ(frame->GetPixelColor(10, y), to->GetPixelColor(13, y));
    EXPECT_EQ(frame->GetPixelColor(11, y), to->GetPixelColor(12, y));
    EXPECT_EQ(frame->GetPixelColor(12, y), to->GetPixelColor(12, y));
    for (int32_t x = 13; x < w; ++x) EXPECT_TRUE(SamePixel(*frame, *from, x, y)) << x;
  }
  // From the right (61) the same mirrored: E = 10, roll start L = E - W div
  // 10 = 8; strip 6..8 mirrored into columns 7..10; column 10 then new.
  frame = CopyOf(*from);
  Play(61, *frame, *from, *to, 50);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < 7; ++x) EXPECT_TRUE(SamePixel(*frame, *from, x, y)) << x;
    EXPECT_EQ(frame->GetPixelColor(7, y), to->GetPixelColor(7, y));
    EXPECT_EQ(frame->GetPixelColor(8, y), to->GetPixelColor(7, y));
    EXPECT_EQ(frame->GetPixelColor(9, y), to->GetPixelColor(6, y));
    for (int32_t x = 10; x < w; ++x) EXPECT_TRUE(SamePixel(*frame, *to, x, y)) << x;
  }
}

TEST(TransitionTableRects, BuildUpOnAFrameWithoutDivisions) {
  // 40 x 40 has no division of its own (S = 0); the build-ups take one, so
  // the next strip is the whole rest: at 50 % the frame is the new picture
  // on the revealed half and the rest squeezed unchanged (1:1) beside it.
  auto from = Picture(40, 40, false), to = Picture(40, 40, true);
  for (int number = 56; number <= 59; ++number) {
    auto frame = CopyOf(*from);
    Play(number, *frame, *from, *to, 50);
    EXPECT_TRUE(SamePixels(*frame, *to)) << number;
  }
}

}  // namespace

}  // namespace transitiontable_rects_test
