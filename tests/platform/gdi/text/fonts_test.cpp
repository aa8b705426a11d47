#include "platform/gdi/text/fonts.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/graphics.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace fonts_test {

namespace {

// The pixels of `b` as rows of characters: '.' white, '#' the font colour
// (red), 'b' the brush colour (blue), '?' anything else.
std::vector<std::string> Picture(const TBitmap& b) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < b.Width(); ++x) {
      const TColor c = b.GetPixelColor(x, y);
      row += c == clWhite ? '.' : c == clRed ? '#' : c == clBlue ? 'b' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(Font, SizeAndHeightFollowEachOther) {
  TFont f;
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.Size(), 8);  // -MulDiv(-11, 72, 96) = -(-8.25 rounded)
  EXPECT_EQ(f.Color, clWindowText);
  EXPECT_EQ(f.Charset, DEFAULT_CHARSET);
  EXPECT_TRUE(f.Style.empty());
  f.SetSize(9);
  EXPECT_EQ(f.Height(), -12);
  f.SetHeight(-16);
  EXPECT_EQ(f.Size(), 12);
  f.PixelsPerInch = 120;
  f.SetSize(10);
  EXPECT_EQ(f.Height(), -17);  // 16.67 rounded
  f.SetHeight(20);             // a cell height
  EXPECT_EQ(f.Size(), -12);
  TFont g;
  g.Assign(f);
  EXPECT_EQ(g, f);
  EXPECT_EQ(MulDiv(5, 3, 2), 8);  // halves away from zero
  EXPECT_EQ(MulDiv(-5, 3, 2), -8);
  EXPECT_EQ(MulDiv(7, 1, -2), -4);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(CanvasText, SyntheticMetricsMeasureText) {
  EngineScope scope(CreateSyntheticFontEngine());
  auto b = WhiteBitmap(4, 4);
  TCanvas& c = b->Canvas();
  c.Font.SetHeight(-12);  // em 12: ascent 9, descent 3, advance 6
  EXPECT_EQ(c.TextWidth("Hi"), 12);
  EXPECT_EQ(c.TextHeight("Hi"), 12);
  EXPECT_EQ(c.TextWidth("\xC3\xA9t\xC3\xA9"), 18);  // UTF-8: three characters
  TSize e = c.TextExtent("");
  EXPECT_EQ(e.cx, 0);
  EXPECT_EQ(e.cy, 12);
  c.Font.Style.insert(fsBold);
  EXPECT_EQ(c.TextWidth("Hi"), 14);
  c.Font.SetHeight(0);  // the engine's default size
  EXPECT_EQ(c.TextHeight("x"), 12);
}

// An engine that counts the glyph advances asked of it.
class CountingEngine : public TFontEngine {
 public:
  explicit CountingEngine(int32_t& Asked) : asked_(Asked) {}
  bool GetMetrics(const TFontSpec& spec, TFontMetrics& metrics) override { return inner_->GetMetrics(spec, metrics); }
  bool GetGlyph(const TFontSpec& spec, char32_t code, TGlyphImage& glyph) override {
    return inner_->GetGlyph(spec, code, glyph);
  }
  int32_t GetAdvance(const TFontSpec& spec, char32_t code) override {
    ++asked_;
    return inner_->GetAdvance(spec, code);
  }

 private:
  std::unique_ptr<TFontEngine> inner_ = CreateSyntheticFontEngine();
  int32_t& asked_;
};

// Measures that need no glyph ask for none: no text has no width (no
// engine is started for it), and a height is the font's.
TEST(CanvasText, MeasuresThatNeedNoGlyphAskForNone) {
  auto b = WhiteBitmap(4, 4);
  TCanvas& c = b->Canvas();
  {
    EngineScope scope(nullptr);
    EXPECT_EQ(c.TextWidth(""), 0);
    std::unique_ptr<TFontEngine> made = SetFontEngine(nullptr);
    EXPECT_EQ(made, nullptr) << "measuring no text started a font engine";
  }
  int32_t asked = 0;
  EngineScope scope(std::make_unique<CountingEngine>(asked));
  c.Font.SetHeight(-12);
  EXPECT_EQ(c.TextHeight("Ag"), 12);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(c.TextWidth("Ag"), 12);
  EXPECT_EQ(asked, 2);
}

TEST(CanvasText, TextOutDrawsGlyphsAtTheCellTopLeft) {
  EngineScope scope(CreateSyntheticFontEngine());
  auto b = WhiteBitmap(16, 12);
  TCanvas& c = b->Canvas();
  c.Font.SetHeight(-8);  // ascent 6, descent 2, advance 4, boxes 3 x 6
  c.Font.Color = clRed;
  c.Brush.Style = bsClear;
  c.TextOut(2, 3, "A B");
  const std::vector<std::string> expected = {
      "................",  //
      "................",  //
      "................",  //
      "..###.....###...",  // baseline 3 + 6 = 9: boxes on rows 3..8
      "..###.....###...",  //
      "..###.....###...",  //
      "..###.....###...",  //
      "..###.....###...",  //
      "..###.....###...",  //
      "................",  //
      "................",  //
      "................",  //
  };
  EXPECT_EQ(Picture(*b), expected);
  EXPECT_EQ(c.PenPos.X, 14);
  EXPECT_EQ(c.PenPos.Y, 3);
}

TEST(CanvasText, BrushFillsTheCellAndLinesRunUnderTheText) {
  EngineScope scope(CreateSyntheticFontEngine());
  auto b = WhiteBitmap(12, 12);
  TCanvas& c = b->Canvas();
  c.Font.SetHeight(-8);
  c.Font.Color = clRed;
  c.Font.Style = {fsUnderline, fsStrikeOut};
  c.Brush.Color = clBlue;
  c.Brush.Style = bsSolid;
  c.TextOut(1, 1, "x y");
  const std::vector<std::string> expected = {
      "............",  //
      ".###bbbbb###",  // cell rows 1..8, columns 1..12 clipped to 11
      ".###bbbbb###",  //
      ".###bbbbb###",  //
      ".###########",  // strike-out: baseline 7 minus 3
      ".###bbbbb###",  //
      ".###bbbbb###",  //
      ".###########",  // underline: the row below the boxes
      ".bbbbbbbbbbb",  //
      "............",  //
      "............",  //
      "............",  //
  };
  EXPECT_EQ(Picture(*b), expected);
}

TEST(CanvasText, TextOffTheBitmapIsClipped) {
  EngineScope scope(CreateSyntheticFontEngine());
  auto b = WhiteBitmap(4, 4);
  TCanvas& c = b->Canvas();
  c.Font.SetHeight(-8);
  c.Font.Color = clRed;
  c.Brush.Style = bsClear;
  c.TextOut(-2, -4, "AB");  // box A at columns -2..0, rows -4..1; B at 2..4
  const std::vector<std::string> expected = {"#.##", "#.##", "....", "...."};
  EXPECT_EQ(Picture(*b), expected);
  c.TextOut(1000, 1000, std::string(100, 'W'));
  c.TextOut(-100000, 0, std::string(100, 'W'));
  EXPECT_EQ(Picture(*b), expected);
  EXPECT_EQ(c.PenPos.X, -100000 + 400);
}

TEST(CanvasText, SystemFontsThroughFreeType) {
  std::unique_ptr<TFontEngine> engine = CreateFreeTypeFontEngine();
  TFontMetrics m;
  TFontSpec probe;
  probe.Name = "DejaVu Sans";
  probe.Height = -20;
  if (!engine || !engine->GetMetrics(probe, m)) GTEST_SKIP() << "no system font found";
  EXPECT_GE(m.Ascent + m.Descent, 20);
  EXPECT_LE(m.Ascent + m.Descent, 30);
  EngineScope scope(std::move(engine));

  auto b = WhiteBitmap(80, 40);
  TCanvas& c = b->Canvas();
  c.Font.Name = "DejaVu Sans";
  c.Font.SetHeight(-20);
  c.Font.Color = clBlack;
  c.Brush.Style = bsClear;
  EXPECT_LT(c.TextWidth("iiii"), c.TextWidth("WWWW"));
  EXPECT_EQ(c.TextWidth("AB"), c.TextWidth("A") + c.TextWidth("B"));
  const TSize size = c.TextExtent("Hg");
  c.TextOut(10, 5, "Hg");
  // Ink only inside the text cell; the cell holds dark and partly covered pixels.
  std::set<TColor> inside;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 80; ++x) {
      const TColor p = b->GetPixelColor(x, y);
      const bool inCell = x >= 10 && x < 10 + size.cx && y >= 5 && y < 5 + size.cy;
      if (!inCell) EXPECT_EQ(p, clWhite) << x << "," << y;
      else inside.insert(p);
    }
  EXPECT_TRUE(inside.count(clBlack));
  EXPECT_GT(inside.size(), 3u);  // anti-aliased edges

  const int32_t regular = c.TextWidth("Hello");
  c.Font.Style.insert(fsBold);
  EXPECT_GT(c.TextWidth("Hello"), regular);
  // A cell height asks for a font whose ascent plus descent is about it.
  c.Font.SetHeight(24);
  EXPECT_NEAR(c.TextHeight("x"), 24, 1);
  // A face the system lacks is matched to another one.
  c.Font.Name = "No Such Face 4711";
  EXPECT_GT(c.TextWidth("x"), 0);
}

}  // namespace fonts_test
