// Filter presets, opaque bounds and cropping, histogram matching, channel
// order, flips, EXIF orientation, the dialog settings record and the
// processing unit's start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/model/filters/imfilters.h"
#include "imaging/model/filters/imsharpen.h"

namespace filters_test {

namespace {

TEST(FilterPresets, TableAfterStartup) {
  ASSERT_EQ(FilterPresets.size(), 9u);
  ASSERT_EQ(FilterPresetNames.Count(), 9);
  const char* names[] = {"None", "Blur", "Edges", "Emboss", "High Pass 1", "High Pass 2", "High Pass 3",
                         "Low Pass 1", "Low Pass 2"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(FilterPresetNames[i], names[i]);
  EXPECT_EQ(FilterPresetNames.IndexOf("Blur"), 1);
  EXPECT_EQ(FilterPresets[1].Divisor, 9);
}

bool SameKernel(const Kernel3x3& a, const Kernel3x3& b) {
  return std::equal(std::begin(a.Coefficients), std::end(a.Coefficients), std::begin(b.Coefficients)) &&
         a.Divisor == b.Divisor;
}

TEST(FilterPresets, LookUpWithAndWithoutTheList) {
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(SameKernel(FilterPreset(i), FilterPresets[static_cast<size_t>(i)])) << i;
  EXPECT_EQ(FilterPresetNames[kFilterPresetBlur], "Blur");
  const Kernel3x3 blur = FilterPreset(kFilterPresetBlur);
  EXPECT_EQ(blur.Divisor, 9);
  EXPECT_TRUE(SameKernel(FilterPreset(99), FilterPreset(0)));
  // Before start-up (or after shutdown) the soft shadow still gets its blur.
  FreeFilterPresets();
  EXPECT_TRUE(SameKernel(FilterPreset(kFilterPresetBlur), blur));
  BuildFilterPresets();
}

TEST(FilterPresets, EachOnAThreeByThreeNeighbourhood) {
  // Centre result of |sum of coefficient x value| div divisor (0 counts as 1).
  const uint8_t v[9] = {40, 44, 52, 38, 50, 61, 47, 55, 49};
  const int expected[9] = {50, 48, 14, 87, 52, 64, 42, 43, 49};
  for (int p = 0; p < 9; ++p) {
    auto b = TIMBitmap::CreateSized(3, 3, im8g);
    for (int i = 0; i < 9; ++i) b->SetPixel8(i % 3, i / 3, v[i]);
    Convolve3x3Gray(*b, FilterPresets[static_cast<size_t>(p)], 1, 1, 2, 2);
    EXPECT_EQ(b->GetPixel8(1, 1), expected[p]) << FilterPresetNames[p];
    EXPECT_EQ(b->GetPixel8(0, 0), 40);  // outside the rectangle
  }
}

std::unique_ptr<TIMBitmap> Numbered(int w, int h, TIMPixelFormatKind f = im24RGB) {
  auto b = TIMBitmap::CreateSized(w, h, f);
  const int bytes = (w * b->GetBitsPerPixel() + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < bytes; ++i) b->RowPointer(y)[i] = static_cast<uint8_t>(y * 37 + i * 11 + 1);
  return b;
}

TEST(OpaqueArea, Bounds) {
  auto b = Numbered(10, 12);
  TRect r;
  OpaqueBounds(*b, r);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Right, 9);
  EXPECT_EQ(r.Bottom, 11);
  b->GetAlphaBitmap()->FillWithValue(0);
  b->SetAlphaAt(5, 7, 1);
  OpaqueBounds(*b, r);
  EXPECT_EQ(r.Left, 5);
  EXPECT_EQ(r.Top, 7);
  EXPECT_EQ(r.Right, 5);
  EXPECT_EQ(r.Bottom, 7);
  b->SetAlphaAt(5, 7, 0);
  OpaqueBounds(*b, r);
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Top, 12);
  EXPECT_EQ(r.Right, -1);
  EXPECT_EQ(r.Bottom, -1);
}

TEST(Crop, ToRectangle) {
  auto image = Numbered(5, 4);
  TComponent owner;
  TImagingProc* proc = TComponent::CreateOwned<TImagingProc>(owner, &owner);
  proc->AttachIMBitmap(image.get());
  int finished = 0;
  proc->OnFinishWork = [&](TObject*) { ++finished; };
  proc->Crop(0, 0, 4, 3);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(proc->UndoEntryCount(), 0);

  const TIMRGB p11 = image->GetPixel24(1, 1), p22 = image->GetPixel24(2, 2);
  image->GetAlphaBitmap()->FillWithValue(200);
  image->SetAlphaAt(2, 2, 9);
  proc->Crop(1, 1, 2, 2);
  ASSERT_EQ(image->GetWidth(), 2);
  ASSERT_EQ(image->GetHeight(), 2);
  EXPECT_EQ(image->GetPixel24(0, 0), p11);
  EXPECT_EQ(image->GetPixel24(1, 1), p22);
  ASSERT_TRUE(image->HasAlphaBitmap());
  EXPECT_EQ(image->GetAlphaBitmap()->GetWidth(), 2);
  EXPECT_EQ(image->GetAlphaAt(1, 1), 9);
  EXPECT_EQ(image->GetAlphaAt(0, 0), 200);
  EXPECT_EQ(finished, 1);
  ASSERT_EQ(proc->UndoEntryCount(), 1);
  EXPECT_EQ(proc->UndoCaptionAt(0), "Crop");

  // Reaching past the image: the rest is black and transparent.
  proc->Crop(1, 0, 2, 0);
  ASSERT_EQ(image->GetWidth(), 2);
  ASSERT_EQ(image->GetHeight(), 1);
  EXPECT_EQ(image->GetPixel24(1, 0), TIMRGB{});
  EXPECT_EQ(image->GetAlphaAt(1, 0), 0);

  // An inverted rectangle leaves nothing.
  proc->Crop(1, 0, 0, 0);
  EXPECT_TRUE(image->IsEmpty());
  EXPECT_FALSE(image->HasAlphaBitmap());
}

TEST(Crop, KeepsThePalette) {
  auto image = TIMBitmap::CreateSized(3, 3, im8p);
  image->SetPaletteEntry(5, TIMRGB{1, 2, 3});
  image->SetPixel8(1, 1, 5);
  TImagingProc proc;
  proc.AttachIMBitmap(image.get());
  proc.CropToRect(Rect(1, 1, 1, 1));
  ASSERT_EQ(image->GetWidth(), 1);
  EXPECT_EQ(image->GetPixel8(0, 0), 5);
  TIMRGB c;
  image->GetPaletteEntry(5, c);
  EXPECT_EQ(c, (TIMRGB{1, 2, 3}));
}

TEST(Crop, ToOpaqueArea) {
  auto image = Numbered(6, 5);
  TComponent owner;
  TImagingProc* proc = TComponent::CreateOwned<TImagingProc>(owner, &owner);
  proc->AttachIMBitmap(image.get());
  proc->CropToOpaqueArea();  // no alpha channel: unchanged
  EXPECT_EQ(image->GetWidth(), 6);
  image->GetAlphaBitmap()->FillWithValue(0);
  image->SetAlphaAt(1, 2, 255);
  image->SetAlphaAt(3, 3, 10);
  const TIMRGB p = image->GetPixel24(3, 3);
  proc->CropToOpaqueArea();
  EXPECT_TRUE(proc->AutoUndo);
  EXPECT_EQ(proc->UndoEntryCount(), 0);
  ASSERT_EQ(image->GetWidth(), 3);
  ASSERT_EQ(image->GetHeight(), 2);
  EXPECT_EQ(image->GetPixel24(2, 1), p);
  image->GetAlphaBitmap()->FillWithValue(0);
  proc->CropToOpaqueArea();
  EXPECT_TRUE(image->IsEmpty());
}

TEST(Histogram, MatchingToItselfKeepsTwoLevels) {
  auto b = TIMBitmap::CreateSized(4, 2, im24RGB);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t v = (x + y) % 2 ? 255 : 0;
      b->SetPixel24(x, y, TIMRGB{v, static_cast<uint8_t>(255 - v), v});
    }
  TIMBitmap copy;
  copy.AssignFrom(*b);
  MatchHistogram(copy, *b);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b->GetPixel24(x, y), copy.GetPixel24(x, y));
}

