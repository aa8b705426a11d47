// The frame assembler and the scan loop with made-up devices: geometry
// checks before allocation, short and long reads, unknown lengths, the
// three-pass order, the pixel conventions and cancel.
#include "imaging/iocomponent/acquire/scanframes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "imaging/iocomponent/acquire/scanjob.h"
#include "imaging/model/bitmap/imbitmap.h"

namespace scanframes_test {

namespace {

struct FakeFrame {
  TScanFrameParams Params;
  std::vector<uint8_t> Bytes;
};

// Hands out its frames in blocks of `Chunk` bytes.
class FakeSession : public TScanSession {
 public:
  explicit FakeSession(std::vector<FakeFrame> frames, size_t chunk = 7) : frames_(frames.begin(), frames.end()), chunk_(chunk) {}
  bool StartFrame(TScanFrameParams& params, std::string& error) override {
    if (frames_.empty()) {
      error = "no more frames";
      return false;
    }
    current_ = frames_.front();
    frames_.pop_front();
    pos_ = 0;
    params = current_.Params;
    return true;
  }
  int64_t Read(uint8_t* buffer, size_t size, std::string&) override {
    const size_t n = std::min({size, chunk_, current_.Bytes.size() - pos_});
    if (n > 0) std::memcpy(buffer, current_.Bytes.data() + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
  }
  void End() override { ++ends; }
  int ends = 0;

 private:
  std::deque<FakeFrame> frames_;
  FakeFrame current_;
  size_t pos_ = 0;
  size_t chunk_;
};

TScanFrameParams Params(int32_t format, int32_t bpl, int32_t ppl, int32_t lines, int32_t depth, bool last = true) {
  TScanFrameParams p;
  p.Format = format;
  p.BytesPerLine = bpl;
  p.PixelsPerLine = ppl;
  p.Lines = lines;
  p.Depth = depth;
  p.LastFrame = last;
  return p;
}

std::unique_ptr<TIMBitmap> Untouched() { return TIMBitmap::CreateSized(3, 2, im8g); }

TEST(ScanFrames, GeometryThatDisagreesOrExceedsTheBudgetIsRefusedBeforeAllocating) {
  struct Case {
    const char* what;
    TScanFrameParams p;
  };
  const Case cases[] = {
      {"bytes per line too few for the pixels", Params(sffGray, 9, 10, 4, 8)},
      {"1-bit line needs two bytes", Params(sffGray, 1, 10, 4, 1)},
      {"colour line needs three bytes a pixel", Params(sffRGB, 29, 10, 4, 8)},
      {"16-bit colour line", Params(sffRGB, 59, 10, 4, 16)},
      {"depth 4", Params(sffGray, 10, 10, 4, 4)},
      {"no pixels", Params(sffGray, 10, 0, 4, 8)},
      {"no lines", Params(sffGray, 10, 10, 0, 8)},
      {"lines -2", Params(sffGray, 10, 10, -2, 8)},
      {"format 7", Params(7, 10, 10, 4, 8)},
      {"over the budget", Params(sffGray, 100000, 100000, 100000, 8)},
      {"bytes per line past the byte budget", Params(sffGray, INT32_MAX, 10, 1000, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TScanFrameAssembler frames;
    EXPECT_FALSE(frames.BeginFrame(c.p));
    EXPECT_FALSE(frames.Error().empty());
  }
  // Padding after the pixels is allowed.
  TScanFrameAssembler frames;
  EXPECT_TRUE(frames.BeginFrame(Params(sffGray, 16, 10, 4, 8)));
}

TEST(ScanFrames, ShortOrLongDataFailsAndLeavesTheBitmap) {
  struct Case {
    const char* what;
    TScanFrameParams p;
    size_t bytes;
    const char* error;
  };
  const Case cases[] = {
      {"short read", Params(sffGray, 4, 4, 3, 8), 11, "short read"},
      {"one byte too many", Params(sffGray, 4, 4, 3, 8), 13, "more data"},
      {"unknown length, partial last line", Params(sffGray, 4, 4, -1, 8), 10, "incomplete"},
      {"unknown length, nothing", Params(sffGray, 4, 4, -1, 8), 0, "no lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSession session({{c.p, std::vector<uint8_t>(c.bytes, 0x80)}});
    auto bitmap = Untouched();
    std::string error;
    EXPECT_EQ(RunScan(session, {}, *bitmap, error), soFailed);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(bitmap->GetWidth(), 3);
    EXPECT_EQ(bitmap->GetPixelFormat(), im8g);
    EXPECT_EQ(session.ends, 1);
  }
}

TEST(ScanFrames, UnknownLengthGrowsInStepsWithinTheBudget) {
  // 600 lines come in, more than two growth steps.
  const int32_t lines = TScanFrameAssembler::kGrowLines * 2 + 88;
  std::vector<uint8_t> bytes(static_cast<size_t>(lines) * 5);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i / 5);
  FakeSession session({{Params(sffGray, 5, 5, -1, 8), bytes}}, 333);
  TIMBitmap bitmap;
  std::string error;
  ASSERT_EQ(RunScan(session, {}, bitmap, error), soDone) << error;
  EXPECT_EQ(bitmap.GetWidth(), 5);
  EXPECT_EQ(bitmap.GetHeight(), lines);
  EXPECT_EQ(bitmap.RowPointer(lines - 1)[4], static_cast<uint8_t>(lines - 1));

  // The same stream against a budget of 100 lines of 5 pixels stops there.
  FakeSession big({{Params(sffGray, 5, 5, -1, 8), bytes}}, 333);
  TIMBitmap kept;
  EXPECT_EQ(RunScan(big, {}, kept, error, 500), soFailed);
  EXPECT_NE(error.find("budget"), std::string::npos) << error;
  EXPECT_EQ(kept.GetWidth(), 0);
}

TEST(ScanFrames, PixelConventionsOfEachLayout) {
  // Two pixels by one line of each layout.
  uint16_t w16[6] = {0x0102, 0xFFFF, 0x0304, 0x0000, 0x8000, 0x1234};
  std::vector<uint8_t> rgb16(12);
  std::memcpy(rgb16.data(), w16, 12);
  std::vector<uint8_t> gray16(4);
  std::memcpy(gray16.data(), w16, 4);
  struct Case {
    const char* what;
    TScanFrameParams p;
    std::vector<uint8_t> data;
    TIMPixelFormatKind format;
    std::vector<uint8_t> row;
  };
  const Case cases[] = {
      // Device 1 is black: 10 (black, white) becomes im1g 01, padding clear.
      {"line art", Params(sffGray, 1, 2, 1, 1), {0xBF}, im1g, {0x40}},
      {"gray 8", Params(sffGray, 2, 2, 1, 8), {7, 250}, im8g, {7, 250}},
      {"gray 16", Params(sffGray, 4, 2, 1, 16), gray16, im16gray, gray16},
      {"colour 8 turns to blue, green, red", Params(sffRGB, 6, 2, 1, 8), {1, 2, 3, 4, 5, 6}, im24RGB, {3, 2, 1, 6, 5, 4}},
      {"colour 16 stays red, green, blue", Params(sffRGB, 12, 2, 1, 16), rgb16, imRGB48, rgb16},
      // Colour bits: pixel 0 red and blue, pixel 1 green (101 010).
      {"colour 1 bit", Params(sffRGB, 1, 2, 1, 1), {0xA8}, im24RGB, {255, 0, 255, 0, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSession session({{c.p, c.data}}, 1);
    TIMBitmap bitmap;
    std::string error;
    ASSERT_EQ(RunScan(session, {}, bitmap, error), soDone) << error;
    EXPECT_EQ(bitmap.GetPixelFormat(), c.format);
    ASSERT_EQ(bitmap.GetWidth(), 2);
    EXPECT_EQ(std::vector<uint8_t>(bitmap.RowPointer(0), bitmap.RowPointer(0) + c.row.size()), c.row);
  }
}

TEST(ScanFrames, ThreePassFramesInAnyOrderMakeOneColourPicture) {
  // Blue, red, green frames of 2 x 2 pixels at 8 bits; the middle one of
  // unknown length takes the first frame's height.
  const std::vector<FakeFrame> frames = {
      {Params(sffBlue, 2, 2, 2, 8, false), {30, 31, 32, 33}},
      {Params(sffRed, 2, 2, -1, 8, false), {10, 11, 12, 13}},
      {Params(sffGreen, 2, 2, 2, 8, true), {20, 21, 22, 23}},
  };
  FakeSession session(frames, 3);
  TIMBitmap bitmap;
  std::string error;
  std::vector<int32_t> percents;
  ASSERT_EQ(RunScan(session, [&](int32_t p) { return percents.push_back(p), true; }, bitmap, error), soDone) << error;
  ASSERT_EQ(bitmap.GetPixelFormat(), im24RGB);
  ASSERT_EQ(bitmap.GetHeight(), 2);
  const uint8_t* row1 = bitmap.RowPointer(1);
  EXPECT_EQ(std::vector<uint8_t>(row1, row1 + 6), (std::vector<uint8_t>{32, 22, 12, 33, 23, 13}));
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_LE(percents.back(), 100);

  struct Case {
    const char* what;
    std::vector<FakeFrame> frames;
  };
  const Case bad[] = {
      {"a colour twice", {{Params(sffRed, 2, 2, 1, 8, false), {1, 2}}, {Params(sffRed, 2, 2, 1, 8, true), {1, 2}}}},
      {"last frame before all colours",
       {{Params(sffRed, 2, 2, 1, 8, false), {1, 2}}, {Params(sffGreen, 2, 2, 1, 8, true), {1, 2}}}},
      {"a different width", {{Params(sffRed, 2, 2, 1, 8, false), {1, 2}}, {Params(sffGreen, 3, 3, 1, 8), {1, 2, 3}}}},
      {"a different height",
       {{Params(sffRed, 2, 2, 1, 8, false), {1, 2}}, {Params(sffGreen, 2, 2, 2, 8), {1, 2, 3, 4}}}},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.what);
    FakeSession s(c.frames);
    auto kept = Untouched();
    EXPECT_EQ(RunScan(s, {}, *kept, error), soFailed);
    EXPECT_EQ(kept->GetWidth(), 3);
  }
}

TEST(ScanFrames, ProgressAnsweringFalseCancelsAndLeavesTheBitmap) {
  FakeSession session({{Params(sffGray, 4, 4, 8, 8), std::vector<uint8_t>(32, 9)}}, 4);
  auto bitmap = Untouched();
  std::string error;
  int calls = 0;
  EXPECT_EQ(RunScan(session, [&](int32_t) { return ++calls < 3; }, *bitmap, error), soCancelled);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(session.ends, 1);
  EXPECT_EQ(bitmap->GetWidth(), 3);
}

}  // namespace

}  // namespace scanframes_test
