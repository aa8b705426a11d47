#include "imaging/model/bitmap/imbitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/model/core/imutils.h"

namespace imbitmap_test {

namespace {
// Every byte of every row gets a value from its position, so that any
// misplaced row or byte shows.
void FillPattern(TIMBitmap& b, int seed = 0) {
  for (int32_t y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.RowPointer(y);
    for (int32_t i = 0; i < b.RowLength(); ++i) row[i] = static_cast<uint8_t>(seed + y * 31 + i * 7);
  }
}

std::vector<uint8_t> Row(TIMBitmap& b, int32_t y, int32_t bytes = -1) {
  const uint8_t* p = b.RowPointer(y);
  return std::vector<uint8_t>(p, p + (bytes < 0 ? b.RowLength() : bytes));
}

// Bytes of the pixels of a row (padding left out).
int32_t PixelBytes(TIMBitmap& b) {
  return static_cast<int32_t>((static_cast<int64_t>(b.Width()) * PixelFormatBits[b.CurrentPixelFormat()] + 7) / 8);
}

std::unique_ptr<TIMBitmap> InMemory(int32_t w, int32_t h, TIMPixelFormatKind f) {
  auto b = std::make_unique<TIMBitmap>();
  b->FileStorageThreshold = int64_t{1} << 40;
  b->SetLocation(imInMemory);
  EXPECT_TRUE(b->AllocateImage(w, h, f));
  EXPECT_EQ(b->Location(), imInMemory);
  return b;
}

std::unique_ptr<TIMBitmap> InTempFile(int32_t w, int32_t h, TIMPixelFormatKind f) {
  auto b = std::make_unique<TIMBitmap>();
  b->FileStorageThreshold = 0;
  EXPECT_TRUE(b->AllocateImage(w, h, f));
  EXPECT_EQ(b->Location(), imTempFile);
  return b;
}
}  // namespace

TEST(BitmapStorage, NewBitmapIsEmptyInATemporaryFile) {
  TIMBitmap b;
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Location(), imTempFile);
  EXPECT_EQ(b.CurrentPixelFormat(), imNoFormat);
  EXPECT_EQ(b.MonoReductionMethod, 1);
  EXPECT_EQ(b.QuantizeColors, 256);
  EXPECT_EQ(b.PaletteUsed(), 256);
  EXPECT_EQ(b.AllocatorKind, 2);
  EXPECT_EQ(b.RowAlignment(), 32);
  EXPECT_EQ(b.Access, 3);
  // Without GlobalStorageThreshold the threshold comes from the memory size.
  EXPECT_EQ(b.FileStorageThreshold, Trunc(static_cast<long double>(TotalPhysicalMemory()) / 1.3L));
}

TEST(BitmapStorage, BitmapsMadeBeforeStartUpKeepEverythingInFiles) {
  int64_t saved = GlobalStorageThreshold;
  GlobalStorageThreshold = 0;  // the value before the helpers unit has started
  TIMBitmap b;
  GlobalStorageThreshold = saved;
  EXPECT_EQ(b.FileStorageThreshold, 0);
  ASSERT_TRUE(b.AllocateImage(2, 2, im8g));
  EXPECT_EQ(b.Location(), imTempFile);
  GlobalStorageThreshold = 12345;
  TIMBitmap c;
  GlobalStorageThreshold = saved;
  EXPECT_EQ(c.FileStorageThreshold, 12345);
}

TEST(BitmapStorage, ThresholdDecidesTheLocation) {
  // 10 x 10 x 4 bytes = 400 bytes of pixel data.
  struct Case {
    TIMStorageLocation asked;
    int64_t threshold;
    TIMStorageLocation expected;
  } cases[] = {
      {imInMemory, 399, imTempFile},  {imTempFile, 401, imInMemory}, {imInMemory, 400, imInMemory},
      {imTempFile, 400, imTempFile},
  };
  for (const Case& c : cases) {
    TIMBitmap b;
    b.FileStorageThreshold = c.threshold;
    b.SetLocation(c.asked);
    ASSERT_TRUE(b.AllocateImage(10, 10, im32RGBX));
    EXPECT_EQ(b.Location(), c.expected) << c.threshold;
    EXPECT_EQ(b.RowLength(), 40);
  }
}

