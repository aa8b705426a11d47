#include "imaging/dialogs/wordtable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "imaging/model/core/imwords.h"
#include "platform/encoding.h"

namespace wordtable_test {

namespace {

// The English row, word by word; every other row translates these.
const char* const kEnglishRow[] = {
    "Preview", "Original", "Result", "OK", "Cancel",  // 0
    "Lock preview", "Copy Result to Original", "Contrast", "Brightness", "Hue",  // 5
    "Saturation", "Value", "Base color", "New color", "Luminosity",  // 10
    "Red", "Green", "Blue", "Filter values", "Presets",  // 15
    "Divisor", "Load", "Save", "Equalization", "Threshold",  // 20
    "Equalize", "Histogram", "Gray", "Light", "Left",  // 25
    "Top", "Width", "Height", "Color", "Original image quantity",  // 30
    "Lens", "Refraction", "Parameters Preview", "Quality", "DCT method",  // 35
    "Smoothing factor", "Gray scale", "Optimal Huffman", "Original size", "Compressed size",  // 40
    "Advanced", "Progressive", "Compression", "Image index", "Photometric",  // 45
    "Scanned document info", "Name", "Description", "Page name", "Page number",  // 50
    "of", "Horiz. Position (inch)", "Vert. Position (inch)", "Colors", "Transparent",  // 55
    "Transparent color", "Interlaced", "Background", "Horiz. Position", "Vert. Position",  // 60
    "Delay time", "Filter", "Wave", "Amplitude", "Wave length",  // 65
    "Phase", "Reflective", "User filter", "Morphing filters", "Window size",  // 70
    "Maximum", "Minimum", "Opening", "Closing", "Rotate",  // 75
    "Flip", "Horizontal", "Vertical", "Frequency domain image", "Select the region to clean",  // 80
    "Clear", "Reset", "Animate", "Load filter", "Save filter",  // 85
    "Bump map", "Print", "Margins", "inches", "Right",  // 90
    "Bottom", "Position", "Size", "Normal", "Fit to page",  // 95
    "Stretch to page", "Specified size", "Gamma correction", "Value", "Print Setup",  // 100
    "Left Margin", "Top Margin", "Right Margin", "Bottom Margin", "Location/size",  // 105
    "Top Left", "Top Center", "Top Right", "Center Left", "Center",  // 110
    "Center Right", "Bottom Left", "Bottom Center", "Bottom Right", "Close",  // 115
    "Apply", "Measure Units", "Units", "Rate", "All graphics",  // 120
    "Video for Windows", "File", "Mem", "Automatically updates your preview with the changes you have selected", "Print All",  // 125
    "Print Selected", "Common Graphic Files", "All Files", "HSV", "HSL",  // 130
    "RGB", "FFT", "Sharpen", "Channels", "pixel",  // 135
    "frames", "bit", "byte", "dpi", "KB",  // 140
    "Fit",  // 145
};
static_assert(std::size(kEnglishRow) == kDialogWordCount);

// Words 0, 1, 2, 123 and 145 of each row; a null text is a word the row lacks.
struct TellingWords {
  TMsgLanguage language;
  std::array<const char*, 5> words;
};
constexpr int kTellingIndex[5] = {0, 1, 2, 123, 145};
const TellingWords kTelling[] = {
    {msEnglish, {"Preview", "Original", "Result", "Rate", "Fit"}},
    {msItalian, {"Anteprima", "Originale", "Elaborata", "Qualità", "Adatta"}},
    {msGerman, {"Vorschau", "Quelle", "Ergebnis", "Rate", "Fit"}},
    {msSpanish, {"Vista Previa", "Original", "Resultado", "Rate", "Fit"}},
    {msFrench, {"Prévisualisation", "Source", "Résultat", "Rate", "Fit"}},
    {msPortuguese, {"Visualizar", "Original", "Resultado", "Rate", "Fit"}},
    {msGreek, {"Προεπισκόπηση", "Αρχικό", "Αποτέλεσμα", "Rate", "Fit"}},
    {msRussian, {"Просмотр", "Оригинал", "Результат", "Степень", "Fit"}},
    {msDutch, {"Voorbeeld", "Origineel", "Resultaat", "Rate", "Fit"}},
    {msSwedish, {"Granska", "Original", "Resultat", "Proportion", "Fit"}},
    {msPolish, {"Podgląd", "Źródło", "Rezultat", nullptr, "Fit"}},
    {msJapanese, {"プレビュー", "オリジナル", "結果", "レート", "Fit"}},
    {msCzech, {"Náhled", "Originál", "Výsledek", "Kvalita", "Fit"}},
    {msFinnish, {"Esikatselu", "Alkuperäinen", "Kohde", "Laatu", "Fit"}},
    {msFarsi, {"پيش نمايش", "اصلي", "نتيجه", "نسبت", "Fit"}},
    {msChinese, {"预览", "原图", "效果图", "比率", "Fit"}},
    {msChineseTraditional, {"預覽", "原圖", "效果圖", "比率", "Fit"}},
    {msDanish, {"Visning", "Original", "Resultat", "Hastighed", "Fit"}},
};

const std::string& Entry(int row, int index) { return WordTable[static_cast<size_t>(row) * kDialogWordCount + index]; }

class FilledWordTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearWordTable();
    FillWordTable();
  }
  void TearDown() override { ClearWordTable(); }
};

