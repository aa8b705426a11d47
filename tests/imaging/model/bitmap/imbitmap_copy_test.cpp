#include <gtest/gtest.h>

#include <cstring>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imcolorspace.h"
#include "imaging/model/bitmap/imdib.h"
#include "tests/support/cmyk_formula.h"

namespace imbitmap_copy_test {

namespace {
std::unique_ptr<TIMBitmap> Make(int32_t w, int32_t h, TIMPixelFormatKind f, bool inFile = false) {
  auto b = std::make_unique<TIMBitmap>();
  b->FileStorageThreshold = inFile ? 0 : int64_t{1} << 40;
  EXPECT_TRUE(b->AllocateImage(w, h, f));
  return b;
}
}  // namespace

TEST(BitmapAlpha, CreatedOpaqueOnDemand) {
  auto b = Make(3, 2, im24RGB);
  EXPECT_FALSE(b->HasAlphaBitmap());
  TIMBitmap* a = b->GetAlphaBitmap();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsAlphaChannel());
  EXPECT_EQ(a->CurrentPixelFormat(), im8g);
  EXPECT_TRUE(a->AllSet);
  EXPECT_EQ(a->GetPixel8(2, 1), 255);
  EXPECT_EQ(a->GetAlphaBitmap(), nullptr);  // an alpha channel has none of its own
  b->SetAlphaAt(1, 1, 10);
  EXPECT_EQ(b->GetAlphaAt(1, 1), 10);
  EXPECT_FALSE(a->AllSet);
  EXPECT_FALSE(b->AllSet);
  // The alpha channel of a TBitmap image lives in memory (or a file).
  TIMBitmap v;
  v.SetLocation(imTBitmap);
  ASSERT_TRUE(v.AllocateImage(2, 2, im24RGB));
  EXPECT_EQ(v.GetAlphaBitmap()->Location(), imInMemory);
}

TEST(BitmapAlpha, DiscardWithBlendPullsTowardTheBackground) {
  auto b = Make(2, 1, im24RGB);
  b->SetPixel24(0, 0, MakeRGB(200, 100, 50));
  b->SetPixel24(1, 0, MakeRGB(200, 100, 50));
  b->SetAlphaAt(0, 0, 128);
  b->SetAlphaAt(1, 0, 255);
  b->DiscardAlpha(true, clBlack);
  EXPECT_FALSE(b->HasAlphaBitmap());
  EXPECT_EQ(b->GetPixel24(0, 0), MakeRGB(100, 50, 25));
  EXPECT_EQ(b->GetPixel24(1, 0), MakeRGB(199, 99, 49));
  // Toward a lighter background the division floors below zero.
  auto w = Make(1, 1, im24RGB);
  w->SetPixel24(0, 0, MakeRGB(0, 0, 0));
  w->SetAlphaAt(0, 0, 128);
  w->DiscardAlpha(true, clWhite);
  EXPECT_EQ(w->GetPixel24(0, 0), MakeRGB(127, 127, 127));
}

TEST(BitmapAlpha, AttachHandsBackThePreviousChannel) {
  auto b = Make(2, 2, im8g);
  b->SetAlphaAt(0, 0, 1);
  auto other = TIMBitmap::CreateAsAlpha(2, 2, imInMemory);
  other->SetPixel8(0, 0, 2);
  std::unique_ptr<TIMBitmap> previous = b->AttachAlphaBitmap(std::move(other));
  EXPECT_EQ(b->GetAlphaAt(0, 0), 2);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(previous->GetPixel8(0, 0), 1);
  b->AttachAlphaBitmap(std::move(previous));
  EXPECT_EQ(b->GetAlphaAt(0, 0), 1);
}