TEST(BitmapStorage, AllocationFailsCleanly) {
  TIMBitmap b;
  EXPECT_FALSE(b.AllocateImage(0, 5, im8g));
  EXPECT_FALSE(b.AllocateImage(5, -1, im8g));
  EXPECT_FALSE(b.AllocateImage(5, 5, imNoFormat));
  EXPECT_FALSE(b.AllocateImage(5, 5, static_cast<TIMPixelFormatKind>(11)));
  // A row of 2^31 bits or more is refused instead of wrapping its size.
  EXPECT_FALSE(b.AllocateImage(1 << 26, 1, im32RGBX));
  EXPECT_FALSE(b.AllocateImage(0x7FFFFFFF, 1, imRGB48));
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.RowLength(), 0);
  // The largest row that fits is allowed.
  EXPECT_TRUE(b.AllocateImage((1 << 26) - 1, 1, im32RGBX));
  EXPECT_EQ(b.RowLength(), ((1 << 26) - 1) * 4);
}

TEST(BitmapStorage, SameSizeAndFormatKeepsPixelsUntilAReallocationIsPending) {
  auto b = InMemory(4, 4, im8g);
  b->RowPointer(0)[0] = 77;
  b->GetAlphaBitmap()->SetPixel8(0, 0, 5);
  uint8_t* before = b->RowPointer(0);
  EXPECT_TRUE(b->AllocateImage(4, 4, im8g));
  EXPECT_EQ(b->RowPointer(0), before);
  EXPECT_EQ(b->RowPointer(0)[0], 77);
  EXPECT_TRUE(b->HasAlphaBitmap());
  b->SetRowAlignment(8);  // a memory image is reallocated at once, content and alpha kept
  EXPECT_EQ(b->RowLength(), 4);
  EXPECT_EQ(b->RowPointer(0)[0], 77);
  EXPECT_EQ(b->GetAlphaAt(0, 0), 5);
  b->SetRowAlignment(12);  // not a whole number of bytes: ignored
  EXPECT_EQ(b->RowAlignment(), 8);
  // Other locations take the alignment at their next allocation, which then
  // reallocates even with the same size and format.
  auto f = InTempFile(4, 4, im8g);
  f->GetAlphaBitmap();
  f->SetRowAlignment(64);
  EXPECT_TRUE(f->ReallocPending());
  EXPECT_EQ(f->RowLength(), 4);
  EXPECT_TRUE(f->AllocateImage(4, 4, im8g));
  EXPECT_EQ(f->RowLength(), 8);
  EXPECT_FALSE(f->HasAlphaBitmap());  // every reallocation discards the alpha channel
}

TEST(BitmapStorage, MemoryRowsAreBottomUpAndAligned) {
  auto b = InMemory(3, 5, im24RGB);
  EXPECT_EQ(b->RowLength(), 12);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b->RowPointer(4)) % 32, 0u);
  EXPECT_EQ(b->RowPointer(0) - b->RowPointer(4), 4 * 12);
}

TEST(BitmapStorage, TemporaryFileRowsAreWrittenBackAndLockable) {
  auto b = InTempFile(5, 3, im8g);
  std::memcpy(b->RowPointer(1), "hello", 5);
  EXPECT_EQ(std::memcmp(b->RowPointer(1), "hello", 5), 0);  // remapped: written back, read again
  uint8_t* locked = b->LockRow(0);
  std::memcpy(locked, "world", 5);
  uint8_t* other = b->RowPointer(2);  // locked row stays valid meanwhile
  std::memcpy(other, "abcde", 5);
  EXPECT_EQ(std::memcmp(locked, "world", 5), 0);
  b->UnlockRow(1);  // never locked: nothing happens
  EXPECT_EQ(std::memcmp(locked, "world", 5), 0);
  b->UnlockRow(0);
  EXPECT_EQ(std::memcmp(b->RowPointer(0), "world", 5), 0);
  EXPECT_EQ(std::memcmp(b->RowPointer(2), "abcde", 5), 0);
  b->ReleaseMappedRows();
  EXPECT_EQ(b->FileBuffer().MappedCount(), 0);
  // With read access off, a row is not read from the file.
  b->Access = 2;
  uint8_t* fresh = b->RowPointer(0);
  std::memcpy(fresh, "xxxxx", 5);
  b->Access = 3;
  EXPECT_EQ(std::memcmp(b->RowPointer(0), "xxxxx", 5), 0);
}

