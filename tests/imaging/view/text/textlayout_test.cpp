// Layout and drawing of the formatted text control, computed by hand with the
// synthetic font engine. A font of height -12 has an em of 12: advances of
// 6 (7 bold), glyphs that are 5 x 9 boxes standing on the baseline, ascent 9,
// descent 3, no internal leading, cells 12 high. With no margins the box's
// origin is (1, 1) and its usable width the box width less 2; a line whose
// top is t has its baseline at t + 13 (line height less leading, plus the
// origin), glyph rows t + 4 .. t + 12 and cell rows t + 4 .. t + 15.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/text/imtextcontrol.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/testing/session.h"
#include "platform/ui/caret.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "tests/imaging/view/text/textcontrol_test_support.h"

namespace textlayout_test {

namespace {

constexpr TColor kInk = 0x000000;
constexpr TColor kPaper = 0xFFFFFF;   // character background
constexpr TColor kGround = 0xC0C0C0;  // the box's background

// A format of the synthetic font named "Test".
TIMCharFormat Format(int32_t height, TColor color = kInk, TColor back = kPaper, uint8_t align = imtaLeft,
                     uint8_t style = 0) {
  return MakeFormat("Test", height, style, color, back, align);
}

// A control without a parent, as the vector layer draws memos with, and a
// 24-bit bitmap to draw on.
class TextLayout : public ::testing::Test {
 protected:
  TextLayout() {
    c.DefaultFont.Name = "Test";
    c.DefaultFont.SetHeight(-12);
    c.DefaultFont.Color = kInk;
    c.DefaultBrush.Color = kPaper;
    c.BackgroundBrush.Color = kGround;
    c.BorderPen.Color = kGround;
    Surface(200, 120);
  }

  void Surface(int32_t w, int32_t h) {
    bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(w, h);
  }
  // Lends a text in the default format, or with one format per byte.
  void Lend(const std::string& text, const std::vector<TIMCharFormat>& formats = {},
            const std::vector<int32_t>& indexes = {}) {
    c.TextBuffer = text;
    c.Formats = formats;
    c.CharFormats = indexes;
    c.Reset();
  }
  void Render(int32_t w, int32_t h, int32_t x = 0, int32_t y = 0) {
    TIMCanvas canvas(bitmap->Canvas(), false, false);
    c.Render(canvas, x, y, w, h);
  }
  TColor Pixel(int32_t x, int32_t y) const { return bitmap->GetPixelColor(x, y); }
  // Whether the 5 x 9 glyph box of a character drawn at x on the line whose
  // top is t is all ink, and the cell column right of it paper.
  bool GlyphAt(int32_t x, int32_t t, TColor ink = kInk, TColor paper = kPaper) const {
    for (int32_t row = t + 4; row <= t + 12; ++row) {
      for (int32_t col = x; col < x + 5; ++col)
        if (Pixel(col, row) != ink) return false;
      if (Pixel(x + 5, row) != paper) return false;
    }
    return true;
  }
  std::vector<int32_t> Xs() const { return std::vector<int32_t>(c.CharX.begin(), c.CharX.begin() + c.TextLength + 1); }
  std::vector<int32_t> Ys() const { return std::vector<int32_t>(c.CharY.begin(), c.CharY.begin() + c.TextLength + 1); }

