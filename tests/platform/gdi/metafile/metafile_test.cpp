#include "platform/gdi/metafile/metafile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/regions.h"
#include "platform/sysutils.h"
#include "tests/platform/gdi/metafile/metafile_builders.h"

namespace metafile_test {

namespace {
constexpr uint32_t kBg = 0x00FFFFFF;
constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kBlue = 0x00FF0000;
constexpr uint32_t kGreen = 0x0000FF00;

std::unique_ptr<TMetafile> Load(const std::vector<uint8_t>& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  auto m = std::make_unique<TMetafile>();
  m->LoadFromStream(s);
  return m;
}

// The metafile drawn at its own size on white.
std::unique_ptr<TBitmap> Render(const std::vector<uint8_t>& bytes) {
  auto m = Load(bytes);
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(m->Width(), m->Height());
  b->Canvas().Brush.Color = static_cast<TColor>(kBg);
  b->Canvas().FillRect(Rect(0, 0, b->Width(), b->Height()));
  b->Canvas().Draw(0, 0, *m);
  return b;
}

uint32_t Px(const TBitmap& b, int x, int y) { return static_cast<uint32_t>(b.GetPixelColor(x, y)) & 0xFFFFFF; }

// Row of the bitmap as a string: '#' for `on`, '.' for background, '?' else.
std::string Row(const TBitmap& b, int y, uint32_t on) {
  std::string s;
  for (int x = 0; x < b.Width(); ++x) {
    const uint32_t c = Px(b, x, y);
    s.push_back(c == on ? '#' : c == kBg ? '.' : '?');
  }
  return s;
}

// WMF helpers: a solid brush in `color` and a pen, both selected.
void WmfBrush(WmfBuilder& w, uint32_t color, int style = 0, int hatch = 0) {
  w.Rec(0x02FC, {style, WmfBuilder::Lo(color), WmfBuilder::Hi(color), hatch});
}
void WmfPen(WmfBuilder& w, int style, int width, uint32_t color) {
  w.Rec(0x02FA, {style, width, 0, WmfBuilder::Lo(color), WmfBuilder::Hi(color)});
}
}  // namespace

TEST(Metafile, SizesAndKinds) {
  WmfBuilder w(200, 100, 192);
  auto mp = Load(w.Build());
  TMetafile& m = *mp;
  EXPECT_FALSE(m.Enhanced());
  EXPECT_EQ(m.Width(), 100);
  EXPECT_EQ(m.Height(), 50);
  m.SetWidth(30);
  m.SetHeight(-4);
  EXPECT_EQ(m.Width(), 30);
  EXPECT_EQ(m.Height(), 0);

  WmfBuilder plain(0, 0);
  plain.Rec(0x020C, {40, 60});  // window extent y, x
  auto pp = Load(plain.Build(false));
  TMetafile& p = *pp;
  EXPECT_EQ(p.Width(), 60);
  EXPECT_EQ(p.Height(), 40);

  EmfBuilder e(96, 48);
  auto emp = Load(e.Build());
  TMetafile& em = *emp;
  EXPECT_TRUE(em.Enhanced());
  EXPECT_EQ(em.Width(), 96);
  EXPECT_EQ(em.Height(), 48);
}

TEST(Metafile, RefusesOtherBytes) {
  std::vector<uint8_t> junk(64, 7);
  auto mp = Load(WmfBuilder(10, 10).Build());
  TMetafile& m = *mp;
  TMemoryStream s;
  s.WriteBuffer(junk.data(), 64);
  s.SetPosition(0);
  EXPECT_THROW(m.LoadFromStream(s), EInvalidGraphic);
  EXPECT_FALSE(m.Enhanced());
  EXPECT_EQ(m.Width(), 10);
}

TEST(MetafileWmf, RectangleCoversLeftToRightMinusOne) {
  WmfBuilder w(12, 8);
  WmfBrush(w, kRed);
  WmfPen(w, 0, 1, kBlue);
  w.Rec(0x012D, {0});
  w.Rec(0x012D, {1});
  w.Rec(0x041B, {6, 9, 2, 2});  // bottom, right, top, left
  auto bp = Render(w.Build());
  const TBitmap& b = *bp;
  EXPECT_EQ(Row(b, 1, kBlue), "............");
  EXPECT_EQ(Row(b, 2, kBlue), "..#######...");
  EXPECT_EQ(Row(b, 3, kRed), "..?#####?...");  // ? the blue outline
  EXPECT_EQ(Px(b, 2, 3), kBlue);
  EXPECT_EQ(Px(b, 8, 3), kBlue);
  EXPECT_EQ(Row(b, 5, kBlue), "..#######...");
  EXPECT_EQ(Row(b, 6, kBlue), "............");
}

TEST(MetafileWmf, LinesLeaveOutTheirEndPoint) {
  WmfBuilder w(12, 4);
  w.Rec(0x0214, {1, 2});  // MoveTo y, x
  w.Rec(0x0213, {1, 9});  // LineTo
  w.Rec(0x0325, {3, 0, 3, 4, 3, 4, 3});  // Polyline (0,3)-(4,3)-(4,3)
  auto bp = Render(w.Build());
  const TBitmap& b = *bp;
  EXPECT_EQ(Row(b, 1, 0), "..#######...");
  EXPECT_EQ(Row(b, 3, 0), "####........");
}

TEST(MetafileWmf, ClipAndSaveRestore) {
  WmfBuilder w(10, 10);
  WmfBrush(w, kRed);
  WmfPen(w, 5, 1, 0);  // null pen
  w.Rec(0x012D, {0});
  w.Rec(0x012D, {1});
  w.Rec(0x001E, {});                  // SaveDC
  w.Rec(0x0416, {5, 4, 0, 0});        // IntersectClipRect bottom, right, top, left
  w.Rec(0x041B, {10, 10, 0, 0});
  w.Rec(0x0127, {-1});                // RestoreDC: clip gone again
  w.Rec(0x041B, {10, 10, 8, 0});
  auto bp = Render(w.Build());
  const TBitmap& b = *bp;
  EXPECT_EQ(Row(b, 0, kRed), "####......");
  EXPECT_EQ(Row(b, 4, kRed), "####......");
  EXPECT_EQ(Row(b, 5, kRed), "..........");
  EXPECT_EQ(Row(b, 8, kRed), "##########");
}

TEST(MetafileWmf, PolygonFillModes) {
  // Two nested squares drawn as one polygon pair: even-odd leaves the hole.
  for (int mode : {1, 2}) {
    WmfBuilder w(10, 10);
    WmfBrush(w, kRed);
    WmfPen(w, 5, 1, 0);
    w.Rec(0x012D, {0});
    w.Rec(0x012D, {1});
    w.Rec(0x0106, {mode});
    w.Rec(0x0538, {2, 4, 4, 0, 0, 10, 0, 10, 10, 0, 10, 3, 3, 7, 3, 7, 7, 3, 7});
    auto bp = Render(w.Build());
  const TBitmap& b = *bp;
    EXPECT_EQ(Row(b, 5, kRed), mode == 1 ? "###....###" : "##########") << mode;
    EXPECT_EQ(Row(b, 9, kRed), "##########");
  }
}

TEST(MetafileWmf, EllipseArcPieChord) {
  WmfBuilder w(40, 40);
  WmfBrush(w, kRed);
  w.Rec(0x012D, {0});
  w.Rec(0x0418, {20, 20, 0, 0});  // Ellipse in (0,0)-(20,20)
  // Pie of the right half of (20,0)-(40,20): from the bottom to the top, counter-clockwise.
  w.Rec(0x081A, {0, 30, 20, 30, 20, 40, 0, 20});
  w.Rec(0x0830, {30, 10, 30, 30, 40, 20, 20, 0});  // Chord in (0,20)-(20,40)
  w.Rec(0x0817, {30, 30, 30, 30, 40, 40, 20, 20});  // full Arc
  auto bp = Render(w.Build());
  const TBitmap& b = *bp;
  EXPECT_EQ(Px(b, 10, 10), kRed);
  EXPECT_EQ(Px(b, 0, 0), kBg);
  EXPECT_EQ(Px(b, 19, 19), kBg);
  EXPECT_EQ(Px(b, 0, 10), 0u);   // outline at the left end
  EXPECT_EQ(Px(b, 35, 10), kRed);  // right half of the pie
  EXPECT_EQ(Px(b, 25, 10), kBg);   // left half stays
  EXPECT_EQ(Px(b, 30, 30), kBg);   // arc centre: not filled
  EXPECT_EQ(Px(b, 20, 30), 0u);    // arc outline at its left end
}

TEST(MetafileWmf, HatchedBrushAndTransparency) {
  for (int mode : {1, 2}) {
    WmfBuilder w(8, 8);
    w.Rec(0x0201, {WmfBuilder::Lo(kGreen), WmfBuilder::Hi(kGreen)});
    w.Rec(0x0102, {mode});
    WmfBrush(w, kBlue, 2, 0);  // horizontal hatch
    WmfPen(w, 5, 1, 0);
    w.Rec(0x012D, {0});
    w.Rec(0x012D, {1});
    w.Rec(0x041B, {8, 8, 0, 0});
    auto bp = Render(w.Build());
  const TBitmap& b = *bp;
    EXPECT_EQ(Row(b, 0, kBlue), "########");
    EXPECT_EQ(Px(b, 3, 3), mode == 2 ? kGreen : kBg);
  }
}

TEST(MetafileWmf, WindowMappingScales) {
  WmfBuilder w(100, 100, 960);  // 10 x 10 pixels
  WmfBrush(w, kRed);
  WmfPen(w, 5, 1, 0);
  w.Rec(0x012D, {0});
  w.Rec(0x012D, {1});
  w.Rec(0x041B, {50, 50, 0, 0});
  auto bp = Render(w.Build());
  const TBitmap& b = *bp;
  ASSERT_EQ(b.Width(), 10);
  EXPECT_EQ(Row(b, 4, kRed), "#####.....");
  EXPECT_EQ(Row(b, 5, kRed), "..........");
}

TEST(MetafileWmf, StretchDibScalesEachPixel) {
  WmfBuilder w(4, 4);
  std::vector<uint8_t> p;
  WmfBuilder::Dword(p, 0x00CC0020);  // SRCCOPY
  // usage, source height, width, y, x, destination height, width, y, x
  for (int v : {0, 2, 2, 0, 0, 4, 4, 0, 0}) WmfBuilder::Word(p, static_cast<uint16_t>(v));
  std::vector<uint8_t> dib = PackedDib24(2, 2, {kRed, kGreen, kBlue, 0});
  p.insert(p.end(), dib.begin(), dib.end());
  w.Raw(0x0F43, p);
  auto bp = Render(w.Build());
  const TBitmap& b = *bp;
  EXPECT_EQ(Px(b, 0, 0), kRed);
  EXPECT_EQ(Px(b, 1, 1), kRed);
  EXPECT_EQ(Px(b, 3, 0), kGreen);
  EXPECT_EQ(Px(b, 0, 3), kBlue);
  EXPECT_EQ(Px(b, 3, 3), 0u);
}

TEST(MetafileWmf, TextThroughTheFontEngine) {
  auto old = SetFontEngine(CreateSyntheticFontEngine());
  WmfBuilder w(40, 20);
  std::vector<uint8_t> font;
  for (int v : {-8, 0, 0, 0, 400}) WmfBuilder::Word(font, static_cast<uint16_t>(v));
  for (int i = 0; i < 8; ++i) font.push_back(0);
  for (char c : std::string("Sans")) font.push_back(static_cast<uint8_t>(c));
  font.push_back(0);
  w.Raw(0x02FB, font);
  w.Rec(0x012D, {0});
  w.Rec(0x0209, {WmfBuilder::Lo(kRed), WmfBuilder::Hi(kRed)});
  w.Rec(0x0102, {1});
  // TextOut "AB" at (2, 3): em 8 gives boxes 3 wide, 6 high, advance 4.
  w.Rec(0x0521, {2, 'A' | ('B' << 8), 3, 2});
  auto bp = Render(w.Build());
  const TBitmap& b = *bp;
  SetFontEngine(std::move(old));
  EXPECT_EQ(Row(b, 2, kRed), std::string(40, '.'));
  EXPECT_EQ(Row(b, 3, kRed).substr(0, 12), "..###.###...");
  EXPECT_EQ(Row(b, 8, kRed).substr(0, 12), "..###.###...");
  EXPECT_EQ(Row(b, 9, kRed).substr(0, 12), "............");
}

TEST(MetafileWmf, LyingRecordsAreSkipped) {
  WmfBuilder w(8, 8);
  WmfBrush(w, kRed);
  w.Rec(0x012D, {0});
  w.Rec(0x012D, {300});                     // no such object
  w.Rec(0x0324, {900, 0, 0, 8, 0});         // polygon with far more points than bytes
  w.Rec(0x0538, {3, 1, 1});                 // poly-polygon short of its counts
  w.Rec(0x041B, {4, 4, 0, 0});
  std::vector<uint8_t> bytes = w.Build();
  auto bp = Render(bytes);
  const TBitmap& b = *bp;
  EXPECT_EQ(Px(b, 1, 1), kRed);
  EXPECT_EQ(Px(b, 6, 6), kBg);
  // Cut short inside the last record: what came before still plays.
  bytes.resize(bytes.size() - 10);
  auto cp = Render(bytes);
  const TBitmap& c = *cp;
  EXPECT_EQ(Px(c, 1, 1), kBg);
  EXPECT_EQ(c.Width(), 8);
}

namespace {
void EmfSolid(EmfBuilder& e, uint32_t index, uint32_t color) {
  e.Rec(39, {index, 0, color, 0});
  e.Rec(37, {index});
}
void EmfNullPen(EmfBuilder& e) { e.Rec(37, {0x80000008}); }
}  // namespace

TEST(MetafileEmf, RectanglesPolygonsAndClip) {
  EmfBuilder e(48, 48);
  EmfSolid(e, 1, kRed);
  EmfNullPen(e);
  e.Rec(43, {2, 2, 10, 6});                          // Rectangle
  e.Rec(86, {0, 0, 0, 0, 4, (20 << 16) | 0, (20 << 16) | 8, (28 << 16) | 8, (28 << 16) | 0});  // Polygon16
  e.Rec(30, {30, 30, 34, 34});                       // IntersectClipRect
  e.Rec(43, {0, 0, 48, 48});
  auto bp = Render(e.Build());
  const TBitmap& b = *bp;
  EXPECT_EQ(Row(b, 2, kRed).substr(0, 12), "..########..");
  EXPECT_EQ(Row(b, 6, kRed).substr(0, 12), "............");
  EXPECT_EQ(Row(b, 24, kRed).substr(0, 10), "########..");
  EXPECT_EQ(Row(b, 28, kRed).substr(0, 10), "..........");
  EXPECT_EQ(Row(b, 31, kRed).substr(28, 8), "..####..");
}

TEST(MetafileEmf, PathsAndWorldTransform) {
  EmfBuilder e(48, 48);
  EmfSolid(e, 1, kBlue);
  EmfNullPen(e);
  e.Rec(59, {});            // BeginPath
  e.Rec(27, {0, 0});        // MoveTo
  e.Rec(54, {10, 0});
  e.Rec(54, {10, 10});
  e.Rec(54, {0, 10});
  e.Rec(61, {});            // CloseFigure
  e.Rec(60, {});            // EndPath
  e.Rec(62, {0, 0, 0, 0});  // FillPath
  std::vector<uint8_t> x;
  for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 20.0f, 30.0f}) EmfBuilder::Float(x, f);
  e.Raw(35, x);             // SetWorldTransform: move by (20, 30)
  e.Rec(43, {0, 0, 4, 4});
  auto bp = Render(e.Build());
  const TBitmap& b = *bp;
  EXPECT_EQ(Row(b, 5, kBlue).substr(0, 12), "##########..");
  EXPECT_EQ(Row(b, 10, kBlue).substr(0, 12), "............");
  EXPECT_EQ(Row(b, 31, kBlue).substr(18, 8), "..####..");
}