class BitmapPerFormat : public ::testing::TestWithParam<TIMPixelFormatKind> {};

TEST_P(BitmapPerFormat, MemoryAndTemporaryFileGiveIdenticalRows) {
  const TIMPixelFormatKind f = GetParam();
  auto mem = InMemory(37, 11, f);
  FillPattern(*mem);
  auto file = InTempFile(37, 11, im8g);
  file->AssignFrom(*mem);
  ASSERT_EQ(file->Location(), imTempFile);
  ASSERT_EQ(file->CurrentPixelFormat(), f);
  for (int32_t y = 0; y < 11; ++y) ASSERT_EQ(Row(*file, y), Row(*mem, y)) << y;

  // The same operations on both keep them identical.
  for (TIMBitmap* b : {mem.get(), file.get()}) {
    b->FillRectangle(3, 2, 20, 6, 0x00336699);
    b->CopyRectangleTo(*b, 0, 0, 5, 5, 12, 4);
    b->SetWidth(41);
    b->SetHeight(9);
    b->FillRectangle(37, 0, 40, 8, 200);
  }
  ASSERT_EQ(file->Location(), imTempFile);
  // New columns are not initialised and fills keep the fourth byte of
  // im32RGBX, so that byte of the new columns is left out.
  auto defined = [&](TIMBitmap& b, int32_t y) {
    std::vector<uint8_t> r = Row(b, y, PixelBytes(b));
    if (f == im32RGBX)
      for (size_t x = 37; x < 41; ++x) r[4 * x + 3] = 0;
    return r;
  };
  for (int32_t y = 0; y < 9; ++y) ASSERT_EQ(defined(*file, y), defined(*mem, y)) << y;

  // And back into memory from a file-to-file copy.
  auto file2 = InTempFile(1, 1, im8g);
  file2->AssignFrom(*file);
  auto back = InMemory(1, 1, im8g);
  back->AssignFrom(*file2);
  EXPECT_EQ(back->Location(), imInMemory);
  for (int32_t y = 0; y < 9; ++y) ASSERT_EQ(defined(*back, y), defined(*mem, y)) << y;
}

TEST_P(BitmapPerFormat, SizeChangesKeepTheTopLeftContent) {
  const TIMPixelFormatKind f = GetParam();
  auto b = InMemory(16, 10, f);
  FillPattern(*b);
  std::vector<std::vector<uint8_t>> rows;
  for (int32_t y = 0; y < 10; ++y) rows.push_back(Row(*b, y));
  const int32_t keptBytes = 8 * PixelFormatBits[f] / 8;  // the first 8 pixels
  b->SetWidth(8);
  b->SetHeight(5);
  ASSERT_EQ(b->Width(), 8);
  ASSERT_EQ(b->Height(), 5);
  for (int32_t y = 0; y < 5; ++y)
    ASSERT_EQ(Row(*b, y, keptBytes), std::vector<uint8_t>(rows[y].begin(), rows[y].begin() + keptBytes));
  EXPECT_FALSE(b->AllSet);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, BitmapPerFormat,
                         ::testing::Values(im1g, im8p, im8g, im16gray, im24RGB, im32f, imCMYK, imRGB48, imCIELab,
                                           im32RGBX),
                         [](const auto& info) { return std::string(PixelFormatName(info.param)); });