TEST(Histogram, MatchingTakesTheReferenceLevels) {
  // Reference levels 0 and 200; target 10 and 20: equalised to 127 and 255,
  // whose nearest reference levels are 0 (the first of many at 127.5) and 200.
  auto ref = TIMBitmap::CreateSized(2, 1, im24RGB);
  ref->SetPixel24(0, 0, TIMRGB{0, 0, 0});
  ref->SetPixel24(1, 0, TIMRGB{200, 200, 200});
  auto target = TIMBitmap::CreateSized(2, 1, im24RGB);
  target->SetPixel24(0, 0, TIMRGB{10, 10, 10});
  target->SetPixel24(1, 0, TIMRGB{20, 20, 20});
  MatchHistogram(*ref, *target);
  EXPECT_EQ(target->GetPixel24(0, 0), (TIMRGB{0, 0, 0}));
  EXPECT_EQ(target->GetPixel24(1, 0), (TIMRGB{200, 200, 200}));

  auto deep = TIMBitmap::CreateSized(2, 1, imRGB48);
  deep->SetPixel48(0, 0, 10 * 256, 0, 0);
  deep->SetPixel48(1, 0, 20 * 256 + 77, 0, 0);
  int32_t hist[256] = {};
  hist[0] = 1;
  hist[200] = 1;
  MatchChannelHistogram(*deep, 2, hist, 2);  // channel 2 is red
  uint16_t r, g, bl;
  deep->GetPixel48(1, 0, r, g, bl);
  EXPECT_EQ(r, 200 * 257);
  deep->GetPixel48(0, 0, r, g, bl);
  EXPECT_EQ(r, 0);

  // Other formats and a zero count are left alone.
  auto gray = TIMBitmap::CreateSized(1, 1, im8g);
  gray->SetPixel8(0, 0, 9);
  MatchChannelHistogram(*gray, 0, hist, 2);
  EXPECT_EQ(gray->GetPixel8(0, 0), 9);
  MatchChannelHistogram(*target, 0, hist, 0);
  EXPECT_EQ(target->GetPixel24(1, 0).Blue, 200);
}