  Session session;
  TIMTextControl c;
  std::unique_ptr<TBitmap> bitmap;
};

TEST_F(TextLayout, PositionsAndCaretFollowTheLines) {
  struct Case {
    const char* text;
    int32_t lineSpacing;
    int32_t caretPos;
    int32_t caretX, caretY;
  };
  // Before a character the caret stands at its left edge, at the end of a
  // line after the last one's right edge, after a line feed at the start of
  // the next line (spacing included, where that line's characters stand).
  const Case cases[] = {
      {"ab\ncd", 0, 0, 1, 1},  {"ab\ncd", 0, 2, 13, 1}, {"ab\ncd", 0, 3, 1, 13}, {"ab\ncd", 0, 5, 13, 13},
      {"ab\ncd", 4, 4, 7, 17}, {"ab\n", 0, 3, 1, 13},   {"ab\n", 5, 3, 1, 18},   {"\nab", 0, 0, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.text) + " caret " + std::to_string(k.caretPos));
    Lend(k.text);
    c.LineSpacing = k.lineSpacing;
    c.CaretPos = k.caretPos;
    Render(100, 100);
    EXPECT_EQ(c.CaretX, k.caretX);
    EXPECT_EQ(c.CaretY, k.caretY);
    EXPECT_EQ(c.CaretHeight, 12);
    EXPECT_EQ(c.CharX[k.caretPos], k.caretX);
    EXPECT_EQ(c.CharY[k.caretPos], k.caretY);
  }
  Lend("ab\ncd");
  c.LineSpacing = 4;
  Render(100, 100);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{1, 7, 13, 1, 7, 13}));
  EXPECT_EQ(Ys(), (std::vector<int32_t>{1, 1, 1, 17, 17, 17}));
  EXPECT_TRUE(GlyphAt(1, 0) && GlyphAt(7, 0) && GlyphAt(1, 16) && GlyphAt(7, 16));
}

TEST_F(TextLayout, EmptyTextPutsTheCaretInsideTheMargins) {
  Lend("");
  c.MarginLeft = 10;
  c.MarginTop = 20;
  bitmap->Canvas().Font.SetHeight(-11);
  Render(100, 50);
  EXPECT_EQ(c.CaretX, 11);
  EXPECT_EQ(c.CaretY, 11);
  // The canvas font's height, as a caret height (its em, not a negative one).
  EXPECT_EQ(c.CaretHeight, 11);
}

// Width 100 leaves 98: a character fits while its pen position plus its
// width plus 2 stays below 98, so 15 characters fit a line.
TEST_F(TextLayout, LinesBreakAtSpacesAndInsideLongWords) {
  struct Case {
    std::string text;
    std::vector<int32_t> lineStarts;
  };
  const Case cases[] = {
      // The breaking space stays on the first line.
      {"aaaa bbbb cccc dddd", {0, 15}},
      {"aaaa bbbb ccc dddd", {0, 14}},
      // A word longer than the line is cut where it overflows.
      {std::string(20, 'a'), {0, 15}},
      // The second line starts with a space; it is no break for the long
      // word after it, which is cut where it overflows.
      {std::string(15, 'a') + "  " + std::string(20, 'b'), {0, 16, 31}},
      {"ab\n\ncd", {0, 3, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Lend(k.text);
    Render(100, 100);
    std::vector<int32_t> starts;
    for (int32_t p = 0; p < c.TextLength; ++p)
      if (p == 0 || c.CharY[p] != c.CharY[p - 1]) starts.push_back(p);
    EXPECT_EQ(starts, k.lineStarts);
    for (size_t line = 0; line < k.lineStarts.size(); ++line) {
      EXPECT_EQ(c.CharX[k.lineStarts[line]], 1);
      EXPECT_EQ(c.CharY[k.lineStarts[line]], 1 + 12 * static_cast<int32_t>(line));
    }
  }
}

TEST_F(TextLayout, RightAndCentredLinesArePlacedFromTheMeasuredPositions) {
  struct Case {
    uint8_t align;
    double marginLeft;
    int32_t firstX;
  };
  // "abc" ends at 19 as measured (origin 1 included): right gives an offset
  // of 98 - 19 - 1, centre (98 - 19) div 2. With a 10 % left margin the
  // origin is 11, the width 88 and the measured end 29.
  const Case cases[] = {
      {imtaLeft, 0, 1}, {imtaRight, 0, 79}, {imtaCenter, 0, 40}, {imtaRight, 10, 69}, {imtaCenter, 10, 40},
      {7, 0, 1},  // not an alignment: left
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.align) + " margin " + std::to_string(k.marginLeft));
    Lend("abc", {Format(-12, kInk, kPaper, k.align)}, {0, 0, 0});
    c.MarginLeft = k.marginLeft;
    Render(100, 60);
    EXPECT_EQ(Xs(), (std::vector<int32_t>{k.firstX, k.firstX + 6, k.firstX + 12, k.firstX + 18}));
    EXPECT_TRUE(GlyphAt(k.firstX, 0) && GlyphAt(k.firstX + 12, 0));
  }
}