TEST(MetafileEmf, StretchDibitsAndLines) {
  EmfBuilder e(48, 48);
  std::vector<uint8_t> dib = PackedDib24(2, 2, {kRed, kGreen, kBlue, 0});
  std::vector<uint8_t> p;
  auto d = [&](uint32_t v) { WmfBuilder::Dword(p, v); };
  d(0), d(0), d(0), d(0);               // bounds
  d(4), d(4), d(0), d(0), d(2), d(2);    // xDest, yDest, xSrc, ySrc, cxSrc, cySrc
  d(80), d(40), d(120), d(16);           // offBmi, cbBmi, offBits, cbBits (record offsets)
  d(0), d(0x00CC0020), d(8), d(8);       // usage, rop, cxDest, cyDest
  p.insert(p.end(), dib.begin(), dib.end());
  e.Raw(81, p);
  e.Rec(27, {0, 20});
  e.Rec(54, {6, 20});                    // LineTo without end point
  auto bp = Render(e.Build());
  const TBitmap& b = *bp;
  EXPECT_EQ(Px(b, 4, 4), kRed);
  EXPECT_EQ(Px(b, 7, 7), kRed);
  EXPECT_EQ(Px(b, 8, 4), kGreen);
  EXPECT_EQ(Px(b, 4, 8), kBlue);
  EXPECT_EQ(Px(b, 12, 12), kBg);
  EXPECT_EQ(Row(b, 20, 0).substr(0, 8), "######..");
}