TEST(BitmapCopy, AssignFromCarriesAlphaOrRemovesIt) {
  auto src = Make(4, 3, im8p);
  src->SetPaletteEntry(9, MakeRGB(1, 2, 3));
  src->SetPixel8(3, 2, 9);
  src->GetAlphaBitmap();  // opaque: AllSet
  src->MonoReductionMethod = 0;
  auto dst = Make(1, 1, im24RGB);
  dst->AssignFrom(*src);
  EXPECT_EQ(dst->CurrentPixelFormat(), im8p);
  EXPECT_EQ(dst->GetPixel8(3, 2), 9);
  EXPECT_EQ(dst->GetPixelAsRGB(3, 2), MakeRGB(1, 2, 3));
  ASSERT_TRUE(dst->HasAlphaBitmap());
  EXPECT_TRUE(dst->GetAlphaBitmap()->AllSet);
  EXPECT_EQ(dst->MonoReductionMethod, 0);
  auto plain = Make(2, 2, im8g);
  dst->AssignFrom(*plain);
  EXPECT_FALSE(dst->HasAlphaBitmap());
  // AssignFrom through the object slot accepts both image classes.
  TBitmap vcl;
  vcl.SetPixelFormat(pf24bit);
  vcl.SetSize(3, 1);
  dst->AssignFrom(static_cast<TObject*>(&vcl));
  EXPECT_EQ(dst->CurrentPixelFormat(), im24RGB);
  EXPECT_EQ(dst->Width(), 3);
}

TEST(BitmapCopy, CopyPixelsKeepsOwnAlphaAndAlignment) {
  auto src = Make(2, 2, im8g);
  src->SetPixel8(1, 1, 42);
  auto dst = Make(2, 2, im8g);
  dst->SetAlphaAt(0, 0, 7);
  dst->SetRowAlignment(8);
  dst->AllSet = true;
  dst->CopyPixelsFrom(*src);
  EXPECT_EQ(dst->GetPixel8(1, 1), 42);
  EXPECT_EQ(dst->GetAlphaAt(0, 0), 7);
  EXPECT_EQ(dst->RowAlignment(), 8);
  EXPECT_EQ(dst->RowLength(), 2);
  EXPECT_FALSE(dst->AllSet);
  TIMBitmap empty;
  dst->CopyPixelsFrom(empty);  // nothing for an empty source
  EXPECT_EQ(dst->GetPixel8(1, 1), 42);
}

TEST(BitmapCopy, MoveStorageLeavesTheSourceEmpty) {
  auto a = Make(3, 3, im8p);
  a->SetPaletteEntry(1, MakeRGB(5, 5, 5));
  a->GetAlphaBitmap();
  TIMBitmap b;
  a->MoveStorageTo(b);
  EXPECT_TRUE(a->IsEmpty());
  EXPECT_EQ(a->CurrentPixelFormat(), imNoFormat);
  EXPECT_FALSE(a->HasAlphaBitmap());
  EXPECT_TRUE(a->ReallocPending());
  EXPECT_EQ(b.Width(), 3);
  EXPECT_TRUE(b.HasAlphaBitmap());
  TIMRGB c;
  b.GetPaletteEntry(1, c);
  EXPECT_EQ(c, MakeRGB(5, 5, 5));
}

TEST(BitmapCopy, SetLocationFollowsTheThreshold) {
  auto b = Make(10, 10, im8g);
  b->FileStorageThreshold = 1000;
  b->SetPixel8(9, 9, 3);
  b->SetLocation(imTempFile);
  EXPECT_EQ(b->Location(), imInMemory);  // below the threshold
  b->FileStorageThreshold = 10;
  b->SetLocation(imTBitmap);
  b->SetLocation(imInMemory);
  EXPECT_EQ(b->Location(), imTempFile);  // above it
  EXPECT_EQ(b->GetPixel8(9, 9), 3);
  auto f = Make(2, 2, im32f);
  f->SetLocation(imTBitmap);
  EXPECT_TRUE(f->IsEmpty());  // a TBitmap cannot hold floats
}

TEST(BitmapCopy, RectangleClippingAndFormatPairs) {
  auto src = Make(6, 2, im8g);
  for (int x = 0; x < 6; ++x) src->SetPixel8(x, 0, static_cast<uint8_t>(10 + x));
  auto dst = Make(6, 2, im8g);
  dst->FillWithValue(0);
  src->CopyRectangleTo(*dst, 1, 0, -2, 0, 4, 1);
  // Columns from SrcX + 2 land at 0, and the copy is two columns narrower.
  EXPECT_EQ(dst->GetPixel8(0, 0), 13);
  EXPECT_EQ(dst->GetPixel8(1, 0), 14);
  EXPECT_EQ(dst->GetPixel8(2, 0), 0);
  auto rgb = Make(6, 2, im24RGB);
  rgb->FillWithValue(0);
  src->CopyRectangleTo(*rgb, 0, 0, 0, 0, 6, 2);  // gray into colour: nothing
  EXPECT_EQ(rgb->GetPixel24(1, 0), MakeRGB(0, 0, 0));

  auto mono = Make(12, 1, im1g);
  mono->FillWithValue(0);
  mono->FillRectangle(2, 0, 5, 0, 1);
  auto mono2 = Make(12, 1, im1g);
  mono2->FillWithValue(1);
  mono->CopyRectangleTo(*mono2, 0, 0, 3, 0, 8, 1);
  // Source bits 0..7 (0 0 1 1 1 1 0 0) over destination bits 3..10, the
  // neighbouring destination bits kept.
  EXPECT_EQ(mono2->RowPointer(0)[0], 0b11100111);
  EXPECT_EQ(mono2->RowPointer(0)[1], 0b10011111);
  mono->CopyRectangleTo(*rgb, 0, 0, 0, 1, 6, 1);
  EXPECT_EQ(rgb->GetPixel24(1, 1), MakeRGB(0, 0, 0));
  EXPECT_EQ(rgb->GetPixel24(2, 1), MakeRGB(255, 255, 255));
}