// Width 60 leaves 58 and room for 9 characters. The first line "aa bb cc "
// ends (before its breaking space) at 49 as measured, so it is stretched by
// 58 / 50: the k-th character starts at Trunc(6k x 1.16).
TEST_F(TextLayout, JustifiedLinesAreStretchedExceptParagraphAndTextEnds) {
  const std::string text = "aa bb cc dd\nee ff";
  const std::vector<TIMCharFormat> formats = {Format(-12, kInk, 0x0000FF, imtaJustify)};
  Lend(text, formats, std::vector<int32_t>(text.size(), 0));
  Render(60, 60);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{1, 7, 14, 21, 28, 35, 42, 49, 56,  // stretched
                                        1, 7, 13,                           // "dd" ends its paragraph
                                        1, 7, 13, 19, 25, 31}));            // the text's last line
  // Between 'a' (7..12) and the space at 14 lies column 13: the gap is
  // painted with the character background, as are the other gaps.
  for (int32_t x : {13, 20, 27}) {
    for (int32_t row = 4; row <= 15; ++row) EXPECT_EQ(Pixel(x, row), 0x0000FF) << x << "," << row;
  }
}

TEST_F(TextLayout, FixedLineHeightGivesEveryLineTheSameHeight) {
  // A 30-pixel character does not make its line higher.
  const std::string text = "ab\ncd\ne";
  Lend(text, {Format(-12), Format(-30)}, {0, 1, 0, 0, 0, 0, 0});
  c.FixedLineHeight = 20;
  for (int32_t spacing : {0, 3}) {
    c.LineSpacing = spacing;
    c.InvalidateMetrics(0, c.TextLength);
    Render(100, 100);
    EXPECT_EQ(c.CharY[3], 1 + 20 + spacing);
    EXPECT_EQ(c.CharY[6], 1 + 2 * (20 + spacing));
    EXPECT_EQ(c.CharHeights[1], 20);
    EXPECT_EQ(c.CharDescents[1], 0);
  }
}

TEST_F(TextLayout, UniformFormatDrawsEverythingWithTheDefaults) {
  Lend("abc", {Format(-20, 0x0000FF, 0x00FF00, imtaLeft)}, {0, 0, 0});
  c.DefaultAlignment = imtaRight;
  c.SetUniformFormat(true);
  Render(100, 60);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{79, 85, 91, 97}));
  EXPECT_TRUE(GlyphAt(79, 0));
}

TEST_F(TextLayout, AFormatIndexOutsideTheListDrawsWithTheDefaultFormat) {
  Lend("abc", {Format(-20, 0x0000FF)}, {0, 5, -1});
  Render(100, 60);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{1, 11, 17, 23}));
  // The default characters are black, 6 wide, on the 20-pixel line.
  const int32_t baseline = 1 + 20;
  EXPECT_EQ(Pixel(11, baseline - 1), kInk);
  EXPECT_EQ(Pixel(17, baseline - 9), kInk);
  EXPECT_EQ(Pixel(1, baseline - 1), 0x0000FF);
}

