// Shaped text: the order of a line's runs, one box per code point on the
// synthetic engine, and on the system's fonts Latin drawn exactly as
// character by character, Arabic script joined and right to left, clusters
// widened by ExtTextOut's dx, and the same pixels from several threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/encoding.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/text/textbidi.h"
#include "tests/platform/gdi/text/shaping_test_support.h"

namespace shaping_test {

namespace {

std::u32string Codes(const std::string& text) {
  std::u32string codes;
  for (size_t pos = 0; pos < text.size();) codes.push_back(NextCodePoint(text, pos));
  return codes;
}

std::vector<uint32_t> Clusters(const TShapedText& shaped) {
  std::vector<uint32_t> clusters;
  for (const TShapedGlyph& g : shaped.Glyphs) clusters.push_back(g.Cluster);
  return clusters;
}

TFont Font(const char* name, int32_t height, TFontStyles style = {}) {
  TFont f;
  f.Name = name;
  f.SetHeight(height);
  f.Style = style;
  return f;
}

}  // namespace

TEST(BidiRuns, RunsComeInScreenOrder) {
  struct TCase {
    const char* Text;
    std::vector<TBidiRun> Runs;  // left to right
  };
  const TCase cases[] = {
      {"", {}},
      {"plain text (123)", {{0, 16, false}}},
      {"سلام", {{0, 4, true}}},
      // A left-to-right line keeps the spaces round the Arabic word at its level.
      {"abc سلام def", {{0, 4, false}, {4, 4, true}, {8, 4, false}}},
      // A right-to-left line (first strong letter Arabic) shows its last word leftmost.
      {"سلام abc دنیا", {{8, 5, true}, {5, 3, false}, {0, 5, true}}},
      // Digits in right-to-left text keep their own order, and the
      // direction comes from the first strong letter, not from digits.
      {"سلام 123", {{5, 3, false}, {0, 5, true}}},
      {"123 سلام", {{3, 5, true}, {0, 3, false}}},
      {"123 abc سلام", {{0, 8, false}, {8, 4, true}}},
  };
  for (const TCase& c : cases) {
    const std::vector<TBidiRun> runs = BidiRuns(Codes(c.Text));
    ASSERT_EQ(runs.size(), c.Runs.size()) << c.Text;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].Start, c.Runs[i].Start) << c.Text << " run " << i;
      EXPECT_EQ(runs[i].Length, c.Runs[i].Length) << c.Text << " run " << i;
      EXPECT_EQ(runs[i].RightToLeft, c.Runs[i].RightToLeft) << c.Text << " run " << i;
    }
  }
}

TEST(SyntheticShaping, OneBoxPerCodePointInScreenOrderLatinWidthsAsBefore) {
  EngineScope scope(CreateSyntheticFontEngine());
  TFontSpec spec;
  spec.Height = -8;  // advance 4
  const std::string mixed = "ab سلم";
  const TShapedText shaped = ShapeText(FontEngine(), spec, mixed);
  EXPECT_EQ(Clusters(shaped), (std::vector<uint32_t>{0, 1, 2, 5, 4, 3}));
  EXPECT_EQ(shaped.Width, 24);
  {
    ShapingScope off(false);
    EXPECT_EQ(Clusters(ShapeText(FontEngine(), spec, mixed)), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  }
  // Latin: the widths and pixels of character-by-character drawing.
  auto b = WhiteBitmap(10, 10);
  b->Canvas().Font.SetHeight(-8);
  EXPECT_EQ(b->Canvas().TextWidth("Hello"), 20);
  EXPECT_EQ(b->Canvas().TextExtent("Hello").cx, 20);
  TFont font;
  font.SetHeight(-8);
  const auto shapedLine = DrawnLine(font, "Hello, world");
  ShapingScope off(false);
  EXPECT_TRUE(SamePixels(*shapedLine, *DrawnLine(font, "Hello, world")));
}

class SystemFontShaping : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fonts_.Available()) GTEST_SKIP() << "FreeType cannot start";
  }
  SystemFontsScope fonts_;
};

TEST_F(SystemFontShaping, LatinIsDrawnAndMeasuredAsCharacterByCharacter) {
  // Kerning ("AV", "To") and ligatures ("fi", "ffl") would change these.
  const char* texts[] = {"The quick brown fox jumps over the lazy dog", "AVATAR To Wolf: fi ffl 0123 (x) [y]",
                         "Ærøskøbing — naïve café, Σίσυφος, Жёлтый"};
  const TFont fonts[] = {Font("DejaVu Sans", -13), Font("Liberation Serif", 16, {fsBold}),
                         Font("DejaVu Sans", -11, {fsItalic, fsUnderline}), Font("Tahoma", -20, {fsBold}),
                         Font("Liberation Sans", -9)};
  for (const TFont& font : fonts)
    for (const char* text : texts) {
      auto probe = WhiteBitmap(1, 1);
      probe->Canvas().Font = font;
      const int32_t shapedWidth = probe->Canvas().TextWidth(text);
      const auto shaped = DrawnLine(font, text, 600);
      ShapingScope off(false);
      EXPECT_EQ(shapedWidth, probe->Canvas().TextWidth(text)) << font.Name << " " << text;
      EXPECT_TRUE(SamePixels(*shaped, *DrawnLine(font, text, 600))) << font.Name << " " << text;
    }
}