TEST(BitmapCopy, MaxAlphaRectangle) {
  auto a = Make(3, 1, im24RGB);
  auto b = Make(3, 1, im24RGB);
  a->SetAlphaAt(0, 0, 50);
  a->SetAlphaAt(1, 0, 200);
  b->SetAlphaAt(0, 0, 100);
  b->SetAlphaAt(1, 0, 100);
  b->SetAlphaAt(2, 0, 0);
  a->MaxAlphaRectangleTo(*b, 0, 0, 0, 0, 2, 1);
  EXPECT_EQ(b->GetAlphaAt(0, 0), 100);
  EXPECT_EQ(b->GetAlphaAt(1, 0), 200);
  EXPECT_EQ(b->GetAlphaAt(2, 0), 0);
}

TEST(BitmapPixels, SingleValuesAndAllSet) {
  auto g16 = Make(2, 1, im16gray);
  g16->AllSet = true;
  g16->SetPixel16(0, 0, 65535);
  EXPECT_TRUE(g16->AllSet);
  g16->SetPixel16(1, 0, 1234);
  EXPECT_EQ(g16->GetPixel16(1, 0), 1234);
  EXPECT_FALSE(g16->AllSet);
  auto rgb48 = Make(1, 1, imRGB48);
  rgb48->AllSet = true;
  rgb48->SetPixel48(0, 0, 65535, 65535, 65534);
  EXPECT_FALSE(rgb48->AllSet);
  uint16_t r, g, b;
  rgb48->GetPixel48(0, 0, r, g, b);
  EXPECT_EQ(b, 65534);
  auto f = Make(1, 1, im32f);
  f->AllSet = true;
  f->SetPixelFloat(0, 0, 1.0f);
  EXPECT_TRUE(f->AllSet);
  auto x = Make(1, 1, im32RGBX);
  x->SetPixel32(0, 0, 0x11223344);
  EXPECT_EQ(x->GetPixel32(0, 0), 0x11223344u);
  EXPECT_EQ(x->PixelAddress24(0, 0), x->RowPointer(0));
}

TEST(BitmapPixels, ColourOfEveryFormat) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  auto one = Make(9, 1, im1g);
  one->FillWithValue(0);
  one->FillRectangle(8, 0, 8, 0, 1);
  EXPECT_EQ(one->GetPixelAsRGB(8, 0), MakeRGB(255, 255, 255));
  EXPECT_EQ(one->GetPixelAsRGB(7, 0), MakeRGB(0, 0, 0));
  auto g16 = Make(1, 1, im16gray);
  g16->SetPixel16(0, 0, 0x12FF);
  EXPECT_EQ(g16->GetPixelAsRGB(0, 0), MakeRGB(0x12, 0x12, 0x12));
  auto f = Make(1, 1, im32f);
  f->SetPixelFloat(0, 0, 0.5f);
  EXPECT_EQ(f->GetPixelAsRGB(0, 0), MakeRGB(127, 127, 127));
  f->SetPixelFloat(0, 0, 2.0f);  // not clamped: the low 8 bits of 510
  EXPECT_EQ(f->GetPixelAsRGB(0, 0).Red, 510 & 0xFF);
  auto cmyk = Make(1, 1, imCMYK);
  cmyk->SetPixel32(0, 0, 0x00FFFFFF);  // bytes 255, 255, 255, 0: full black ink
  EXPECT_EQ(cmyk->GetPixelAsRGB(0, 0), MakeRGB(0, 0, 0));
  auto rgb48 = Make(1, 1, imRGB48);
  rgb48->SetPixel48(0, 0, 65535, 0, 0x1234);
  EXPECT_EQ(rgb48->GetPixelAsRGB(0, 0), MakeRGB(255, 0, 0x12));
  auto lab = Make(1, 1, imCIELab);
  lab->FillWithValue(clWhite);
  EXPECT_EQ(lab->GetPixelAsRGB(0, 0), MakeRGB(249, 249, 249));
  auto x = Make(1, 1, im32RGBX);
  x->SetPixel32(0, 0, 0xAA030201);
  EXPECT_EQ(x->GetPixelAsRGB(0, 0), MakeRGB(3, 2, 1));
  TIMBitmap none;
  EXPECT_EQ(none.GetPixelAsRGB(0, 0), MakeRGB(0, 0, 0));
}

