#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/model/colour/impixelconv.h"
#include "imaging/model/imstartup.h"
#include "imaging/model/quant/neurquant.h"
#include "tests/imaging/model/proc_test_support.h"

namespace quant_reduce_test {

namespace {

class QuantReduce : public ::testing::Test {
 protected:
  void SetUp() override {
    StartupImagingModel();
    QuantizerMethod = -1;
    NeuQuantQuality = -1;
  }
};

std::unique_ptr<TIMBitmap> Gradient(int32_t w, int32_t h) {
  auto b = TIMBitmap::CreateSized(w, h, im24RGB);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b->SetPixel24(x, y, TIMRGB{uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x + y) * 127 / (w + h))});
  return b;
}

std::set<int32_t> DistinctColours(TIMBitmap& b) {
  std::set<int32_t> out;
  for (int32_t y = 0; y < b.GetHeight(); ++y)
    for (int32_t x = 0; x < b.GetWidth(); ++x) out.insert(PackRGB(b.GetPixel24(x, y)));
  return out;
}

using proctest::Events;

TEST_F(QuantReduce, ConvertToTwoColours) {
  for (uint8_t dither : {0, 1}) {
    auto b = TIMBitmap::CreateSized(8, 8, im24RGB);
    b->FillWithValue(static_cast<double>(0x808080));
    TImagingProc proc;
    proc.AttachIMBitmap(b.get());
    Events ev;
    ev.Attach(proc);
    proc.ConvertTo(2, dither);
    ASSERT_EQ(b->GetPixelFormat(), im1g);
    // Dither: the gray-128 pattern; threshold at the mean gray: all white.
    EXPECT_EQ(b->RowPointer(0)[0], dither == 0 ? 0b10101010 : 0xFF);
    EXPECT_EQ(ev.finished, 1);
    EXPECT_EQ(ev.progress.back(), 100);
  }
  auto z = TIMBitmap::CreateSized(4, 4, im24RGB);
  TImagingProc proc;
  proc.AttachIMBitmap(z.get());
  proc.ConvertTo(0, 0);
  EXPECT_EQ(z->GetPixelFormat(), im1g);
}

TEST_F(QuantReduce, ConvertToQuantizesOrKeeps) {
  auto b = Gradient(64, 64);
  TImagingProc proc;
  proc.AutoUndo = true;
  proc.AttachIMBitmap(b.get());
  proc.ConvertTo(8, 0);
  EXPECT_EQ(b->GetPixelFormat(), im24RGB);
  EXPECT_LE(DistinctColours(*b).size(), 8u);
  EXPECT_EQ(proc.UndoCaptionAt(proc.UndoEntryCount() - 1), "ConvertTo 8");

  // Above 1024 colours the pixels stay, but the undo step is taken.
  auto g = Gradient(16, 16);
  const auto before = DistinctColours(*g);
  proc.AttachIMBitmap(g.get());
  proc.ConvertTo(2000, 0);
  EXPECT_EQ(DistinctColours(*g), before);
  EXPECT_EQ(proc.UndoCaptionAt(proc.UndoEntryCount() - 1), "ConvertTo 2000");

  // A colour image of at most 16 colours keeps every pixel.
  auto few = TIMBitmap::CreateSized(10, 10, im24RGB);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) few->SetPixel24(x, y, TIMRGB{uint8_t((x + y) % 16 * 9), 7, 40});
  TIMBitmap copy;
  copy.AssignFrom(*few);
  proc.AttachIMBitmap(few.get());
  proc.ConvertTo(16, 0);
  EXPECT_TRUE(SameBitmaps(*few, copy));

  // Other formats are converted to 24 bits first; a gray image gets the
  // ramp: 90 falls in entry 90 x 16 div 256 = 5, which is 80.
  auto gray = TIMBitmap::CreateSized(4, 4, im8g);
  gray->FillWithValue(90);
  proc.AttachIMBitmap(gray.get());
  proc.ConvertTo(16, 0);
  EXPECT_EQ(gray->GetPixelFormat(), im24RGB);
  EXPECT_EQ(gray->GetPixel24(2, 2), (TIMRGB{80, 80, 80}));
}

TEST_F(QuantReduce, ConvertToPalette) {
  auto b = Gradient(8, 8);
  TIMBitmap copy;
  copy.AssignFrom(*b);
  TImagingProc proc;
  proc.AutoUndo = true;
  proc.AttachIMBitmap(b.get());
  Events ev;
  ev.Attach(proc);
  TIMRGB palette[16] = {};
  proc.ConvertToPalette(0, palette, 0);
  EXPECT_TRUE(SameBitmaps(*b, copy));
  EXPECT_EQ(ev.finished, 0);
  EXPECT_EQ(proc.UndoEntryCount(), 0);

  proc.ConvertToPalette(16, palette, 0);
  EXPECT_EQ(proc.UndoCaptionAt(0), "ConvertToPalette");
  std::set<int32_t> entries;
  for (const TIMRGB& c : palette) entries.insert(PackRGB(c));
  for (int32_t colour : DistinctColours(*b)) EXPECT_TRUE(entries.count(colour)) << colour;

  palette[0] = palette[1] = TIMRGB{1, 2, 3};
  proc.ConvertToPalette(2, palette, 0);
  EXPECT_EQ(palette[0], (TIMRGB{0, 0, 0}));
  EXPECT_EQ(palette[1], (TIMRGB{255, 255, 255}));
  EXPECT_EQ(b->GetPixelFormat(), im1g);
}