// KeepCanvasColors leaves the colours the render set from the defaults:
// the text in the default font colour on the box's background.
TEST_F(TextLayout, KeepCanvasColorsIgnoresTheCharacterColours) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    Lend("ab", {Format(-12, 0x0000FF, 0xFF0000)}, {0, 0});
    c.DefaultFont.Color = 0x00FF00;
    c.KeepCanvasColors = keep;
    Render(100, 60);
    EXPECT_TRUE(keep ? GlyphAt(1, 0, 0x00FF00, kGround) : GlyphAt(1, 0, 0x0000FF, 0xFF0000));
  }
}

TEST_F(TextLayout, ApplyCharFormatChangesOnlyWhatDiffers) {
  Lend("a", {Format(-20, 0x0000FF, 0xFF0000, imtaLeft, 1)}, {0});
  TIMCanvas canvas(bitmap->Canvas(), false, false);
  TFont& font = canvas.GetFont();
  font.Quality = 3;
  font.Charset = SYMBOL_CHARSET;
  font.Orientation = 900;
  c.ApplyCharFormat(0, canvas);
  EXPECT_EQ(font.Name, "Test");
  EXPECT_EQ(font.Height(), -20);
  EXPECT_TRUE(font.Style.contains(fsBold));
  EXPECT_EQ(font.Color, 0x0000FF);
  EXPECT_EQ(canvas.Brush().Color(), 0xFF0000);
  // What a format does not hold stays the canvas's own.
  EXPECT_EQ(font.Quality, 3);
  EXPECT_EQ(font.Charset, SYMBOL_CHARSET);
  EXPECT_EQ(font.Orientation, 900);
  // Colours are the caller's under KeepCanvasColors; the brush style is not.
  c.KeepCanvasColors = true;
  font.Color = 0x123456;
  canvas.Brush().SetColor(0x654321);
  canvas.Brush().SetStyle(bsClear);
  c.ApplyCharFormat(0, canvas);
  EXPECT_EQ(font.Color, 0x123456);
  EXPECT_EQ(canvas.Brush().Color(), 0x654321);
  EXPECT_EQ(canvas.Brush().Style(), bsSolid);
}

TEST_F(TextLayout, ZoomTwoDrawsTheLayoutTwiceAsLarge) {
  Surface(220, 220);
  Lend("ab\ncd");
  c.Zoom = 2;
  c.CaretPos = 1;
  Render(100, 100);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{2, 14, 26, 2, 14, 26}));
  EXPECT_EQ(Ys(), (std::vector<int32_t>{2, 2, 2, 26, 26, 26}));
  EXPECT_EQ(c.CaretX, 14);
  EXPECT_EQ(c.CaretY, 2);
  EXPECT_EQ(c.CaretHeight, 24);
  // A 24-pixel font: 11 x 18 boxes on the baseline at 2 x 13.
  for (int32_t x : {2, 14}) {
    for (int32_t row = 8; row <= 25; ++row) {
      EXPECT_EQ(Pixel(x, row), kInk);
      EXPECT_EQ(Pixel(x + 10, row), kInk);
      EXPECT_EQ(Pixel(x + 11, row), kPaper);
    }
    EXPECT_EQ(Pixel(x, 7), kGround);
    EXPECT_EQ(Pixel(x, 26), kPaper);
  }
  // The second line's baseline at 2 x 25.
  EXPECT_EQ(Pixel(2, 49), kInk);
  EXPECT_EQ(Pixel(2, 31), kPaper);
  // The frame covers 200 x 200.
  EXPECT_EQ(Pixel(199, 150), kGround);
  EXPECT_EQ(Pixel(200, 150), 0);
}

TEST_F(TextLayout, CaptureTextCollectsTheDrawnLines) {
  Lend("aaaa bbbb cccc dddd\nee");
  c.CaptureText = true;
  Render(100, 100);
  EXPECT_EQ(c.CapturedText, "aaaa bbbb cccc \ndddd\nee");
  // Lines below the box are neither drawn nor captured.
  Render(100, 30);
  EXPECT_EQ(c.CapturedText, "aaaa bbbb cccc \ndddd\n");
}