TEST(MetafileEmf, TextAndSkippedRecords) {
  auto old = SetFontEngine(CreateSyntheticFontEngine());
  EmfBuilder e(48, 48);
  std::vector<uint8_t> f;
  auto d = [&](uint32_t v) { WmfBuilder::Dword(f, v); };
  d(1), d(static_cast<uint32_t>(-8)), d(0), d(0), d(0), d(400), d(0), d(0), d(0);
  for (int i = 0; i < 64; ++i) f.push_back(0);
  e.Raw(82, f);
  e.Rec(37, {1});
  e.Rec(24, {kRed});
  e.Rec(18, {1});
  e.Rec(70, {8, 0x2B464D45, 0});  // an EMF+ comment
  e.Rec(37, {77});                // no such handle
  std::vector<uint8_t> t;
  auto td = [&](uint32_t v) { WmfBuilder::Dword(t, v); };
  td(0), td(0), td(0), td(0), td(1), td(0), td(0);  // bounds, mode, scales
  td(2), td(5), td(1), td(76), td(0), td(0), td(0), td(0), td(0), td(0);  // ref (2,5), 1 char at 76
  WmfBuilder::Word(t, 'X'), WmfBuilder::Word(t, 0);
  e.Raw(84, t);
  auto bp = Render(e.Build());
  const TBitmap& b = *bp;
  SetFontEngine(std::move(old));
  EXPECT_EQ(Row(b, 5, kRed).substr(0, 8), "..###...");
  EXPECT_EQ(Row(b, 10, kRed).substr(0, 8), "..###...");
  EXPECT_EQ(Row(b, 11, kRed).substr(0, 8), "........");
}