TEST_F(QuantReduce, QuantizeToColorsReportsProgress) {
  auto b = Gradient(16, 4);
  std::vector<int32_t> seen;
  QuantizeToColors(*b, 4, nullptr, nullptr, [&](TObject*, int32_t per) { seen.push_back(per); });
  EXPECT_EQ(seen, (std::vector<int32_t>{22, 44, 66, 88}));  // trunc(100 / 4.5 x rows)
  EXPECT_LE(DistinctColours(*b).size(), 4u);
  auto g = TIMBitmap::CreateSized(2, 2, im8g);
  QuantizeToColors(*g, 4, nullptr, nullptr, {});  // not 24-bit: nothing
}

TEST_F(QuantReduce, TwoColourDetection) {
  auto b = TIMBitmap::CreateSized(9, 2, im24RGB);
  b->FillWithValue(static_cast<double>(0xFFFFFF));
  b->SetPixel24(3, 0, TIMRGB{0, 0, 0});
  b->SetPixel24(8, 1, TIMRGB{0, 0, 0});
  TIMRGB c0, c1;
  auto mono = TwoColorBitmap(*b, c0, c1);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(c0, (TIMRGB{0, 0, 0}));  // the darker colour
  EXPECT_EQ(c1, (TIMRGB{255, 255, 255}));
  EXPECT_EQ(mono->RowPointer(0)[0], 0b11101111);  // white pixels are 1
  EXPECT_EQ(mono->RowPointer(1)[1] & 0x80, 0);

  auto one = TIMBitmap::CreateSized(3, 3, im8g);
  one->FillWithValue(7);
  EXPECT_EQ(TwoColorBitmap(*one, c0, c1), nullptr);
  auto three = TIMBitmap::CreateSized(3, 1, im8g);
  three->SetPixel8(0, 0, 1);
  three->SetPixel8(1, 0, 2);
  three->SetPixel8(2, 0, 3);
  EXPECT_EQ(TwoColorBitmap(*three, c0, c1), nullptr);
  TIMBitmap empty;
  EXPECT_EQ(TwoColorBitmap(empty, c0, c1), nullptr);
}

TEST_F(QuantReduce, NearestPaletteIndexAndInversion) {
  const TIMRGB pal[3] = {{0, 0, 10}, {0, 0, 30}, {0, 0, 20}};
  EXPECT_EQ(NearestPaletteIndex(pal, 3, 20 << 16), 2);
  EXPECT_EQ(NearestPaletteIndex(pal, 3, 15 << 16), 0);  // equally near 10 and 20: the first
  EXPECT_EQ(NearestPaletteIndex(pal, 0, 0), 0);

  uint8_t bytes[3] = {0, 0xF0, 0xFF};
  InvertBytes(bytes, 3);
  EXPECT_EQ(bytes[1], 0x0F);
  InvertBytes(bytes, -1);
  EXPECT_EQ(bytes[0], 0xFF);

  // Rows of odd length (byte alignment): every byte, the last one too.
  TIMBitmap b;
  b.SetRowAlignment(8);
  ASSERT_TRUE(b.AllocateImage(3, 2, im8g));
  ASSERT_EQ(b.GetRowLength(), 3);
  b.FillWithValue(0x0F);
  InvertBitmapBits(b);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(b.GetPixel8(x, y), 0xF0) << x << "," << y;
}

TEST_F(QuantReduce, SameBitmaps) {
  auto a = Gradient(5, 3);
  TIMBitmap b;
  b.AssignFrom(*a);
  EXPECT_TRUE(SameBitmaps(*a, b));
  a->GetAlphaBitmap();
  EXPECT_FALSE(SameBitmaps(*a, b));
  b.GetAlphaBitmap();
  EXPECT_TRUE(SameBitmaps(*a, b));
  b.SetAlphaAt(1, 1, 9);
  EXPECT_FALSE(SameBitmaps(*a, b));

  // Same size in another format: rows of another length are not equal.
  auto c = TIMBitmap::CreateSized(5, 3, im8g);
  auto d = TIMBitmap::CreateSized(5, 3, imRGB48);
  EXPECT_FALSE(SameBitmaps(*c, *d));
}

}  // namespace

}  // namespace quant_reduce_test