TEST_F(TextLayout, ABoxOfOnePixelOrLessChangesNothing) {
  Lend("ab");
  c.CaptureText = true;
  c.CapturedText = "kept";
  for (auto [w, h] : {std::pair{1, 50}, {50, 1}, {0, 0}, {-4, 30}}) {
    Render(w, h);
    EXPECT_EQ(Xs(), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(c.CapturedText, "kept");
    EXPECT_EQ(Pixel(0, 0), 0);
  }
}

TEST_F(TextLayout, AFirstCharacterThatDoesNotFitEndsTheLayout) {
  Lend("ab");
  c.CaretX = c.CaretY = 77;
  Render(8, 50);  // 6 wide: 0 + 6 + 2 does not stay below 6
  EXPECT_EQ(c.CharX[1], -1);
  EXPECT_EQ(c.CharX[2], -1);
  EXPECT_EQ(c.CaretX, 77);
  EXPECT_EQ(Pixel(3, 8), kGround);
}

TEST_F(TextLayout, ThreeHundredPixelFontLaysOutRight) {
  Surface(700, 700);
  c.DefaultFont.SetHeight(-300);
  Lend("ab\ncd");
  Render(700, 700);
  EXPECT_EQ(c.CharWidths[0], 150);
  EXPECT_EQ(c.CharHeights[0], 300);
  EXPECT_EQ(c.CharDescents[0], 75);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{1, 151, 301, 1, 151, 301}));
  EXPECT_EQ(Ys(), (std::vector<int32_t>{1, 1, 1, 301, 301, 301}));
  // The box of 'b': 149 wide, 225 high, baseline at 301.
  EXPECT_EQ(Pixel(151, 300), kInk);
  EXPECT_EQ(Pixel(299, 76), kInk);
  EXPECT_EQ(Pixel(300, 76), kPaper);
}

// Each byte of a sequence keeps its index; the lead byte is measured and
// drawn once, the continuation bytes stand where it does and are 0 wide.
TEST_F(TextLayout, Utf8SequencesAreOneCharacter) {
  const std::string text = "\xC3\xA9\xE2\x82\xAC\xE6\xBC\xA2" "a";  // é € 漢 a
  Lend(text);
  c.CaptureText = true;
  c.CaretPos = 5;
  const int64_t measuredBefore = c.MeasuredChars;
  Render(100, 60);
  EXPECT_EQ(c.MeasuredChars - measuredBefore, 4);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{1, 1, 7, 7, 7, 13, 13, 13, 19, 25}));
  EXPECT_EQ((std::vector<int32_t>(c.CharWidths.begin(), c.CharWidths.begin() + 9)),
            (std::vector<int32_t>{6, 0, 6, 0, 0, 6, 0, 0, 6}));
  for (int32_t x : {1, 7, 13, 19}) EXPECT_TRUE(GlyphAt(x, 0)) << x;
  EXPECT_EQ(Pixel(25, 8), kGround);
  EXPECT_EQ(c.CapturedText, text);
  EXPECT_EQ(c.CaretX, 13);
}

