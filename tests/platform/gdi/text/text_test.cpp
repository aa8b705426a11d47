#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/text/logfont.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace text_test {

namespace {
// White, with a clear brush and a red synthetic-size font.
std::unique_ptr<TBitmap> White(int32_t w, int32_t h, TPixelFormat format = pf24bit) {
  auto b = WhiteBitmap(w, h, format);
  b->Canvas().Brush.Style = bsClear;
  b->Canvas().Font.Color = clRed;
  b->Canvas().Font.SetHeight(-8);  // em 8: ascent 6, descent 2, advance 4, boxes 3 x 6
  return b;
}

// The box of the red pixels.
TRect Ink(const TBitmap& b) {
  TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.GetPixelColor(x, y) == clRed)
        r = Rect(std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1));
  return r;
}

// One glyph whose two columns have coverage 100 and 200, for blending.
class TwoToneEngine final : public TFontEngine {
 public:
  bool GetMetrics(const TFontSpec&, TFontMetrics& m) override {
    m.Ascent = 1, m.Descent = 0;
    return true;
  }
  bool GetGlyph(const TFontSpec&, char32_t, TGlyphImage& g) override {
    g.Advance = 2, g.Left = 0, g.Top = 1, g.Width = 2, g.Height = 1;
    g.Coverage = {100, 200};
    return true;
  }
};
}  // namespace

TEST(SyntheticMetrics, NegativeIsTheEmPositiveTheCell) {
  EngineScope scope(CreateSyntheticFontEngine());
  TFontEngine& e = FontEngine();
  struct TCase {
    int32_t Height, Ascent, Descent, Leading, Advance;
  };
  // Positive h: em = h - h div 5, leading h div 5; descent em div 4.
  const TCase cases[] = {{-12, 9, 3, 0, 6}, {0, 9, 3, 0, 6}, {15, 12, 3, 3, 6}, {13, 11, 2, 2, 5},
                         {4, 3, 1, 0, 2},   {-1, 1, 0, 0, 1}, {1, 1, 0, 0, 1},  {-100000, 1536, 512, 0, 1024}};
  for (const TCase& c : cases) {
    TFontSpec spec;
    spec.Height = c.Height;
    TFontMetrics m;
    ASSERT_TRUE(e.GetMetrics(spec, m));
    EXPECT_EQ(m.Ascent, c.Ascent) << c.Height;
    EXPECT_EQ(m.Descent, c.Descent) << c.Height;
    EXPECT_EQ(m.InternalLeading, c.Leading) << c.Height;
    EXPECT_EQ(e.GetAdvance(spec, U'x'), c.Advance) << c.Height;
    if (c.Height > 0 && c.Height < 100) {
      EXPECT_EQ(m.Ascent + m.Descent, c.Height);
    }
  }
  auto b = White(4, 4);
  b->Canvas().Font.SetHeight(15);
  EXPECT_EQ(b->Canvas().TextHeight("x"), 15);
  TGlyphMetrics gm;
  EXPECT_EQ(GetGlyphOutline(b->Canvas().Handle(), U'x', GGO_METRICS, &gm), 0u);
  EXPECT_EQ(gm.gmBlackBoxX, 5u);
  EXPECT_EQ(gm.gmBlackBoxY, 9u);
  EXPECT_EQ(gm.gmptGlyphOrigin.Y, 9);
  EXPECT_EQ(gm.gmCellIncX, 6);
  EXPECT_EQ(GetGlyphOutline(0, U'x', GGO_METRICS, &gm), GDI_ERROR);
}

