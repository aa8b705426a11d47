// Every table member at the ends and the middle of the transition on frames
// that stress its arithmetic: no divisions (40 x 40 has S = 0), a pitch of 0
// (3 x 200: XP is 0 for the first third), a single pixel, and the engine's
// usual landscape frame. Each must finish (no endless blinds loop, no
// division by zero) and keep the frame's size; the sanitizer build runs the
// same sweep for writes outside the frame.
#include <gtest/gtest.h>

#include "imaging/view/transitions/imtransitionregions.h"
#include "tests/imaging/view/transitions/transitiontable_support.h"

namespace transitiontable_sweep_test {

namespace {
using fxtest::CopyOf;
using fxtest::Picture;

TEST(TransitionTableSweep, EveryMemberOnAwkwardFrames) {
  const TEffectRandom random = fxtest::SeededRandom(31);
  for (const auto& [w, h] : {std::pair{64, 48}, std::pair{40, 40}, std::pair{3, 200}, std::pair{1, 1}}) {
    auto from = Picture(w, h, false), to = Picture(w, h, true);
    for (int number = 31; number <= 163; ++number)
      for (int32_t percent : {0, 1, 50, 99, 100}) {
        auto frame = CopyOf(*from);
        fxtest::Play(number, *frame, *from, *to, percent, random);
        ASSERT_EQ(frame->Width(), w);
        ASSERT_EQ(frame->Height(), h);
        ASSERT_EQ(frame->Canvas().ClipRegion(), nullptr) << number;
      }
  }
}

TEST(TransitionTableSweep, OutOfContractArguments) {
  // Progress outside 0..100, scales of 0 and 50, an empty area and one not
  // at the origin, and no random source: nothing breaks, and an empty area
  // draws nothing.
  auto from = Picture(30, 20, false), to = Picture(30, 20, true);
  for (int number = 31; number <= 163; ++number) {
    const TEffectProc proc = EffectTable[static_cast<size_t>(number - 1)].Proc;
    auto frame = CopyOf(*from);
    for (int32_t percent : {-7, 101, 1000}) proc(frame->Canvas(), *from, *to, Rect(0, 0, 30, 20), 1, percent, {});
    for (int32_t scale : {0, 50}) proc(frame->Canvas(), *from, *to, Rect(0, 0, 30, 20), scale, 50, {});
    proc(frame->Canvas(), *from, *to, Rect(5, 5, 40, 90), 1, 50, {});
    auto untouched = CopyOf(*from);
    proc(untouched->Canvas(), *from, *to, Rect(0, 0, 0, 20), 1, 50, {});
    proc(untouched->Canvas(), *from, *to, Rect(0, 0, INT32_MAX, INT32_MAX), 1, 50, {});
    proc(untouched->Canvas(), *from, *to, Rect(INT32_MIN, 0, INT32_MAX, 20), 1, 50, {});
    EXPECT_TRUE(fxtest::SamePixels(*untouched, *from)) << number;
  }
}

}  // namespace

namespace {
TEST(TransitionTableSweep, BuildersWithExtremeArguments) {
  // Distances at the ends of the integer range and frames too large or
  // empty: no overflow (the sanitizer build checks), nothing for the frames.
  const TEffectRandom random = fxtest::SeededRandom(5);
  for (int32_t d : {INT32_MIN, -1, INT32_MAX})
    for (int kind = 0; kind <= 5; ++kind) {
      EXPECT_LE(BarsRegion(d, d, 30, 20, d, kind, kind).Box().Right, int32_t{1} << 27);
      EXPECT_LE(ShredRegion(d, d, 30, 20, kind, kind, random).Box().Right, int32_t{1} << 27);
      EXPECT_LE(SpeckleRegion(d, d, 30, 20, kind, kind, random).Box().Right, int32_t{1} << 27);
    }
  for (int32_t side : {0, -5, INT32_MAX}) {
    EXPECT_TRUE(BarsRegion(5, 5, side, 20, 0, 1, 1).Empty());
    EXPECT_TRUE(ShredRegion(5, 5, 20, side, 1, 1, random).Empty());
    EXPECT_TRUE(SpeckleRegion(5, 5, side, side, 1, 1, random).Empty());
  }
  EXPECT_TRUE(FanRegion(0, 0, INT32_MAX, 0, 1, 8).Box().Right <= int32_t{1} << 27);
  TPoint far[1] = {{INT32_MAX, INT32_MIN}};
  TurnPoints(far, 0, INT32_MIN, INT32_MAX, 1);
}
}  // namespace

}  // namespace transitiontable_sweep_test