// The selected characters' cells are the 24-bit complement of the same
// render without a selection; nothing else changes.
TEST_F(TextLayout, SelectedCharactersAreTheComplementOfTheUnselectedRender) {
  const std::string text = "ab cd\nef";
  // A system colour, a bold format, and colours the caller keeps.
  const std::vector<TIMCharFormat> formats = {Format(-12, static_cast<TColor>(0xFF000008u), 0x336699),
                                              Format(-12, 0x0080FF, 0xE0F0D0, imtaLeft, 1)};
  const std::vector<int32_t> indexes = {0, 1, 1, 0, 1, 0, 0, 1};
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    Lend(text, formats, indexes);
    c.KeepCanvasColors = keep;
    Surface(200, 120);
    Render(100, 60);
    TBitmap plain;
    plain.Assign(*bitmap);
    const std::vector<int32_t> x = Xs();
    Surface(200, 120);
    c.SelStart = 1;
    c.SelEnd = 7;  // "b cd\ne"
    Render(100, 60);
    auto selected = [&](int32_t px, int32_t py) {
      for (int32_t p = c.SelStart; p < c.SelEnd; ++p) {
        if (text[p] == '\n') continue;
        const int32_t top = c.CharY[p] + 3, right = x[p] + c.CharWidths[p];
        if (px >= x[p] && px < right && py >= top && py < top + 12) return true;
      }
      return false;
    };
    int32_t inverted = 0;
    for (int32_t py = 0; py < 120; ++py) {
      for (int32_t px = 0; px < 200; ++px) {
        const TColor before = plain.GetPixelColor(px, py), after = Pixel(px, py);
        if (selected(px, py)) {
          ASSERT_EQ(after, ~before & 0xFFFFFF) << px << "," << py;
          ++inverted;
        } else {
          ASSERT_EQ(after, before) << px << "," << py;
        }
      }
    }
    EXPECT_EQ(inverted, (7 + 7 + 6 + 7 + 6) * 12);
  }
}

TEST_F(TextLayout, BaselineAlignmentIsRestoredOnEveryWayOut) {
  // A laid-out text, none, and one whose first character does not fit.
  for (auto [text, width] : {std::pair{"ab\ncd", 100}, {"", 100}, {"abc", 8}}) {
    SCOPED_TRACE(text);
    Lend(text);
    bitmap->Canvas().TextAlign = TA_BOTTOM | TA_RIGHT;
    Render(width, 40);
    EXPECT_EQ(bitmap->Canvas().TextAlign, TA_BOTTOM | TA_RIGHT);
  }
}

TEST_F(TextLayout, FrameUsesTheBorderPenAndTheBackgroundBrush) {
  Lend("a");
  c.BorderPen.Color = 0x0000FF;
  c.BackgroundBrush.Color = 0x00FF00;
  c.Zoom = 0.5;
  Render(101, 41, 10, 20);  // 50.5 and 20.5 round to the even 50 and 20
  EXPECT_EQ(Pixel(10, 20), 0x0000FF);
  EXPECT_EQ(Pixel(59, 39), 0x0000FF);
  EXPECT_EQ(Pixel(58, 38), 0x00FF00);
  EXPECT_EQ(Pixel(60, 30), 0);
  EXPECT_EQ(Pixel(30, 40), 0);
  // A zoom of 0 or below counts as 1.
  Surface(200, 120);
  c.Zoom = 0;
  Render(101, 41, 10, 20);
  EXPECT_EQ(Pixel(110, 60), 0x0000FF);
  EXPECT_EQ(c.CharX[0], 1);
}

