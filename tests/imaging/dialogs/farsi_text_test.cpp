// The Farsi words of the dialog word table on the system's fonts: joined
// (contextual forms), right to left, and as wide as they are measured.
#include <gtest/gtest.h>

#include <string>

#include "imaging/dialogs/wordrows.h"
#include "platform/encoding.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/graphics.h"
#include "tests/platform/gdi/text/shaping_test_support.h"

namespace farsi_text_test {

namespace {

constexpr int kGreen = 16;    // three letters that all join: seen, beh, zain
constexpr int kPreview = 0;   // two words

TFont DialogFont() {
  TFont f;  // the dialogs' face, matched to what the system has
  f.SetHeight(-16);
  return f;
}

class FarsiWords : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fonts_.Available()) GTEST_SKIP() << "FreeType cannot start";
  }
  int32_t Width(const std::string& text) {
    auto probe = WhiteBitmap(1, 1);
    probe->Canvas().Font = DialogFont();
    return probe->Canvas().TextWidth(text);
  }
  SystemFontsScope fonts_;
};

// Columns without ink between the first and the last inked one.
int32_t Gaps(const TBitmap& b) {
  const auto [left, right] = InkColumns(b);
  int32_t gaps = 0;
  for (int32_t x = left; x < right; ++x) gaps += Inked(b, x) ? 0 : 1;
  return gaps;
}

TEST_F(FarsiWords, LettersTakeTheirJoinedFormsRightToLeft) {
  const std::string word = detail::kFarsiWords[kGreen];
  const TFontSpec spec = DialogFont().Spec();
  const TShapedText shaped = ShapeText(FontEngine(), spec, word);
  ASSERT_EQ(shaped.Glyphs.size(), 3u);
  // Right to left: the last letter leftmost, the first rightmost.
  EXPECT_EQ(shaped.Glyphs[0].Cluster, 2u);
  EXPECT_EQ(shaped.Glyphs[2].Cluster, 0u);
  // Each letter alone is its isolated form; in the word every one differs.
  size_t pos = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    std::string letter;
    AppendUtf8(letter, NextCodePoint(word, pos));
    const TShapedText alone = ShapeText(FontEngine(), spec, letter);
    ASSERT_EQ(alone.Glyphs.size(), 1u);
    EXPECT_NE(alone.Glyphs[0].Glyph, 0u);
    EXPECT_NE(shaped.Glyphs[2 - i].Glyph, alone.Glyphs[0].Glyph) << "letter " << i << " kept its isolated form";
  }
  // Drawn: one connected stroke, where letters drawn one by one leave gaps.
  const auto joined = DrawnLine(DialogFont(), word, 120);
  EXPECT_EQ(Gaps(*joined), 0);
  {
    ShapingScope off(false);
    EXPECT_GT(Gaps(*DrawnLine(DialogFont(), word, 120)), 0);
  }
  // Measured as drawn: the ink ends where TextWidth says the word ends.
  const auto [left, right] = InkColumns(*joined);
  EXPECT_NEAR(left, 10, 2);
  EXPECT_NEAR(right, 10 + Width(word), 2);
}

TEST_F(FarsiWords, WordsComeRightToLeft) {
  // "پيش نمايش": the first word rightmost: its ink matches the word drawn alone
  // at the right end of the pair.
  const std::string pair = detail::kFarsiWords[kPreview];
  const std::string first = pair.substr(0, pair.find(' '));
  const std::string second = pair.substr(pair.find(' ') + 1);
  const auto both = DrawnLine(DialogFont(), pair, 200);
  const int32_t offset = Width(second + " ");
  const auto right = DrawnLine(DialogFont(), first, 200, 60, 10 + offset);
  const auto left = DrawnLine(DialogFont(), second, 200);
  for (int32_t y = 0; y < both->Height(); ++y)
    for (int32_t x = 0; x < both->Width(); ++x) {
      const TColor expected = x < 10 + offset ? left->GetPixelColor(x, y) : right->GetPixelColor(x, y);
      ASSERT_EQ(both->GetPixelColor(x, y), expected) << x << "," << y;
    }
}

TEST_F(FarsiWords, EveryWordIsDrawnWithinItsMeasuredWidth) {
  for (int i = 0; i < kDialogWordCount; ++i) {
    const char* word = detail::kFarsiWords[static_cast<size_t>(i)];
    if (!word) continue;
    auto b = WhiteBitmap(600, 40);
    b->Canvas().Brush.Style = bsClear;
    b->Canvas().Font = DialogFont();
    b->Canvas().TextOut(10, 4, word);
    const int32_t width = b->Canvas().TextWidth(word);
    EXPECT_EQ(b->Canvas().PenPos.X, 10 + width) << i;
    const auto [left, right] = InkColumns(*b);
    EXPECT_GE(left, 10 - 2) << i << " " << word;
    EXPECT_LE(right, 10 + width + 2) << i << " " << word;
    for (const TShapedGlyph& g : ShapeText(FontEngine(), b->Canvas().Font.Spec(), word).Glyphs)
      EXPECT_NE(g.Glyph, 0u) << i << " " << word << ": a missing-glyph box";
  }
}

}  // namespace

}  // namespace farsi_text_test