TEST(BitmapFill, ValuesReadPerFormat) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  auto one = Make(10, 1, im1g);
  one->FillWithValue(3);
  EXPECT_TRUE(one->AllSet);
  EXPECT_EQ(one->RowPointer(0)[0], 0xFF);
  one->FillRectangle(1, 0, 2, 0, 0);
  EXPECT_EQ(one->RowPointer(0)[0], 0x9F);
  auto g = Make(4, 4, im8g);
  g->FillWithValue(255);
  EXPECT_TRUE(g->AllSet);
  g->FillRectangle(-5, 2, 1, 99, 9);  // clipped, AllSet left alone
  EXPECT_TRUE(g->AllSet);
  EXPECT_EQ(g->GetPixel8(1, 3), 9);
  EXPECT_EQ(g->GetPixel8(2, 3), 255);
  EXPECT_EQ(g->GetPixel8(1, 1), 255);
  g->FillRectangle(3, 0, 2, 0, 0);  // inverted: nothing
  EXPECT_EQ(g->GetPixel8(2, 0), 255);
  auto f = Make(10, 10, im32f);
  f->FillRectangle(0, 0, 9, 9, 0.5);
  EXPECT_EQ(f->GetPixelFloat(4, 4), 0.0f);
  f->FillWithValue(0.5);
  EXPECT_EQ(f->GetPixelFloat(4, 4), 0.5f);
  EXPECT_FALSE(f->AllSet);
  auto rgb = Make(3, 2, im24RGB);
  rgb->FillWithValue(RGB(10, 20, 30));
  EXPECT_EQ(rgb->GetPixel24(2, 1), MakeRGB(10, 20, 30));
  EXPECT_FALSE(rgb->AllSet);
  rgb->FillWithValue(static_cast<double>(clWindow));  // a system colour: white
  EXPECT_TRUE(rgb->AllSet);
  EXPECT_EQ(rgb->GetPixel24(0, 0), MakeRGB(255, 255, 255));
  auto x = Make(2, 1, im32RGBX);
  x->SetPixel32(1, 0, 0x7F000000);
  x->FillWithValue(RGB(1, 2, 3));
  EXPECT_EQ(x->GetPixel32(1, 0), 0x7F010203u);  // fourth byte kept
  auto cmyk = Make(1, 1, imCMYK);
  cmyk->FillWithValue(RGB(255, 0, 0));
  EXPECT_EQ(cmyk->GetPixel32(0, 0), 0xFF0000FFu);  // cyan 255, magenta 0, yellow 0, black 255
  auto w48 = Make(1, 1, imRGB48);
  w48->FillWithValue(RGB(1, 2, 3));
  uint16_t r, gg, b;
  w48->GetPixel48(0, 0, r, gg, b);
  EXPECT_EQ(r, 257);
  EXPECT_EQ(b, 3 * 257);
  auto g16 = Make(1, 1, im16gray);
  g16->FillWithValue(65535);
  EXPECT_TRUE(g16->AllSet);
  TIMBitmap none;
  none.FillWithValue(1);  // no format: nothing
  EXPECT_TRUE(none.IsEmpty());
}