// Random texts, formats (indexes outside the list too), boxes, margins,
// zooms and selections: every render ends, puts the alignment back, keeps
// the lines in order and captures the text of the lines it drew, in order.
TEST_F(TextLayout, RandomLayoutsKeepTheirInvariants) {
  const std::vector<std::string> pieces = {"a", "bb", " ", "  ", "\n", "\t", "\xC3\xA9", "\xE6\xBC\xA2", "wordy"};
  const std::vector<TIMCharFormat> formats = {Format(-6), Format(-12, 0x0000FF, 0x00FF00, imtaRight),
                                              Format(-20, kInk, kPaper, imtaCenter, 1),
                                              Format(-40, kInk, kPaper, imtaJustify)};
  std::mt19937& random = session.random();
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int n = pick(14); n > 0; --n) text += pieces[pick(static_cast<int>(pieces.size()))];
    // -1 and 4 lie outside the list; a sequence's bytes share one index.
    std::vector<int32_t> indexes;
    for (char ch : text)
      indexes.push_back(IsUtf8Continuation(static_cast<uint8_t>(ch)) ? indexes.back() : pick(6) - 1);
    SCOPED_TRACE(std::to_string(round) + ": " + text);
    Lend(text, formats, indexes);
    c.Zoom = std::vector<double>{1, 1, 2, 0.5, 0, -1, 3.7}[pick(7)];
    c.MarginLeft = pick(3) == 0 ? pick(60) : 0;
    c.MarginTop = pick(3) == 0 ? pick(60) : 0;
    c.MarginRight = pick(3) == 0 ? pick(60) : 0;
    c.LineSpacing = pick(4);
    c.FixedLineHeight = std::vector<int32_t>{0, 0, 7, 20}[pick(4)];
    c.UniformFormat = pick(4) == 0;
    c.KeepCanvasColors = pick(4) == 0;
    c.CaptureText = true;
    c.CaretPos = c.CharStart(pick(c.TextLength + 1));
    c.SelStart = c.CharStart(pick(c.TextLength + 1));
    c.SelEnd = c.CharStart(pick(c.TextLength + 1));
    const int32_t width = pick(3) == 0 ? 2000 + pick(100000) : pick(140) - 2;
    const int32_t height = pick(3) == 0 ? 2000 : pick(100) - 2;
    bitmap->Canvas().TextAlign = TA_UPDATECP;
    Render(width, height, pick(20) - 10, pick(20) - 10);
    EXPECT_EQ(bitmap->Canvas().TextAlign, static_cast<uint32_t>(TA_UPDATECP));
    if (width <= 1 || height <= 1) continue;
    for (int32_t p = 1; p < c.TextLength; ++p) {
      if (c.CharY[p] != -1 && c.CharY[p - 1] != -1) {
        ASSERT_LE(c.CharY[p - 1], c.CharY[p]) << p;
      }
    }
    auto withoutLineFeeds = [](std::string t) {
      std::erase(t, '\n');
      return t;
    };
    const std::string captured = withoutLineFeeds(c.CapturedText), all = withoutLineFeeds(text);
    EXPECT_EQ(all.substr(0, captured.size()), captured);
    if (height == 2000 && width >= 2000 && c.MarginTop == 0 && c.FixedLineHeight == 0) {
      EXPECT_EQ(captured, all);
    }
  }
}

// ---- The control on a form ----------------------------------------------------------------

// The control of the editing tests, 120 x 30 at (10, 20) of its form.
class TextLayoutOnForm : public ::testing::Test, public TextControlFixture {
 protected:
  TextLayoutOnForm() {
    c->DefaultFont.Name = "Test";
    c->DefaultFont.SetHeight(-12);
    c->DefaultFont.Color = kInk;
    c->DefaultBrush.Color = kPaper;
    c->BackgroundBrush.Color = kGround;
    c->BorderPen.Color = kGround;
    c->SetBounds(10, 20, 120, 30);
    session.pump();
  }
  void Show(const std::string& text) {
    Lend(text);
    c->Update();
    session.pump();
  }
  TColor Shown(int32_t x, int32_t y) { return c->Surface().GetPixelColor(x, y); }
};

TEST_F(TextLayoutOnForm, PaintDrawsThroughTheBackBufferAndPlacesTheCaret) {
  Show("ab\ncd");
  c->CaretPos = 4;
  c->Update();
  session.pump();
  EXPECT_EQ(c->BackBuffer.PixelFormat(), pf24bit);
  EXPECT_EQ(c->BackBuffer.Width(), 120);
  EXPECT_EQ(Shown(1, 4), kInk);
  EXPECT_EQ(Shown(7, 16), kInk);
  EXPECT_EQ(Shown(6, 4), kPaper);
  const TCaretState caret = CaretState();
  EXPECT_EQ(caret.Owner, c->Handle());
  EXPECT_EQ(caret.Pos.X, 7);
  EXPECT_EQ(caret.Pos.Y, 13);
  EXPECT_EQ(caret.Height, 12);
  EXPECT_TRUE(caret.Visible());
  // A zoom of 0 or below paints as 1.
  c->Zoom = -3;
  c->Update();
  session.pump();
  EXPECT_EQ(Shown(7, 16), kInk);
  EXPECT_EQ(CaretState().Pos.X, 7);
}