// Cut-out clip rectangles: a full-page fill after ExcludeClipRect leaves
// the rectangle (right and bottom edges excluded) untouched; SaveDC and
// RestoreDC bring back the clip as it was; a clip narrowed to a cut-out
// leaves nothing to draw in.
TEST(MetafileClip, ExcludedRectanglesInWmfAndEmf) {
  WmfBuilder w(16, 8);
  WmfBrush(w, kRed);    // object 0
  WmfPen(w, 5, 0, 0);   // null pen, object 1
  w.Rec(0x012D, {0});
  w.Rec(0x012D, {1});
  w.Rec(0x0415, {6, 5, 2, 3});     // ExcludeClipRect left 3, top 2, right 5, bottom 6
  w.Rec(0x0415, {9, 20, 7, 12});   // a second one, partly outside the page
  w.Rec(0x041B, {8, 16, 0, 0});    // Rectangle over the page
  auto wb = Render(w.Build());
  EXPECT_EQ(Row(*wb, 1, kRed), "################");
  EXPECT_EQ(Row(*wb, 2, kRed), "###..###########");
  EXPECT_EQ(Row(*wb, 5, kRed), "###..###########");
  EXPECT_EQ(Row(*wb, 6, kRed), "################");
  EXPECT_EQ(Row(*wb, 7, kRed), "############....");

  EmfBuilder e(48, 48);
  EmfSolid(e, 1, kBlue);
  EmfNullPen(e);
  e.Rec(33, {});                   // SaveDC
  e.Rec(29, {10, 10, 20, 14});     // ExcludeClipRect
  e.Rec(43, {0, 0, 48, 16});
  e.Rec(34, {static_cast<uint32_t>(-1)});  // RestoreDC: the cut-out is gone
  e.Rec(43, {0, 20, 48, 24});
  e.Rec(29, {0, 30, 48, 48});      // all of the rows 30..47
  e.Rec(30, {0, 30, 48, 48});      // the clip is now only those rows: nothing is left
  e.Rec(43, {0, 0, 48, 48});
  auto eb = Render(e.Build());
  const std::string full(48, '#');
  EXPECT_EQ(Row(*eb, 9, kBlue), full);
  EXPECT_EQ(Row(*eb, 10, kBlue), std::string(10, '#') + std::string(10, '.') + std::string(28, '#'));
  EXPECT_EQ(Row(*eb, 13, kBlue), std::string(10, '#') + std::string(10, '.') + std::string(28, '#'));
  EXPECT_EQ(Row(*eb, 14, kBlue), full);
  EXPECT_EQ(Row(*eb, 21, kBlue), full);
  EXPECT_EQ(Row(*eb, 17, kBlue), std::string(48, '.'));
  EXPECT_EQ(Row(*eb, 35, kBlue), std::string(48, '.'));
}