TEST(BitmapFill, TemporaryFileFillMatchesMemory) {
  auto mem = Make(7, 5, im24RGB);
  auto file = Make(7, 5, im24RGB, true);
  ASSERT_EQ(file->Location(), imTempFile);
  for (TIMBitmap* b : {mem.get(), file.get()}) {
    b->FillWithValue(RGB(1, 2, 3));
    b->FillRectangle(2, 1, 4, 3, RGB(9, 8, 7));
  }
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(file->GetPixel24(x, y), mem->GetPixel24(x, y));
  EXPECT_TRUE(file->IsAllZero() == false);
  auto z = Make(3, 3, im8g, true);
  z->FillWithValue(0);
  EXPECT_TRUE(z->IsAllZero());
  z->RecheckFull();
  EXPECT_FALSE(z->AllSet);
  z->FillWithValue(255);
  z->AllSet = false;
  z->RecheckFull();
  EXPECT_TRUE(z->AllSet);
}

TEST(BitmapConvert, AnyFormatTo24BitsAnd32) {
  const TIMPixelFormatKind formats[] = {im1g, im8p, im8g, im16gray, im32f, imCMYK, imRGB48, imCIELab, im32RGBX};
  for (TIMPixelFormatKind f : formats) {
    for (bool inFile : {false, true}) {
      SCOPED_TRACE(std::string(PixelFormatName(f)) + (inFile ? " file" : " memory"));
      auto b = Make(5, 3, f, inFile);
      for (int y = 0; y < 3; ++y) {
        uint8_t* row = b->RowPointer(y);
        for (int i = 0; i < b->RowLength(); ++i) row[i] = static_cast<uint8_t>(i * 37 + y);
      }
      if (f == im32f)
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 5; ++x) b->SetPixelFloat(x, y, static_cast<float>(x + y) / 8);
      TIMRGB expected[3][5];
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) expected[y][x] = b->GetPixelAsRGB(x, y);
      b->GetAlphaBitmap()->SetPixel8(1, 1, 33);
      b->SetPixelFormat(im24RGB);
      ASSERT_EQ(b->CurrentPixelFormat(), im24RGB);
      ASSERT_EQ(b->Width(), 5);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(b->GetPixel24(x, y), expected[y][x]) << x << "," << y;
      EXPECT_EQ(b->GetAlphaAt(1, 1), 33);  // the alpha channel comes along
      b->SetPixelFormat(im32RGBX);
      EXPECT_EQ(b->GetPixel32(4, 2), static_cast<uint32_t>(PackRGB(expected[2][4])) | 0xFF000000u);
    }
  }
}

TEST(BitmapConvert, OtherTargetsConvertThePixels) {
  auto b = Make(2, 2, im24RGB);
  b->FillWithValue(RGB(100, 20, 30));
  b->SetPixelFormat(im8g);
  EXPECT_EQ(b->CurrentPixelFormat(), im8g);
  EXPECT_EQ(b->GetPixel8(1, 1), (100 * 21 + 20 * 71 + 30 * 8) / 100);
}

TEST(BitmapConvert, TBitmapStorageConvertsThroughTheTBitmap) {
  TBitmap vcl;
  vcl.SetPixelFormat(pf1bit);
  vcl.SetSize(8, 1);
  vcl.ScanLine(0)[0] = 0x80;
  TIMBitmap b;
  b.WrapVclBitmap(&vcl, true);
  EXPECT_EQ(b.GetPixelFormat(), im1g);
  b.SetPixelFormat(im24RGB);
  EXPECT_EQ(vcl.PixelFormat(), pf24bit);
  EXPECT_EQ(b.GetPixel24(0, 0), MakeRGB(255, 255, 255));
  EXPECT_EQ(b.GetPixel24(1, 0), MakeRGB(0, 0, 0));
  // A format the TBitmap does not take on is not kept in the fields.
  b.ChangePixelFormat(im32f);
  EXPECT_EQ(b.CurrentPixelFormat(), im24RGB);
  EXPECT_EQ(b.RowLength(), vcl.RowBytes());
}