// "AB" (8 wide, glyph boxes 3 x 6 above the baseline) at (20, 10) for each
// alignment: the inked box.
TEST(TextAlign, ReferencePointTable) {
  EngineScope scope(CreateSyntheticFontEngine());
  struct TCase {
    uint32_t Align;
    TRect Box;
  };
  const TCase cases[] = {
      {TA_TOP | TA_LEFT, Rect(20, 10, 27, 16)},      {TA_TOP | TA_CENTER, Rect(16, 10, 23, 16)},
      {TA_TOP | TA_RIGHT, Rect(12, 10, 19, 16)},     {TA_BASELINE | TA_LEFT, Rect(20, 4, 27, 10)},
      {TA_BASELINE | TA_CENTER, Rect(16, 4, 23, 10)}, {TA_BASELINE | TA_RIGHT, Rect(12, 4, 19, 10)},
      {TA_BOTTOM | TA_LEFT, Rect(20, 2, 27, 8)},     {TA_BOTTOM | TA_CENTER, Rect(16, 2, 23, 8)},
      {TA_BOTTOM | TA_RIGHT, Rect(12, 2, 19, 8)},
  };
  EXPECT_EQ(TA_BASELINE | TA_LEFT, 24u);
  EXPECT_EQ(TA_BASELINE | TA_CENTER, 30u);
  for (const TCase& c : cases) {
    auto b = White(40, 20);
    ASSERT_NE(SetTextAlign(b->Canvas().Handle(), c.Align), GDI_ERROR);
    b->Canvas().TextOut(20, 10, "AB");
    const TRect ink = Ink(*b);
    EXPECT_EQ(ink.Left, c.Box.Left) << c.Align;
    EXPECT_EQ(ink.Top, c.Box.Top) << c.Align;
    EXPECT_EQ(ink.Right, c.Box.Right) << c.Align;
    EXPECT_EQ(ink.Bottom, c.Box.Bottom) << c.Align;
    // The gap between the two boxes stays white.
    EXPECT_EQ(b->GetPixelColor(c.Box.Left + 3, c.Box.Top), clWhite) << c.Align;
  }
}

// Escapement 900 turns the text a quarter counter-clockwise about the
// reference point: it runs upwards, the glyph bottoms face right.
TEST(TextEscapement, QuarterTurnsAboutTheReferencePoint) {
  EngineScope scope(CreateSyntheticFontEngine());
  struct TCase {
    int32_t Tenths;
    TRect Box;
  };
  // One "A" (box u 0..3, v 0..6 below the top of the cell) at (20, 20).
  const TCase cases[] = {{0, Rect(20, 20, 23, 26)},
                         {900, Rect(20, 17, 26, 20)},
                         {1800, Rect(17, 14, 20, 20)},
                         {2700, Rect(14, 20, 20, 23)},
                         {-900, Rect(14, 20, 20, 23)}};
  for (const TCase& c : cases) {
    auto b = White(40, 40);
    b->Canvas().Font.Orientation = c.Tenths;
    b->Canvas().TextOut(20, 20, "A");
    const TRect ink = Ink(*b);
    EXPECT_EQ(ink.Left, c.Box.Left) << c.Tenths;
    EXPECT_EQ(ink.Top, c.Box.Top) << c.Tenths;
    EXPECT_EQ(ink.Right, c.Box.Right) << c.Tenths;
    EXPECT_EQ(ink.Bottom, c.Box.Bottom) << c.Tenths;
  }
  // At 900 the opaque cell turns too: 8 rows high (the text's width) and 8
  // columns (ascent plus descent) wide.
  auto b = White(40, 40);
  TCanvas& c = b->Canvas();
  c.Brush.Style = bsSolid;
  c.Brush.Color = clBlue;
  c.Font.Orientation = 900;
  c.TextOut(20, 20, "AB");
  int blue = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) blue += b->GetPixelColor(x, y) == clBlue;
  EXPECT_EQ(blue, 8 * 8 - 2 * 3 * 6);
  EXPECT_EQ(Ink(*b).Top, 13);
  // An odd angle draws the glyphs without leaving the turned cell.
  auto d = White(40, 40);
  d->Canvas().Font.Orientation = 450;
  d->Canvas().TextOut(20, 20, "AB");
  const TRect ink = Ink(*d);
  EXPECT_GE(ink.Left, 20);
  EXPECT_LE(ink.Bottom, 26);
  EXPECT_LT(ink.Top, 16);
}

TEST(TextClip, ClippedExtTextOutChangesNothingOutside) {
  EngineScope scope(CreateSyntheticFontEngine());
  auto b = White(40, 20);
  TCanvas& c = b->Canvas();
  c.Brush.Style = bsSolid;
  c.Brush.Color = clBlue;
  c.Font.Style = {fsUnderline, fsStrikeOut};
  const TRect r = Rect(5, 3, 14, 9);
  c.TextRect(r, 2, 1, "WWWWWWWW");
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const TColor p = b->GetPixelColor(x, y);
      const bool in = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      if (!in) ASSERT_EQ(p, clWhite) << x << "," << y;
      else ASSERT_TRUE(p == clRed || p == clBlue) << x << "," << y;
    }
  EXPECT_EQ(b->GetPixelColor(5, 3), clBlue);  // the opaque rectangle reaches the corner
  EXPECT_EQ(b->GetPixelColor(6, 3), clRed);   // second glyph's first column (x 6)
  // A clear brush: no rectangle; and a transparent ExtTextOut without a
  // rectangle draws only glyphs.
  auto d = White(40, 20);
  d->Canvas().TextRect(r, 2, 1, "WWWWWWWW");
  EXPECT_EQ(d->GetPixelColor(5, 8), clWhite);
  EXPECT_EQ(Ink(*d).Left, 6);
  EXPECT_EQ(Ink(*d).Right, 13);
}