TEST(BitmapPalette, EntriesAndRange) {
  auto b = InMemory(2, 2, im8p);
  EXPECT_EQ(b->GetPaletteCount(), 256);
  b->SetPaletteEntry(3, TIMRGB{1, 2, 3});
  b->SetPaletteEntry(256, TIMRGB{9, 9, 9});
  b->SetPaletteEntry(-1, TIMRGB{9, 9, 9});
  TIMRGB c{7, 7, 7};
  b->GetPaletteEntry(256, c);
  EXPECT_EQ(c, (TIMRGB{7, 7, 7}));
  b->GetPaletteEntry(3, c);
  EXPECT_EQ(c, (TIMRGB{1, 2, 3}));
  // The palette belongs to the pixels and survives size changes.
  b->SetWidth(5);
  b->GetPaletteEntry(3, c);
  EXPECT_EQ(c, (TIMRGB{1, 2, 3}));
  auto g = InMemory(2, 2, im8g);
  EXPECT_EQ(g->GetPaletteCount(), 0);
}

TEST(BitmapResize, CanvasCentredAndBottomRight) {
  auto b = InMemory(4, 4, im8g);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) b->SetPixel8(x, y, static_cast<uint8_t>(10 * y + x + 1));
  b->GetAlphaBitmap();
  b->ResizeCanvas(6, 6, 99, 0, 1, 1);
  ASSERT_EQ(b->Width(), 6);
  EXPECT_EQ(b->GetPixel8(1, 1), 1);
  EXPECT_EQ(b->GetPixel8(4, 4), 34);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(b->GetPixel8(i, 0), 99);
    EXPECT_EQ(b->GetPixel8(0, i), 99);
    EXPECT_EQ(b->GetPixel8(i, 5), 99);
    EXPECT_EQ(b->GetPixel8(5, i), 99);
  }
  EXPECT_EQ(b->GetAlphaAt(0, 0), 0);
  EXPECT_EQ(b->GetAlphaAt(2, 2), 255);

  auto c = InMemory(6, 6, im8g);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) c->SetPixel8(x, y, static_cast<uint8_t>(10 * y + x));
  c->ResizeCanvas(4, 4, 0, 0, 2, 2);
  ASSERT_EQ(c->Width(), 4);
  EXPECT_EQ(c->GetPixel8(0, 0), 22);
  EXPECT_EQ(c->GetPixel8(3, 3), 55);
}

TEST(BitmapResize, SetHeightKeepsTheTopRows) {
  auto b = InMemory(3, 10, im8g);
  for (int y = 0; y < 10; ++y) b->SetPixel8(0, y, static_cast<uint8_t>(y));
  b->SetHeight(5);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(b->GetPixel8(0, y), y);
  TIMBitmap empty;
  empty.SetWidth(7);  // no format: only the field
  EXPECT_EQ(empty.Width(), 7);
}

class WrappedBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl.SetPixelFormat(pf24bit);
    vcl.SetSize(6, 4);
    img.WrapVclBitmap(&vcl, true);
  }
  TBitmap vcl;
  TIMBitmap img;
};

TEST_F(WrappedBitmap, ChangesShowThroughEitherSide) {
  EXPECT_EQ(img.Location(), imTBitmap);
  EXPECT_TRUE(img.VclBitmapWrapped());
  EXPECT_EQ(img.GetPixelFormat(), im24RGB);
  EXPECT_EQ(img.GetWidth(), 6);
  img.SetPixel24(2, 1, TIMRGB{1, 2, 3});
  EXPECT_EQ(vcl.GetPixelColor(2, 1), RGB(3, 2, 1));
  vcl.Canvas().Pixels(0, 3);
  vcl.Canvas().SetPixels(5, 3, RGB(10, 20, 30));
  EXPECT_EQ(img.GetPixel24(5, 3), (TIMRGB{30, 20, 10}));
  EXPECT_EQ(img.RowPointer(0), vcl.ScanLine(0));
  // The owner resizes its TBitmap: the next query sees it.
  vcl.SetSize(9, 2);
  EXPECT_EQ(img.GetWidth(), 9);
  EXPECT_EQ(img.GetHeight(), 2);
  EXPECT_EQ(img.RowPointer(1), vcl.ScanLine(1));
  EXPECT_EQ(img.GetPixel24(2, 1), (TIMRGB{1, 2, 3}));
  // Wrapping again without releasing keeps the alpha channel, sized anew.
  img.GetAlphaBitmap()->SetPixel8(0, 0, 9);
  img.WrapVclBitmap(&vcl, false);
  EXPECT_EQ(img.GetAlphaAt(0, 0), 9);
  vcl.SetSize(4, 4);
  img.WrapVclBitmap(&vcl, false);
  EXPECT_EQ(img.GetAlphaBitmap()->Width(), 4);
  EXPECT_EQ(img.GetAlphaBitmap()->Height(), 4);
  // Releasing the image never frees the caller's TBitmap.
  img.ReleaseImage(true);
  EXPECT_EQ(vcl.Width(), 4);
  EXPECT_EQ(img.VclBitmap(), nullptr);
}

