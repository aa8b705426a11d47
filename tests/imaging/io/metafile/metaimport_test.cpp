#include "imaging/io/metafile/metaimport.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/io/iodefaults.h"
#include "imaging/io/iofilekinds.h"
#include "tests/platform/gdi/metafile/metafile_builders.h"

namespace metaimport_test {

namespace {

struct Imported {
  TIMBitmap bitmap;
  TIOParamsVals params;
  int32_t abort = -1;
};

void Import(Imported& out, const std::vector<uint8_t>& bytes, int32_t w, int32_t h, bool alpha,
            TColor bg = clWhite) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  ImportMetafileStream(s, w, h, alpha, bg, out.bitmap, out.params, out.abort);
}

struct CapGuard {
  explicit CapGuard(int32_t v) : old(MetafileMaxSize) { MetafileMaxSize = v; }
  ~CapGuard() { MetafileMaxSize = old; }
  int32_t old;
};
}  // namespace

TEST(MetafileImport, RasterSizes) {
  CapGuard cap(80);
  struct Case {
    int16_t mw, mh;
    int32_t w, h, ew, eh;
  } cases[] = {
      {100, 50, 40, -1, 40, 20},   // width given, height follows
      {100, 50, -1, 10, 20, 10},   // height given, width follows
      {60, 30, -1, -1, 60, 30},    // own size
      {200, 100, -1, -1, 80, 40},  // capped on the wider side
      {100, 200, -1, -1, 40, 80},  // capped on the taller side
      {50, 50, 30, 20, 30, 20},    // both given
  };
  for (const Case& c : cases) {
    Imported r;
    Import(r, HalfRedWmf(c.mw, c.mh), c.w, c.h, false);
    EXPECT_EQ(r.abort, 0);
    EXPECT_EQ(r.bitmap.Width(), c.ew) << c.mw << "x" << c.mh;
    EXPECT_EQ(r.bitmap.Height(), c.eh) << c.mw << "x" << c.mh;
    EXPECT_EQ(r.params.Width, c.ew);
    EXPECT_EQ(r.params.FileKind, ioWMF);
    EXPECT_EQ(r.params.DpiX, DefaultDpiX);
    // The whole picture is scaled in: the right half red, the left white.
    const uint8_t* row = r.bitmap.RowPointer(c.eh / 2);
    const int32_t right = c.ew - 1;
    EXPECT_EQ(row[3 * right + 2], 255);
    EXPECT_EQ(row[3 * right + 1], 0);
    EXPECT_EQ(row[1], 255);
  }
}

TEST(MetafileImport, ZeroSizes) {
  Imported none;
  Import(none, HalfRedWmf(10, 10), 0, -1, false);
  EXPECT_EQ(none.abort, 0);
  EXPECT_EQ(none.bitmap.Width(), 0);
  // A metafile without a size cannot follow a given width.
  WmfBuilder flat(10, 0);
  Imported bad;
  Import(bad, flat.Build(), 20, -1, false);
  EXPECT_EQ(bad.abort, 1);
  Imported bad2;
  Import(bad2, flat.Build(), -1, 20, false);
  EXPECT_EQ(bad2.abort, 1);
}

TEST(MetafileImport, AlphaFromTheKeyColour) {
  WmfBuilder b(8, 4);
  b.Rec(0x02FC, {0, 0x0203, 0x01, 0});  // brush exactly the key colour RGB(3, 2, 1)
  b.Rec(0x02FC, {0, 0xFF, 0, 0});
  b.Rec(0x02FA, {5, 0, 0, 0, 0});
  b.Rec(0x012D, {2});
  b.Rec(0x012D, {0});
  b.Rec(0x041B, {4, 2, 0, 0});  // key-coloured in columns 0..1
  b.Rec(0x012D, {1});
  b.Rec(0x041B, {4, 6, 0, 4});  // red in columns 4..5
  Imported r;
  Import(r, b.Build(), -1, -1, true, clBlue);
  ASSERT_EQ(r.bitmap.Width(), 8);
  const uint8_t want[8] = {0, 0, 0, 0, 255, 255, 0, 0};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(r.bitmap.GetAlphaAt(x, 1), want[x]) << x;
  const uint8_t* row = r.bitmap.RowPointer(1);
  EXPECT_EQ(row[3 * 3 + 0], 255);  // background blue where the page is empty
  EXPECT_EQ(row[3 * 4 + 2], 255);
}

TEST(MetafileImport, EnhancedKind) {
  EmfBuilder e(48, 48);
  Imported r;
  Import(r, e.Build(), -1, -1, false);
  EXPECT_EQ(r.params.FileKind, ioEMF);
  EXPECT_EQ(r.bitmap.Width(), 48);
  EXPECT_EQ(r.params.BitsPerSample, 8);
  EXPECT_EQ(r.params.SamplesPerPixel, 3);
}

}  // namespace metaimport_test