TEST_F(FilledWordTableTest, EveryLanguageRowIsCompleteExceptPolish123) {
  int filled = 0;
  for (int row = 0; row < kMsgLanguageCount; ++row) {
    for (int index = 0; index < kDialogWordCount; ++index) {
      const bool expectEmpty = row == msSystem || row == msUser || (row == msPolish && index == 123);
      EXPECT_EQ(Entry(row, index).empty(), expectEmpty) << "row " << row << " word " << index;
      if (!Entry(row, index).empty()) ++filled;
    }
  }
  EXPECT_EQ(filled, 2627);
}

TEST_F(FilledWordTableTest, EnglishRowIsExact) {
  for (int index = 0; index < kDialogWordCount; ++index) EXPECT_EQ(Entry(msEnglish, index), kEnglishRow[index]) << index;
  EXPECT_EQ(GetDialogWord(11, msEnglish), "Value");
  EXPECT_EQ(GetDialogWord(103, msEnglish), "Value");
}

TEST_F(FilledWordTableTest, TellingWordsOfEveryRowAreExact) {
  ASSERT_EQ(std::size(kTelling), 18u);
  for (const TellingWords& row : kTelling) {
    for (int k = 0; k < 5; ++k) {
      const char* expected = row.words[k];
      EXPECT_EQ(Entry(row.language, kTellingIndex[k]), expected ? expected : "")
          << "row " << int(row.language) << " word " << kTellingIndex[k];
    }
  }
}

TEST_F(FilledWordTableTest, UnitWordsStayEnglishInEveryRow) {
  for (int row = msEnglish; row <= msDanish; ++row) {
    for (int index = 139; index <= 144; ++index) EXPECT_EQ(Entry(row, index), kEnglishRow[index]) << row << " " << index;
    EXPECT_EQ(Entry(row, 145), row == msItalian ? "Adatta" : "Fit") << row;
  }
}

TEST_F(FilledWordTableTest, TextsAreCleanUtf8) {
  for (int row = msEnglish; row <= msDanish; ++row) {
    int sameAsEnglish = 0;
    for (int index = 0; index < kDialogWordCount; ++index) {
      const std::string& text = Entry(row, index);
      EXPECT_TRUE(IsValidUtf8(text)) << row << " " << index;
      if (text.empty()) continue;
      EXPECT_NE(text.front(), ' ') << row << " " << index;
      EXPECT_NE(text.back(), ' ') << row << " " << index;
      for (unsigned char c : text) EXPECT_GE(c, 0x20) << row << " " << index;
      if (row == msEnglish || row == msDutch) {
        for (unsigned char c : text) EXPECT_LT(c, 0x80) << row << " " << index;  // 7-bit rows
      }
      if (text == kEnglishRow[index]) ++sameAsEnglish;
    }
    // A translated row shares only names, units and loan words with English.
    if (row != msEnglish) {
      EXPECT_LT(sameAsEnglish, 35) << row;
    }
  }
}

TEST_F(FilledWordTableTest, LookUpWithFallBacks) {
  EXPECT_EQ(GetDialogWord(123, msPolish), "Rate");
  EXPECT_EQ(GetDialogWord(0, msGerman), "Vorschau");
  EXPECT_EQ(GetDialogWord(145, msItalian), "Adatta");
  EXPECT_EQ(GetDialogWord(0, msChineseTraditional), "預覽");
  EXPECT_EQ(GetDialogWord(42, msUser), "Optimal Huffman");
  EXPECT_EQ(GetDialogWordInLocale(123, msSystem, "pl_PL.UTF-8"), "");
  EXPECT_EQ(GetDialogWordInLocale(0, msSystem, "pl_PL.UTF-8"), "Podgląd");
  EXPECT_EQ(GetDialogWordInLocale(0, msSystem, "zh_CN.UTF-8"), "预览");
  EXPECT_EQ(GetDialogWordInLocale(0, msSystem, "zh_TW.UTF-8"), "預覽");
  EXPECT_EQ(GetDialogWordInLocale(0, msSystem, "zh_SG.UTF-8"), "Preview");
  EXPECT_EQ(GetDialogWordInLocale(0, msSystem, "fa_IR"), "پيش نمايش");
}

TEST_F(FilledWordTableTest, FillingAgainChangesNothing) {
  const auto before = WordTable;
  FillWordTable();
  EXPECT_TRUE(WordTable == before);
}

}  // namespace

}  // namespace wordtable_test