// A clip region record clips to its rectangles, not to their bounding box;
// the canvas's own clip holds for the whole picture.
TEST(MetafileClip, RegionRecordAndCanvasClip) {
  EmfBuilder e(16, 4);
  EmfSolid(e, 1, kRed);
  EmfNullPen(e);
  // ExtSelectClipRgn (copy) with the rectangles 2..5 and 9..12 of rows 0..3.
  e.Rec(75, {64, 5, 32, 1, 2, 32, 2, 0, 12, 4, 2, 0, 5, 4, 9, 0, 12, 4});
  e.Rec(43, {0, 0, 17, 5});
  auto b = Render(e.Build());
  EXPECT_EQ(Row(*b, 1, kRed), "..###....###....");

  EmfBuilder all(16, 4);
  EmfSolid(all, 1, kRed);
  EmfNullPen(all);
  all.Rec(43, {0, 0, 17, 5});
  auto m = Load(all.Build());
  TBitmap c;
  c.SetPixelFormat(pf24bit);
  c.SetSize(16, 4);
  c.Canvas().Brush.Color = static_cast<TColor>(kBg);
  c.Canvas().FillRect(Rect(0, 0, 16, 4));
  const TPixelRegion ring = *TPixelRegion::Combine(TPixelRegion::FromRect(Rect(1, 0, 15, 4)), TPixelRegion::FromRect(Rect(4, 1, 12, 3)),
                                         RGN_DIFF);
  c.Canvas().SetClipRegion(&ring);
  c.Canvas().Draw(0, 0, *m);
  EXPECT_EQ(Row(c, 0, kRed), ".##############.");
  EXPECT_EQ(Row(c, 1, kRed), ".###........###.");
  EXPECT_EQ(Row(c, 3, kRed), ".##############.");
}

}  // namespace metafile_test