TEST(TextQuality, AliasedOrBlendedInRgbAndNearestOnIndexed) {
  EngineScope scope(std::make_unique<TwoToneEngine>());
  auto b = White(4, 1);
  b->Canvas().Font.Color = clBlack;
  b->Canvas().TextOut(0, 0, "x");
  // 255 x (1 - 100/255) = 155, 255 x (1 - 200/255) = 55
  EXPECT_EQ(b->GetPixelColor(0, 0), RGB(155, 155, 155));
  EXPECT_EQ(b->GetPixelColor(1, 0), RGB(55, 55, 55));
  auto a = White(4, 1);
  a->Canvas().Font.Color = clBlack;
  a->Canvas().Font.Quality = NONANTIALIASED_QUALITY;
  a->Canvas().TextOut(0, 0, "x");
  EXPECT_EQ(a->GetPixelColor(0, 0), clWhite);
  EXPECT_EQ(a->GetPixelColor(1, 0), clBlack);
  auto i = White(4, 1, pf4bit);
  i->Canvas().Font.Color = clBlack;
  i->Canvas().TextOut(0, 0, "x");
  EXPECT_EQ(i->GetPixelColor(0, 0), clGray);   // 155 is nearest the 16-colour gray
  EXPECT_EQ(i->GetPixelColor(1, 0), clBlack);  // 55 nearest black
}

TEST(LogFont, RecordLayoutAndRoundTrip) {
  static_assert(sizeof(TLogFont) == 60);
  EXPECT_EQ(offsetof(TLogFont, lfItalic), 20u);
  EXPECT_EQ(offsetof(TLogFont, lfFaceName), 28u);
  TFont f;
  f.Name = "Liberation Sans";
  f.SetHeight(-17);
  f.Style = {fsBold, fsUnderline};
  f.Charset = 204;
  f.Orientation = 450;
  f.Quality = NONANTIALIASED_QUALITY;
  const TLogFont lf = LogFontOf(f);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfEscapement, 450);
  TFont g;
  AssignLogFont(g, lf);
  EXPECT_EQ(g, f);
  // Through a font handle and back.
  const HFONT h = CreateFontIndirect(lf);
  TLogFont back;
  EXPECT_EQ(GetObject(h, 0, nullptr), 60);
  EXPECT_EQ(GetObject(h, 59, &back), 0);
  ASSERT_EQ(GetObject(h, sizeof back, &back), 60);
  EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
  // 699 is not bold, 700 and above are.
  TLogFont w = lf;
  for (auto [weight, bold] : {std::pair{699, false}, {700, true}, {1000, true}, {400, false}}) {
    w.lfWeight = weight;
    AssignLogFont(g, w);
    EXPECT_EQ(g.Style.contains(fsBold), bold) << weight;
  }
}

TEST(LogFont, FaceNamesFitOnSequenceBoundaries) {
  TLogFont lf;
  // 15 two-byte characters are 30 bytes: kept with a NUL.
  std::string greek;
  for (int i = 0; i < 15; ++i) greek += "\xCE\xB1";
  SetLogFontFace(lf, greek);
  EXPECT_EQ(LogFontFace(lf), greek);
  // 16 of them (32 bytes) leave room for 15 before the NUL.
  SetLogFontFace(lf, greek + "\xCE\xB1");
  EXPECT_EQ(LogFontFace(lf), greek);
  EXPECT_EQ(lf.lfFaceName[30], 0);
  // A record without a NUL: cut at 32 bytes, less a sequence split there.
  std::memset(lf.lfFaceName, 'a', 30);
  lf.lfFaceName[30] = '\xE2';
  lf.lfFaceName[31] = '\x82';  // the first two bytes of a three-byte sequence
  EXPECT_EQ(LogFontFace(lf), std::string(30, 'a'));
  std::memset(lf.lfFaceName, 'b', 32);
  EXPECT_EQ(LogFontFace(lf), std::string(32, 'b'));
  lf.lfFaceName[29] = '\xE2', lf.lfFaceName[30] = '\x82', lf.lfFaceName[31] = '\xAC';  // a whole euro sign
  EXPECT_EQ(LogFontFace(lf), std::string(29, 'b') + "\xE2\x82\xAC");
}

}  // namespace text_test