TEST_F(SystemFontShaping, MixedLineKeepsEachRunInItsDirection) {
  TFontSpec spec = Font("DejaVu Sans", -16).Spec();
  // "Hello " 0-5, the Arabic word 6-9, " world" 10-15.
  const TShapedText shaped = ShapeText(FontEngine(), spec, "Hello سلام world");
  const std::vector<uint32_t> clusters = Clusters(shaped);
  ASSERT_GE(clusters.size(), 14u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(clusters[i], i);
  // The Arabic word right to left (its lam and alef may be one ligature).
  size_t i = 6;
  EXPECT_EQ(clusters[i], 9u);
  for (; clusters[i + 1] < 10; ++i) EXPECT_LT(clusters[i + 1], clusters[i]);
  EXPECT_EQ(clusters[i], 6u);
  for (uint32_t c = 10; c < 16; ++c) EXPECT_EQ(clusters[++i], c);
  // Drawn: "Hello" leftmost, "world" rightmost, the Arabic between them.
  const auto line = DrawnLine(Font("DejaVu Sans", -16), "Hello سلام world");
  const auto hello = DrawnLine(Font("DejaVu Sans", -16), "Hello");
  const auto [left, right] = InkColumns(*line);
  EXPECT_EQ(InkColumns(*hello).first, left);
  auto probe = WhiteBitmap(1, 1);
  probe->Canvas().Font = Font("DejaVu Sans", -16);
  EXPECT_NEAR(right, 10 + probe->Canvas().TextWidth("Hello سلام world"), 2);
}

TEST_F(SystemFontShaping, ArabicScriptFallsBackToAFaceThatHasIt) {
  // Liberation Serif has no Arabic letters: fontconfig finds a face for them.
  TFontSpec spec = Font("Liberation Serif", -16).Spec();
  const TShapedText shaped = ShapeText(FontEngine(), spec, "Wolf سبز");
  ASSERT_GE(shaped.Glyphs.size(), 8u);
  const uint32_t latinFace = shaped.Glyphs[0].Face;
  for (size_t i = 5; i < shaped.Glyphs.size(); ++i) {
    EXPECT_NE(shaped.Glyphs[i].Face, latinFace);
    EXPECT_NE(shaped.Glyphs[i].Glyph, 0u) << "a missing-glyph box";
  }
}

TEST_F(SystemFontShaping, DxWidensWholeClusters) {
  // Every code point 12 pixels: the lam-alef ligature takes both its entries.
  const std::string word = "سلام";
  const std::vector<int32_t> dx(4, 12);
  auto b = WhiteBitmap(100, 40);
  b->Canvas().Font = Font("DejaVu Sans", -14);
  b->Canvas().SetBkMode(OPAQUE);
  b->Canvas().SetBkColor(clBlue);
  b->Canvas().ExtTextOut(10, 4, 0, nullptr, word, dx.data(), dx.size());
  int32_t first = -1, last = -1;
  for (int32_t x = 0; x < b->Width(); ++x)
    if (b->GetPixelColor(x, 20) == clBlue || b->GetPixelColor(x, 5) == clBlue) {
      if (first < 0) first = x;
      last = x;
    }
  EXPECT_EQ(first, 10);
  EXPECT_EQ(last, 10 + 48 - 1);
  // Fewer entries than code points: the clusters past them keep their own advances.
  auto probe = WhiteBitmap(1, 1);
  probe->Canvas().Font = b->Canvas().Font;
  const TShapedText shaped = ShapeText(FontEngine(), probe->Canvas().Font.Spec(), word);
  const int32_t mim = shaped.Glyphs.front().Advance;  // the last letter, leftmost
  auto c = WhiteBitmap(100, 40);
  c->Canvas().Font = b->Canvas().Font;
  c->Canvas().SetBkMode(OPAQUE);
  c->Canvas().SetBkColor(clBlue);
  c->Canvas().ExtTextOut(10, 4, 0, nullptr, word, dx.data(), 3);
  int32_t span = 0;
  for (int32_t x = 0; x < c->Width(); ++x) span += c->GetPixelColor(x, 5) == clBlue || Inked(*c, x) ? 1 : 0;
  EXPECT_GE(span, 36 + mim - 2);
  EXPECT_LE(span, 36 + mim + 2);
}

TEST_F(SystemFontShaping, ThreadsDrawTheSamePixels) {
  const TFont fonts[] = {Font("DejaVu Sans", -15), Font("Liberation Serif", 14, {fsBold})};
  const char* texts[] = {"پيش نمايش", "Hello سلام world", "Leuchtturm an der Küste"};
  std::vector<std::unique_ptr<TBitmap>> expected;
  for (const TFont& f : fonts)
    for (const char* t : texts) expected.push_back(DrawnLine(f, t));
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < mismatches.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        size_t k = 0;
        for (const TFont& f : fonts)
          for (const char* text : texts)
            if (!SamePixels(*DrawnLine(f, text), *expected[k++])) ++mismatches[t];
      }
    });
  for (std::thread& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace shaping_test