TEST_F(WrappedBitmap, FormatsAreDerivedFromTheTBitmap) {
  vcl.SetPixelFormat(pf8bit);
  EXPECT_EQ(img.GetPixelFormat(), im8p);
  TRGBQuad q{30, 20, 10, 0};
  vcl.SetDIBColorTable(5, 1, &q);
  img.GetWidth();
  TIMRGB c;
  img.GetPaletteEntry(5, c);
  EXPECT_EQ(c, (TIMRGB{30, 20, 10}));
  img.SetPaletteEntry(6, TIMRGB{1, 2, 3});
  TPaletteEntry e;
  vcl.GetPaletteEntries(6, 1, &e);
  EXPECT_EQ(e.peRed, 3);
  SetGrayColorTable(vcl);
  EXPECT_EQ(img.GetPixelFormat(), im8g);
  vcl.SetPixelFormat(pf32bit);
  EXPECT_EQ(img.GetPixelFormat(), im32RGBX);
  vcl.SetPixelFormat(pf1bit);
  EXPECT_EQ(img.GetPixelFormat(), im1g);
  // Rows of 4 or 16 bits are not readable as 24 bits: the TBitmap is made 24-bit.
  vcl.SetPixelFormat(pf16bit);
  EXPECT_EQ(img.GetPixelFormat(), im24RGB);
  EXPECT_EQ(vcl.PixelFormat(), pf24bit);
  EXPECT_EQ(img.GetRowLength(), vcl.RowBytes());
}

TEST_F(WrappedBitmap, AllocationResizesTheCallersBitmapAndRefusesOtherFormats) {
  EXPECT_TRUE(img.AllocateImage(3, 3, im16gray));
  EXPECT_EQ(img.CurrentPixelFormat(), im8g);  // stored as 8-bit gray
  EXPECT_EQ(vcl.PixelFormat(), pf8bit);
  EXPECT_TRUE(HasGrayColorTable(vcl));
  EXPECT_EQ(vcl.Width(), 3);
  for (TIMPixelFormatKind f : {imCMYK, im32f, imRGB48, imCIELab}) {
    TIMBitmap own;
    own.SetLocation(imTBitmap);
    EXPECT_FALSE(own.AllocateImage(10, 10, f));
    EXPECT_EQ(own.Width(), 0);
    EXPECT_EQ(own.Height(), 0);
  }
}

TEST(BitmapVclStorage, MovingIntoATBitmapKeepsPixels) {
  auto b = InMemory(5, 3, im24RGB);
  FillPattern(*b);
  std::vector<uint8_t> row1 = Row(*b, 1, 15);
  TBitmap* vcl = b->GetVclBitmap();
  ASSERT_NE(vcl, nullptr);
  EXPECT_EQ(b->Location(), imTBitmap);
  EXPECT_FALSE(b->VclBitmapWrapped());
  EXPECT_EQ(std::vector<uint8_t>(vcl->ScanLine(1), vcl->ScanLine(1) + 15), row1);
  TCanvas* c = b->GetVclCanvas();
  c->SetPixels(0, 0, RGB(9, 8, 7));
  EXPECT_EQ(b->GetPixel24(0, 0), (TIMRGB{7, 8, 9}));
  b->SetWidth(8);
  EXPECT_EQ(vcl->Width(), 8);
  EXPECT_EQ(b->GetPixel24(0, 0), (TIMRGB{7, 8, 9}));
  b->SetLocation(imInMemory);
  EXPECT_EQ(b->GetPixel24(0, 0), (TIMRGB{7, 8, 9}));
  EXPECT_EQ(b->VclBitmap(), nullptr);
}

}  // namespace imbitmap_test
