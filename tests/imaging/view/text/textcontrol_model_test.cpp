// The formatted text control's data model: the record layout, lending and
// Reset, shared records and their counts, compaction, and the editing
// primitives on a text that has no buffer yet.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/imaging/view/text/textcontrol_test_support.h"

namespace textcontrol_model_test {

namespace {

TEST(TextControlFormat, NameIsALengthByteAndWholeSequences) {
  TIMCharFormat f;
  f.SetFontName("Arial");
  EXPECT_EQ(f.FontName[0], 5);
  EXPECT_EQ(f.FontNameString(), "Arial");
  // 254 bytes and a two-byte sequence: the sequence does not fit whole.
  const std::string longName = std::string(254, 'a') + "\xC3\xA9";
  f.SetFontName(longName);
  EXPECT_EQ(f.FontName[0], 254);
  f.SetFontName(std::string(253, 'a') + "\xC3\xA9" + "b");
  EXPECT_EQ(f.FontName[0], 255);
  EXPECT_EQ(f.FontNameString().substr(253), "\xC3\xA9");
}

TEST(TextControlFormat, EqualityLeavesOutTheCountAndBytesPastTheName) {
  TIMCharFormat a = MakeFormat("Arial", -12, 1);
  TIMCharFormat b = a;
  b.UseCount = 7;
  b.FontName[10] = 'x';  // past the length byte's 5
  EXPECT_TRUE(SameCharFormat(a, b));
  b.Alignment = imtaRight;
  EXPECT_FALSE(SameCharFormat(a, b));
}

TEST(TextControlModel, ResetBuildsOneDefaultRecordForAnUnformattedText) {
  TextControlFixture f;
  f.c->DefaultFont.Name = "Courier New";
  f.c->DefaultFont.SetHeight(-20);
  f.c->DefaultFont.Color = clRed;
  f.c->DefaultFont.Style = {fsItalic};
  f.c->DefaultBrush.Color = clYellow;
  f.c->DefaultBrush.Style = bsClear;
  f.c->DefaultAlignment = imtaCenter;
  f.c->CaretPos = 3;
  f.c->SelStart = 1;
  f.c->SelEnd = 2;
  f.Lend("ab\ncd");
  EXPECT_EQ(f.c->TextLength, 5);
  EXPECT_EQ(f.c->CaretPos, 0);
  EXPECT_EQ(f.c->SelEnd, 0);
  ASSERT_EQ(f.c->Formats.size(), 1u);
  const TIMCharFormat& r = f.c->Formats[0];
  EXPECT_EQ(r.UseCount, 5);
  EXPECT_EQ(r.FontNameString(), "Courier New");
  EXPECT_EQ(r.FontHeight, -20);
  EXPECT_EQ(r.FontStyle, 2);
  EXPECT_EQ(r.FontColor, clRed);
  EXPECT_EQ(r.BackColor, clYellow);
  EXPECT_EQ(r.BackStyle, bsClear);
  EXPECT_EQ(r.Alignment, imtaCenter);
  EXPECT_EQ(f.c->CharFormats, std::vector<int32_t>(5, 0));
  EXPECT_TRUE(SameCharFormat(f.c->CurrentFormat, r));
  for (auto* cache : {&f.c->CharWidths, &f.c->CharHeights, &f.c->CharLeadings, &f.c->CharDescents})
    EXPECT_EQ(*cache, std::vector<int32_t>(6, 0));
  EXPECT_EQ(f.c->CharX, std::vector<int32_t>(6, -1));
}

TEST(TextControlModel, ResetOfAnEmptyTextHasNoRecord) {
  TextControlFixture f;
  f.Lend("");
  EXPECT_EQ(f.c->TextLength, 0);
  EXPECT_TRUE(f.c->Formats.empty());
  EXPECT_EQ(f.c->CharX.size(), 1u);
}

// Counts stored with memo records mean nothing; a lent list whose counts
// are stale must not lose a record in use when it is compacted.
TEST(TextControlModel, LentRecordsAreCountedAgainSoCompactingKeepsThemAll) {
  TextControlFixture f;
  f.c->TextBuffer = "abcd";
  f.c->Formats = {MakeFormat("A", -10, 0), MakeFormat("B", -11, 0), MakeFormat("C", -12, 0)};
  f.c->Formats[0].UseCount = 0;  // stale: used by two characters
  f.c->Formats[1].UseCount = 9;  // stale: used by none
  f.c->Formats[2].UseCount = 0;
  f.c->CharFormats = {0, 2, 0, 2};
  f.c->Reset();
  EXPECT_EQ(f.c->Formats[0].UseCount, 2);
  EXPECT_EQ(f.c->Formats[1].UseCount, 0);
  EXPECT_EQ(f.c->Formats[2].UseCount, 2);
  f.c->CompactFormats();
  ASSERT_EQ(f.c->Formats.size(), 2u);
  EXPECT_EQ(f.c->Formats[1].FontNameString(), "C");
  EXPECT_EQ(f.c->CharFormats, (std::vector<int32_t>{0, 1, 0, 1}));
}

TEST(TextControlModel, CompactingRenumbersAndLeavesOutsideIndexesOutside) {
  TextControlFixture f;
  f.c->TextBuffer = "abcdef";
  f.c->Formats = {MakeFormat("A", -10, 0), MakeFormat("B", -11, 0), MakeFormat("C", -12, 0), MakeFormat("D", -13, 0)};
  // B is unused; 9 and -1 are outside the list (damaged lent data).
  f.c->CharFormats = {0, 2, 3, 9, -1, 3};
  f.c->Reset();
  f.c->CompactFormats();
  ASSERT_EQ(f.c->Formats.size(), 3u);
  EXPECT_EQ(f.c->CharFormats, (std::vector<int32_t>{0, 1, 2, 9, -1, 2}));
  EXPECT_EQ(f.c->FormatOf(1).FontNameString(), "C");
  EXPECT_EQ(f.c->FormatOf(2).FontNameString(), "D");
  // Outside the list reads as the default format, never past the list.
  EXPECT_TRUE(SameCharFormat(f.c->FormatOf(3), f.c->DefaultFormat()));
  EXPECT_TRUE(SameCharFormat(f.c->FormatOf(4), f.c->DefaultFormat()));
}

TEST(TextControlModel, ALentIndexArrayShorterThanTheTextIsPadded) {
  TextControlFixture f;
  f.c->TextBuffer = "abc";
  f.c->Formats = {MakeFormat("A", -10, 0), MakeFormat("B", -11, 0)};
  f.c->CharFormats = {1};
  f.c->Reset();
  EXPECT_EQ(f.c->CharFormats, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(f.c->Formats[0].UseCount, 2);
}

TEST(TextControlModel, TypingIntoAControlWithoutABufferCreatesIt) {
  TextControlFixture f;
  ASSERT_TRUE(f.c->TextBuffer.empty());
  f.c->CurrentFormat = MakeFormat("Verdana", -14, 1);
  f.driver.type("a");
  EXPECT_EQ(f.c->TextBuffer, "a");
  EXPECT_EQ(f.c->TextLength, 1);
  EXPECT_EQ(f.c->CaretPos, 1);
  ASSERT_EQ(f.c->Formats.size(), 1u);
  EXPECT_TRUE(SameCharFormat(f.c->Formats[0], f.c->CurrentFormat));
  EXPECT_EQ(f.c->Formats[0].UseCount, 1);
  EXPECT_EQ(f.c->CharFormats, std::vector<int32_t>{0});
  EXPECT_EQ(f.c->CharWidths.size(), 2u);
}

TEST(TextControlModel, EqualFormatsShareOneRecordAndDeletionOnlyLowersCounts) {
  TextControlFixture f;
  f.Lend("");
  const TIMCharFormat a = MakeFormat("A", -10, 0), b = MakeFormat("B", -10, 0);
  f.c->CurrentFormat = a;
  f.c->InsertChar('x');
  f.c->CurrentFormat = b;
  f.c->InsertChar('y');
  f.c->CurrentFormat = a;
  f.c->InsertChar('z');
  ASSERT_EQ(f.c->Formats.size(), 2u);
  EXPECT_EQ(f.c->CharFormats, (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(f.c->Formats[0].UseCount, 2);
  f.c->DeleteChar(1);
  EXPECT_EQ(f.c->TextBuffer, "xz");
  EXPECT_EQ(f.c->Formats.size(), 2u) << "records stay until compaction";
  EXPECT_EQ(f.c->Formats[1].UseCount, 0);
  f.c->DeleteChar(2);  // at the end: nothing
  f.c->DeleteChar(-1);
  EXPECT_EQ(f.c->TextBuffer, "xz");
  f.c->CompactFormats();
  EXPECT_EQ(f.c->Formats.size(), 1u);
}

TEST(TextControlModel, InsertingInvalidatesMetricsFromTheCaretOn) {
  TextControlFixture f;
  f.Lend("abcd");
  for (int32_t i = 0; i <= 4; ++i) {
    f.c->CharWidths[i] = 7;
    f.c->CharX[i] = i * 7;
  }
  f.c->CaretPos = 2;
  f.c->InsertChar('X');
  EXPECT_EQ(f.c->TextBuffer, "abXcd");
  EXPECT_EQ(f.c->CharWidths, (std::vector<int32_t>{7, 7, 0, 0, 0, 0}));
  EXPECT_EQ(f.c->CharX[1], 7);
  EXPECT_EQ(f.c->CharX[2], -1);
  EXPECT_EQ(f.c->CaretPos, 3);
}

TEST(TextControlModel, UpdateInvalidatesEveryMetricAndZoomZeroCountsAsOne) {
  TextControlFixture f;
  f.Lend("ab");
  f.c->CharWidths = {5, 5, 5};
  f.c->Update();
  EXPECT_EQ(f.c->CharWidths[0], 0);
  EXPECT_EQ(f.c->CharWidths[1], 0);
  f.c->Zoom = 0;
  EXPECT_EQ(f.c->EffectiveZoom(), 1.0);
  f.c->Zoom = -2;
  EXPECT_EQ(f.c->EffectiveZoom(), 1.0);
  f.c->Zoom = 2;
  EXPECT_EQ(f.c->EffectiveZoom(), 2.0);
}

}  // namespace

}  // namespace textcontrol_model_test