TEST(BitmapCopy, FromClassLibraryBitmapsOfEveryFormat) {
  struct Case {
    TPixelFormat pf;
    TIMPixelFormatKind expected;
  } cases[] = {{pf1bit, im1g},    {pf4bit, im8p},    {pf8bit, im8p},   {pf15bit, im24RGB},
               {pf16bit, im24RGB}, {pf24bit, im24RGB}, {pf32bit, im32RGBX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pf));
    TBitmap vcl;
    vcl.SetPixelFormat(c.pf);
    vcl.SetSize(5, 2);
    vcl.SetPixelColor(3, 1, clWhite);
    vcl.SetPixelColor(4, 1, RGB(255, 0, 0));
    TIMBitmap b;
    b.FileStorageThreshold = int64_t{1} << 40;
    b.CopyFromVclBitmap(vcl);
    ASSERT_EQ(b.CurrentPixelFormat(), c.expected);
    EXPECT_EQ(b.GetPixelAsRGB(3, 1), ColorToRGBPixel(vcl.GetPixelColor(3, 1)));
    EXPECT_EQ(b.GetPixelAsRGB(4, 1), ColorToRGBPixel(vcl.GetPixelColor(4, 1)));
    EXPECT_EQ(b.GetPixelAsRGB(0, 0), ColorToRGBPixel(vcl.GetPixelColor(0, 0)));
  }
  // A 1-bit bitmap with a colour palette becomes an indexed image.
  TBitmap colored;
  colored.SetPixelFormat(pf1bit);
  colored.SetSize(2, 1);
  TPaletteEntry e[2] = {{10, 20, 30, 0}, {40, 50, 60, 0}};
  colored.SetPaletteEntries(0, 2, e);
  colored.ScanLine(0)[0] = 0x40;
  TIMBitmap b;
  b.CopyFromVclBitmap(colored);
  ASSERT_EQ(b.CurrentPixelFormat(), im8p);
  EXPECT_EQ(b.GetPixel8(1, 0), 1);
  EXPECT_EQ(b.GetPixelAsRGB(1, 0), MakeRGB(40, 50, 60));
  // Into a TBitmap location the copy is a TBitmap copy.
  TIMBitmap t;
  t.SetLocation(imTBitmap);
  t.CopyFromVclBitmap(colored);
  EXPECT_EQ(t.GetWidth(), 2);
  EXPECT_EQ(t.GetPixelFormat(), im1g);
  EXPECT_EQ(t.VclBitmap()->ScanLine(0)[0], 0x40);
}

TEST(BitmapCopy, AssignIntoATBitmapConvertsFormatsItCannotHold) {
  auto src = Make(3, 1, imRGB48);
  src->SetPixel48(2, 0, 0xFF00, 0x8000, 0x0100);
  TIMBitmap t;
  t.SetLocation(imTBitmap);
  t.AssignFrom(*src);
  EXPECT_EQ(t.GetPixelFormat(), im24RGB);
  EXPECT_EQ(t.VclBitmap()->PixelFormat(), pf24bit);
  EXPECT_EQ(t.GetPixel24(2, 0), MakeRGB(0xFF, 0x80, 0x01));
}

TEST(DibBitmaps, AllocationAndRows) {
  TIMDibbitmap d;
  EXPECT_FALSE(d.AllocateImage(10, 10, im8g));
  ASSERT_TRUE(d.AllocateImage(10, 10, im1g));
  EXPECT_EQ(d.RowLength, 4);
  ASSERT_TRUE(d.AllocateImage(10, 3, im24RGB));
  EXPECT_EQ(d.RowLength, 32);
  EXPECT_EQ(d.GetPixelFormat(), im24RGB);
  uint8_t* bits = d.Bits();
  EXPECT_FALSE(d.AllocateDib(0, 5, 24));  // keeps the current image
  EXPECT_EQ(d.Bits(), bits);
  EXPECT_EQ(d.RowPointer(0), d.Bits() + 2 * 32);  // top row stored last
  d.RowPointer(0)[0] = 0x44;
  TIMDibbitmap copy;
  copy.AssignFrom(&d);
  EXPECT_EQ(copy.RowPointer(0)[0], 0x44);
  TIMBitmap b;
  b.CopyFromDibBitmap(&d);
  EXPECT_EQ(b.CurrentPixelFormat(), im24RGB);
  EXPECT_EQ(b.GetPixel24(0, 0).Blue, 0x44);
  EXPECT_FALSE(d.AllocateDib(1 << 27, 1, 24));

  TIMWorkBitmap w(4, 2, 24);
  uint8_t* pixels = w.Pixels;
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w.RowLength, 12);
  EXPECT_EQ(w.RowPointer(0), w.Pixels + 12);
  w.Allocate(4, 2, 24);
  EXPECT_EQ(w.Pixels, pixels);
  w.Allocate(1 << 27, 1, 24);  // too wide: no pixels
  EXPECT_EQ(w.Pixels, nullptr);
}

}  // namespace imbitmap_copy_test