TEST(Channels, Reorder) {
  auto b = TIMBitmap::CreateSized(2, 4, im24RGB);
  b->FillWithValue(RGB(30, 20, 10));  // red 30, green 20, blue 10
  std::vector<int> progress;
  auto onProgress = [&](TObject*, int32_t p) { progress.push_back(p); };
  ReorderChannels(*b, "bgr", nullptr, onProgress);
  EXPECT_EQ(b->GetPixel24(1, 3), (TIMRGB{10, 20, 30}));
  EXPECT_EQ(progress, (std::vector<int>{0, 25, 50, 75}));
  ReorderChannels(*b, "RGB", nullptr, {});
  EXPECT_EQ(b->GetPixel24(1, 3), (TIMRGB{30, 20, 10}));
  ReorderChannels(*b, "GGG", nullptr, {});
  EXPECT_EQ(b->GetPixel24(0, 0), (TIMRGB{20, 20, 20}));
  ReorderChannels(*b, "RX", nullptr, {});
  ReorderChannels(*b, "RGX", nullptr, {});
  EXPECT_EQ(b->GetPixel24(0, 0), (TIMRGB{20, 20, 20}));
}

TEST(Flip, MirrorsAndFlipsWithAlpha) {
  auto mono = TIMBitmap::CreateSized(10, 1, im1g);
  mono->FillWithValue(0);
  const bool bits[10] = {1, 1, 0, 1, 0, 0, 0, 0, 0, 1};
  for (int x = 0; x < 10; ++x) SetBitValue(mono->RowPointer(0), x, bits[x]);
  FlipBitmap(*mono, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(TestBit(mono->RowPointer(0), x) != 0, bits[9 - x]) << x;

  auto rgb = Numbered(3, 2);
  const TIMRGB a = rgb->GetPixel24(0, 0), c = rgb->GetPixel24(2, 1);
  rgb->GetAlphaBitmap()->FillWithValue(1);
  rgb->SetAlphaAt(0, 0, 99);
  FlipBitmap(*rgb, 0);
  EXPECT_EQ(rgb->GetPixel24(2, 0), a);
  EXPECT_EQ(rgb->GetAlphaAt(2, 0), 99);
  FlipBitmap(*rgb, 1);
  EXPECT_EQ(rgb->GetPixel24(2, 1), a);
  EXPECT_EQ(rgb->GetPixel24(0, 0), c);
  EXPECT_EQ(rgb->GetAlphaAt(2, 1), 99);

  auto g16 = TIMBitmap::CreateSized(3, 1, im16gray);
  g16->SetPixel16(0, 0, 1000);
  g16->SetPixel16(2, 0, 3);
  FlipBitmap(*g16, 0);
  EXPECT_EQ(g16->GetPixel16(2, 0), 1000);
  EXPECT_EQ(g16->GetPixel16(0, 0), 3);
}

// The stored image of an upright image V as a camera with the given EXIF
// orientation records it (from the meaning of the tag: which side of V the
// stored row 0 and column 0 show).
void StoredPosition(int o, int c, int r, int vw, int vh, int& vx, int& vy) {
  switch (o) {
    case 2: vx = vw - 1 - c; vy = r; break;
    case 3: vx = vw - 1 - c; vy = vh - 1 - r; break;
    case 4: vx = c; vy = vh - 1 - r; break;
    case 5: vx = r; vy = c; break;
    case 6: vx = vw - 1 - r; vy = c; break;
    case 7: vx = vw - 1 - r; vy = vh - 1 - c; break;
    case 8: vx = r; vy = vh - 1 - c; break;
    default: vx = c; vy = r; break;
  }
}

// Bytes of pixel (x, y), or its bit for 1-bit images.
std::vector<uint8_t> PixelBytes(TIMBitmap& b, int x, int y) {
  if (b.GetPixelFormat() == im1g) return {static_cast<uint8_t>(TestBit(b.RowPointer(y), x) ? 1 : 0)};
  const int n = b.GetBitsPerPixel() / 8;
  const uint8_t* p = b.RowPointer(y) + static_cast<ptrdiff_t>(x) * n;
  return std::vector<uint8_t>(p, p + n);
}

TEST(ExifOrientation, EveryValueAndFormatComesOutUpright) {
  const int vw = 3, vh = 2;
  for (int fi = 1; fi < kPixelFormatCount; ++fi) {
    const auto f = static_cast<TIMPixelFormatKind>(fi);
    auto upright = Numbered(vw, vh, f);
    if (f == im8p) upright->SetPaletteEntry(17, TIMRGB{4, 5, 6});
    for (int o = 0; o <= 9; ++o) {
      const bool swap = o >= 5 && o <= 8;
      const int sw = swap ? vh : vw, sh = swap ? vw : vh;
      auto stored = TIMBitmap::CreateSized(sw, sh, f);
      stored->FillWithValue(0);
      auto* alpha = stored->GetAlphaBitmap();
      for (int r = 0; r < sh; ++r)
        for (int c = 0; c < sw; ++c) {
          int vx, vy;
          StoredPosition(o, c, r, vw, vh, vx, vy);
          auto bytes = PixelBytes(*upright, vx, vy);
          if (f == im1g) SetBitValue(stored->RowPointer(r), c, bytes[0] != 0);
          else std::memcpy(stored->RowPointer(r) + c * static_cast<int>(bytes.size()), bytes.data(), bytes.size());
          alpha->SetPixel8(c, r, static_cast<uint8_t>(vy * 10 + vx));
        }
      if (f == im8p) stored->SetPaletteEntry(17, TIMRGB{4, 5, 6});
      // Values outside 2..8 leave the image as it is (stored upright).
      ApplyExifOrientation(*stored, o);
      ASSERT_EQ(stored->GetWidth(), vw) << PixelFormatName(f) << " orientation " << o;
      ASSERT_EQ(stored->GetHeight(), vh);
      ASSERT_EQ(stored->GetPixelFormat(), f);
      ASSERT_TRUE(stored->HasAlphaBitmap());
      for (int y = 0; y < vh; ++y)
        for (int x = 0; x < vw; ++x) {
          EXPECT_EQ(PixelBytes(*stored, x, y), PixelBytes(*upright, x, y))
              << PixelFormatName(f) << " orientation " << o << " at " << x << "," << y;
          EXPECT_EQ(stored->GetAlphaAt(x, y), y * 10 + x) << "orientation " << o;
        }
      if (f == im8p) {
        TIMRGB c;
        stored->GetPaletteEntry(17, c);
        EXPECT_EQ(c, (TIMRGB{4, 5, 6}));
      }
    }
  }
}

TEST(ExifOrientation, QuarterTurnClockwiseOfALandscapePicture) {
  auto b = TIMBitmap::CreateSized(640, 480, im24RGB);
  b->FillWithValue(0);
  b->SetPixel24(0, 0, TIMRGB{1, 2, 3});  // top-left goes to the top-right
  ApplyExifOrientation(*b, 6);
  ASSERT_EQ(b->GetWidth(), 480);
  ASSERT_EQ(b->GetHeight(), 640);
  EXPECT_EQ(b->GetPixel24(479, 0), (TIMRGB{1, 2, 3}));
  ApplyExifOrientation(*b, 1);
  EXPECT_EQ(b->GetWidth(), 480);
  TIMBitmap empty;
  ApplyExifOrientation(empty, 6);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(DialogParams, DefaultsAndCache) {
  TImagingProc proc;
  TIPDialogParams& p = proc.DialogParams();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.PreviewSelector(i), -1);
  EXPECT_EQ(p.Kernel.Coefficients[4], 1);
  EXPECT_EQ(p.Kernel.Divisor, 0);
  EXPECT_EQ(p.Colors[1], (TIMRGB{255, 255, 255}));
  EXPECT_EQ(p.FirstArea[3], 150);
  EXPECT_DOUBLE_EQ(p.Gamma, 1.7);
  EXPECT_EQ(p.Steps[0], 10);
  EXPECT_EQ(p.Counts[1], 4);
  p.PreviewCache.WriteBuffer("abc", 3);
  p.SetPreviewSelector(2, 7);
  EXPECT_EQ(p.PreviewSelector(2), 7);
  EXPECT_EQ(p.PreviewCache.GetSize(), 0);
  p.Gamma = 3;
  p.PreviewCache.WriteBuffer("abc", 3);
  p.Reset();
  EXPECT_DOUBLE_EQ(p.Gamma, 1.7);
  EXPECT_EQ(p.PreviewSelector(2), -1);
  EXPECT_EQ(p.PreviewCache.GetSize(), 0);
}
TEST(SameBitmaps, FormatsAndRowLengthsMustMatch) {
  // The same bytes in formats of the same row layout are different images.
  auto pal = TIMBitmap::CreateSized(3, 2, im8p);
  auto gray = TIMBitmap::CreateSized(3, 2, im8g);
  for (int y = 0; y < 2; ++y) {
    std::memset(pal->RowPointer(y), 5, static_cast<size_t>(pal->GetRowLength()));
    std::memset(gray->RowPointer(y), 5, static_cast<size_t>(gray->GetRowLength()));
  }
  EXPECT_FALSE(SameBitmaps(*pal, *gray));
  TIMBitmap copy;
  copy.AssignFrom(*gray);
  EXPECT_TRUE(SameBitmaps(*gray, copy));
  auto rgb = Numbered(2, 2, im24RGB);
  auto lab2 = TIMBitmap::CreateSized(2, 2, imCIELab);
  for (int y = 0; y < 2; ++y) std::memcpy(lab2->RowPointer(y), rgb->RowPointer(y), 8);
  EXPECT_FALSE(SameBitmaps(*rgb, *lab2));
  // Rows of other lengths are never read past their end.
  auto narrow = TIMBitmap::CreateSized(2, 2, im8g);
  auto wide = TIMBitmap::CreateSized(2, 2, im8g);
  wide->SetRowAlignment(64);
  EXPECT_FALSE(SameBitmaps(*narrow, *wide));
}
TEST(SameBitmaps, RowPaddingAndUnusedBitsDoNotCount) {
  // 3 pixels of 24 bits fill 9 of 12 bytes; 3 pixels of 1 bit use the top
  // three bits of one byte. What lies beyond is not part of the picture.
  for (TIMPixelFormatKind format : {im24RGB, im1g}) {
    auto a = TIMBitmap::CreateSized(3, 2, format);
    auto b = TIMBitmap::CreateSized(3, 2, format);
    const size_t length = static_cast<size_t>(a->GetRowLength());
    for (int y = 0; y < 2; ++y) {
      std::memset(a->RowPointer(y), 0x00, length);
      std::memset(b->RowPointer(y), 0x00, length);
      b->RowPointer(y)[length - 1] = format == im1g ? 0x1F : 0xAB;
    }
    EXPECT_TRUE(SameBitmaps(*a, *b)) << int(format);
    b->RowPointer(1)[0] = format == im1g ? 0x20 : 0x01;  // a pixel of the picture
    EXPECT_FALSE(SameBitmaps(*a, *b)) << int(format);
  }
}
}  // namespace

}  // namespace filters_test