TEST_F(TextLayoutOnForm, AutoHeightGrowsTheControlUntilTheTextFits) {
  c->AutoHeight = true;
  // Height 30 holds two lines; the third grows it to 52 (its baseline 37,
  // descent and a line more), the fourth to 64.
  Show("a\nb\nc\nd");
  for (int i = 0; i < 4; ++i) session.pump();
  EXPECT_EQ(c->Height(), 64);
  EXPECT_EQ(Shown(1, 36 + 4), kInk);
  EXPECT_EQ(c->BackBuffer.Canvas().TextAlign, TA_TOP);
  // Without AutoHeight the lines below the box are left out.
  c->AutoHeight = false;
  c->SetHeight(30);
  session.pump();
  EXPECT_EQ(c->Height(), 30);
}

TEST_F(TextLayoutOnForm, BackgroundShowsTheBitmapAtTheControlsPlace) {
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(200, 100);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x) picture.SetPixelColor(x, y, RGB(x, y, 50));
  c->BackgroundBitmap = &picture;
  struct Case {
    TBrushStyle style;
    TColor expected;  // -1: the picture
  };
  for (const Case& k : {Case{bsClear, -1}, Case{bsSolid, kGround}}) {
    c->BackgroundBrush.Style = k.style;
    c->BackBuffer.SetSize(120, 30);
    c->PaintBackground();
    EXPECT_EQ(c->BackBuffer.GetPixelColor(5, 6), k.expected == -1 ? RGB(15, 26, 50) : k.expected);
  }
  // A hatched brush: the picture between the hatch lines.
  c->BackgroundBrush.Style = bsHorizontal;
  c->PaintBackground();
  int32_t picturePixels = 0, hatchPixels = 0;
  for (int32_t y = 0; y < 30; ++y) {
    const TColor p = c->BackBuffer.GetPixelColor(5, y);
    if (p == RGB(15, 20 + y, 50)) ++picturePixels;
    if (p == kGround) ++hatchPixels;
  }
  EXPECT_GT(picturePixels, 0);
  EXPECT_GT(hatchPixels, 0);
  EXPECT_EQ(picturePixels + hatchPixels, 30);
}

// The editing moves work on the positions this layout records: a click
// finds the character whose cell holds it (whole UTF-8 sequences), Down
// keeps the column, and the caret is drawn where typing puts the text.
TEST_F(TextLayoutOnForm, EditingMovesOnTheLaidOutPositions) {
  Show("ab cd\nef");
  // The pointer is over the point before the press: a move posted with the
  // press would find the mouse captured already.
  driver.hover(*c, 20, 5);
  driver.click(*c, 20, 5);  // inside 'c' (19..24)
  EXPECT_EQ(c->CaretPos, 3);
  driver.key(VK_DOWN);
  EXPECT_EQ(c->CaretPos, 8);
  driver.type("x");
  session.pump();
  EXPECT_EQ(c->TextBuffer, "ab cd\nefx");
  EXPECT_EQ(CaretState().Pos.X, 19);
  EXPECT_EQ(CaretState().Pos.Y, 13);
  EXPECT_EQ(Shown(13, 20), kInk);  // the 'x'

  Show("\xC3\xA9\xE2\x82\xAC\xE6\xBC\xA2" "a");  // é € 漢 a
  driver.hover(*c, 14, 5);
  driver.click(*c, 14, 5);  // inside 漢 (13..18)
  EXPECT_EQ(c->CaretPos, 5);
  EXPECT_EQ(CaretState().Pos.X, 13);
  driver.key(VK_RIGHT);
  EXPECT_EQ(c->CaretPos, 8);
  EXPECT_EQ(CaretState().Pos.X, 19);
}

}  // namespace

}  // namespace textlayout_test
