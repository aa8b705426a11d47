// The formatted text control's clipboard (plain text and the IMAGING TEXTMEMO
// block), its font and colour dialogs, and the single-line editor TIMEdit.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/view/text/imtextedit.h"
#include "platform/globalmem.h"
#include "platform/clipbrd.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/input.h"
#include "tests/imaging/view/text/textcontrol_test_support.h"

namespace textcontrol_clipboard_test {

namespace {

struct ClipFixture : TextControlFixture {
  ClipFixture() { StartupIMTextControl(); }

  // The bytes kept under `format`, empty when none.
  static std::vector<uint8_t> Block(uint32_t format) {
    std::vector<uint8_t> bytes;
    if (!OpenClipboard()) return bytes;
    const HGLOBAL h = GetClipboardData(format);
    if (const uint8_t* p = GlobalLock(h)) {
      bytes.assign(p, p + GlobalSize(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return bytes;
  }

  // Replaces the clipboard's contents with these blocks.
  static void Put(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& blocks) {
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    for (const auto& [format, bytes] : blocks) {
      TGlobalHandle h = TGlobalHandle::Alloc(GMEM_MOVEABLE, bytes.size());
      ASSERT_TRUE(h);
      std::memcpy(h.Lock(), bytes.data(), bytes.size());
      h.Unlock();
      ASSERT_NE(SetClipboardData(format, h.Handle()), 0u);
      h.Release();
    }
    CloseClipboard();
  }

  static std::vector<uint8_t> Bytes(const std::string& s, bool zero = true) {
    std::vector<uint8_t> v(s.begin(), s.end());
    if (zero) v.push_back(0);
    return v;
  }

  // A text of three characters in three formats that differ in every field.
  void LendFormatted() {
    c->TextBuffer = "xyz";
    c->Formats = {MakeFormat("Arial", -12, 1, clRed, clWhite, imtaLeft),
                  MakeFormat("Georgia", 20, 2, clGreen, clYellow, imtaRight),
                  MakeFormat("Tahoma", -30, 12, clBlue, clAqua, imtaJustify)};
    c->Formats[2].BackStyle = bsClear;
    c->CharFormats = {0, 1, 2};
    c->Reset();
  }
};

TEST(TextControlClipboard, ThreeLineFeedsCopyAsSixCharactersAndAZero) {
  ClipFixture f;
  f.Lend("a\n\n\nb");
  f.c->SelStart = 1;
  f.c->SelEnd = 4;
  f.driver.key('C', ssCtrl);
  EXPECT_EQ(ClipFixture::Block(CF_TEXT), ClipFixture::Bytes("\r\n\r\n\r\n"));
  const std::vector<uint8_t> memo = ClipFixture::Block(TextMemoClipboardFormat);
  ASSERT_EQ(memo.size(), 281u * 3 + 1);
  EXPECT_EQ(std::string(memo.begin(), memo.begin() + 4), std::string("\n\n\n\0", 4));
  EXPECT_EQ(f.c->TextBuffer, "a\n\n\nb") << "copy leaves the text";
}

TEST(TextControlClipboard, AFormattedRoundTripRestoresEveryFormat) {
  ClipFixture f;
  f.LendFormatted();
  f.c->SelStart = 0;
  f.c->SelEnd = 3;
  f.driver.key('C', ssCtrl);
  std::vector<TIMCharFormat> copied;
  for (int32_t i = 0; i < 3; ++i) copied.push_back(f.c->FormatOf(i));

  f.Lend("<>");
  f.c->CaretPos = 1;
  f.driver.key('V', ssCtrl);
  EXPECT_EQ(f.c->TextBuffer, "<xyz>");
  for (int32_t i = 0; i < 3; ++i) {
    const TIMCharFormat& got = f.c->FormatOf(1 + i);
    EXPECT_TRUE(SameCharFormat(got, copied[static_cast<size_t>(i)])) << i;
    EXPECT_EQ(std::memcmp(&got.FontName, &copied[static_cast<size_t>(i)].FontName, 256), 0);
  }
  EXPECT_TRUE(SameCharFormat(f.c->CurrentFormat, copied[2])) << "the last pasted character's format";
  EXPECT_EQ(f.c->CaretPos, 4);
  EXPECT_TRUE(SameCharFormat(f.c->FormatOf(0), f.c->DefaultFormat()));
}

TEST(TextControlClipboard, APlainPasteDropsCarriageReturnsAndUsesTheCurrentFormat) {
  ClipFixture f;
  f.Lend("");
  ClipFixture::Put({{CF_TEXT, ClipFixture::Bytes("one\r\ntwo\r\n")}});
  f.c->CurrentFormat = MakeFormat("Verdana", -15, 0);
  f.driver.key('V', ssCtrl);
  EXPECT_EQ(f.c->TextBuffer, "one\ntwo\n");
  for (int32_t i = 0; i < f.c->TextLength; ++i) EXPECT_EQ(f.c->FormatOf(i).FontNameString(), "Verdana");
  EXPECT_EQ(f.c->CurrentFormat.FontNameString(), "Verdana");
}

TEST(TextControlClipboard, PasteReplacesTheSelectionAndCutTakesItAway) {
  ClipFixture f;
  f.Lend("abcdef");
  f.c->SelStart = 1;
  f.c->SelEnd = 3;
  f.c->CaretPos = 3;
  f.driver.key('X', ssCtrl);
  EXPECT_EQ(f.c->TextBuffer, "adef");
  EXPECT_EQ(f.c->CaretPos, 1);
  f.c->SelStart = 2;
  f.c->SelEnd = 4;
  f.driver.key('V', ssCtrl);
  EXPECT_EQ(f.c->TextBuffer, "adbc");
  EXPECT_EQ(f.c->SelEnd, 0);
  // Without a selection, copy and cut do nothing.
  f.driver.key('X', ssCtrl);
  EXPECT_EQ(f.c->TextBuffer, "adbc");
  EXPECT_EQ(ClipFixture::Block(CF_TEXT), ClipFixture::Bytes("bc"));
}

// The window messages act exactly as the keys of the shortcut table, also
// when the table has other keys.
TEST(TextControlClipboard, ClipboardMessagesEqualTheirKeys) {
  struct Run {
    std::string text, clip;
  };
  auto run = [](bool byMessage, uint32_t msg, uint16_t key) {
    ClipFixture f;
    f.Lend("hello world");
    ClipFixture::Put({{CF_TEXT, ClipFixture::Bytes("XY")}});
    f.c->SelStart = 6;
    f.c->SelEnd = 11;
    f.c->CaretPos = 11;
    if (byMessage)
      f.c->Perform(msg, 0, 0);
    else
      f.driver.key(key, ssCtrl);
    const std::vector<uint8_t> clip = ClipFixture::Block(CF_TEXT);
    return Run{f.c->TextBuffer, std::string(clip.begin(), clip.end())};
  };
  const struct {
    uint32_t msg;
    uint16_t key;
    const char* wantText;
  } cases[] = {{WM_COPY, 'C', "hello world"}, {WM_CUT, 'X', "hello "}, {WM_PASTE, 'V', "hello XY"}};
  for (const auto& k : cases) {
    const Run message = run(true, k.msg, k.key), keys = run(false, k.msg, k.key);
    EXPECT_EQ(message.text, k.wantText);
    EXPECT_EQ(message.text, keys.text);
    EXPECT_EQ(message.clip, keys.clip);
  }
  // A table with another copy key: WM_COPY follows it.
  const std::array<TShortCut, 12> saved = TextEditShortcuts;
  TextEditShortcuts[kShortcutCopy] = static_cast<TShortCut>(scCtrl | VK_INSERT);
  const Run moved = run(true, WM_COPY, 0);
  TextEditShortcuts = saved;
  EXPECT_EQ(moved.clip, std::string("world\0", 6));
}

TEST(TextControlClipboard, AClipboardBusyForTenOpensChangesNothing) {
  ClipFixture f;
  f.Lend("abc");
  ClipFixture::Put({{CF_TEXT, ClipFixture::Bytes("Q")}});
  f.c->CaretPos = 1;
  SetClipboardBusyForOpens(10);
  f.driver.key('V', ssCtrl);
  EXPECT_EQ(f.c->TextBuffer, "abc");
  EXPECT_EQ(f.c->CaretPos, 1);
  SetClipboardBusyForOpens(10);
  f.c->SelStart = 0;
  f.c->SelEnd = 2;
  f.driver.key('C', ssCtrl);
  EXPECT_EQ(ClipFixture::Block(CF_TEXT), ClipFixture::Bytes("Q")) << "the clipboard keeps its contents";
  // Nine busy opens: the tenth attempt gets it.
  SetClipboardBusyForOpens(9);
  f.driver.key('C', ssCtrl);
  EXPECT_EQ(ClipFixture::Block(CF_TEXT), ClipFixture::Bytes("ab"));
}

TEST(TextControlClipboard, DamagedMemoBlocksFallBackToTheText) {
  const TIMCharFormat rec = MakeFormat("Arial", -12, 1);
  auto block = [&](const std::string& text, size_t records, size_t extra) {
    std::vector<uint8_t> b(text.begin(), text.end());
    b.push_back(0);
    for (size_t i = 0; i < records; ++i) {
      const auto* p = reinterpret_cast<const uint8_t*>(&rec);
      b.insert(b.end(), p, p + sizeof rec);
    }
    b.insert(b.end(), extra, 0);
    return b;
  };
  std::vector<uint8_t> noZero(600, 'a');
  const std::vector<std::vector<uint8_t>> damaged = {
      block("ab", 1, 279),  // one byte short of two records
      block("abc", 2, 0),   // a record missing
      noZero,               // no end of the text at all
      {'a'},
  };
  for (const auto& d : damaged) {
    ClipFixture f;
    f.Lend("");
    ClipFixture::Put({{TextMemoClipboardFormat, d}, {CF_TEXT, ClipFixture::Bytes("plain")}});
    f.driver.key('V', ssCtrl);
    EXPECT_EQ(f.c->TextBuffer, "plain") << d.size();
  }
  // Exactly enough bytes is a good block.
  ClipFixture f;
  f.Lend("");
  ClipFixture::Put({{TextMemoClipboardFormat, block("ab", 2, 0)}, {CF_TEXT, ClipFixture::Bytes("plain")}});
  f.driver.key('V', ssCtrl);
  EXPECT_EQ(f.c->TextBuffer, "ab");
  EXPECT_EQ(f.c->FormatOf(1).FontNameString(), "Arial");
}

TEST(TextControlClipboard, OutOfRangeRecordFieldsTakeDefaults) {
  TIMCharFormat bad = MakeFormat("Arial", -12, 1);
  bad.Alignment = 9;
  bad.BackStyle = 200;
  bad.UseCount = -5;
  bad.Reserved1[0] = 0x55;
  const std::vector<uint8_t> b = EncodeTextMemoBlock("q", {bad});
  std::string text;
  std::vector<TIMCharFormat> records;
  ASSERT_TRUE(DecodeTextMemoBlock(b.data(), b.size(), text, records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Alignment, imtaLeft);
  EXPECT_EQ(records[0].BackStyle, bsSolid);
  EXPECT_EQ(records[0].UseCount, 0);
  EXPECT_EQ(records[0].Reserved1[0], 0);
  EXPECT_EQ(records[0].FontNameString(), "Arial");
  EXPECT_FALSE(DecodeTextMemoBlock(nullptr, 0, text, records));
}

TEST(TextControlClipboard, CopyingOverUtf8TakesWholeSequences) {
  ClipFixture f;
  f.Lend("\xC3\xA9\xE2\x82\xAC\xE6\xBC\xA2");
  f.c->SelStart = 2;
  f.c->SelEnd = 5;
  f.driver.key('C', ssCtrl);
  EXPECT_EQ(ClipFixture::Block(CF_TEXT), ClipFixture::Bytes("\xE2\x82\xAC"));
  EXPECT_EQ(ClipFixture::Block(TextMemoClipboardFormat).size(), 281u * 3 + 1);
}

TEST(TextControlClipboard, PastedBytesThatAreNotUtf8AreReadAsWindows1252) {
  ClipFixture f;
  f.Lend("");
  ClipFixture::Put({{CF_TEXT, ClipFixture::Bytes("caf\xE9 \x80")}});
  f.driver.key('V', ssCtrl);
  EXPECT_EQ(f.c->TextBuffer, "caf\xC3\xA9 \xE2\x82\xAC");
  // In a memo block a sequence whose bytes carry different records takes
  // its lead byte's record for all of them.
  ClipFixture g;
  g.Lend("");
  const std::vector<uint8_t> b =
      EncodeTextMemoBlock("\xC3\xA9", {MakeFormat("Lead", -12, 0), MakeFormat("Other", -12, 0)});
  ClipFixture::Put({{TextMemoClipboardFormat, b}});
  g.driver.key('V', ssCtrl);
  EXPECT_EQ(g.c->TextBuffer, "\xC3\xA9");
  EXPECT_EQ(g.c->CharFormats[0], g.c->CharFormats[1]);
  EXPECT_EQ(g.c->FormatOf(1).FontNameString(), "Lead");
}

// ---- Dialogs --------------------------------------------------------------------------

TEST(TextControlDialogs, UnderUniformFormatTheDialogKeysNeverAskTheResponder) {
  ClipFixture f;
  f.Lend("abc");
  int asked = 0;
  SetFontDialogResponder([&](TFontDialog&, TFont&) { return ++asked, true; });
  SetColorDialogResponder([&](TColorDialog&, TColor&) { return ++asked, true; });
  f.c->SetUniformFormat(true);
  f.c->SelStart = 0;
  f.c->SelEnd = 3;
  const TIMCharFormat before = f.c->CurrentFormat;
  f.driver.key('F', ssCtrl);
  f.driver.key('G', ssCtrl);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(SameCharFormat(f.c->CurrentFormat, before));
  EXPECT_EQ(f.c->Formats.size(), 1u);
}

TEST(TextControlDialogs, TheChosenFontAndColourApplyAndACancelStillUpdates) {
  ClipFixture f;
  f.Lend("abc");
  f.c->SelStart = 1;
  f.c->SelEnd = 2;
  f.c->CurrentFormat = MakeFormat("Preset", -17, 2, clMaroon, clSilver);
  TFont seen;
  TComponent* owner = nullptr;
  SetFontDialogResponder([&](TFontDialog& d, TFont& chosen) {
    seen = chosen;
    owner = d.DialogOwner();
    chosen.Name = "Chosen";
    chosen.SetHeight(-25);
    chosen.Style = {fsUnderline};
    chosen.Color = clNavy;
    return true;
  });
  f.driver.key('F', ssCtrl);
  EXPECT_EQ(owner, f.c);
  EXPECT_EQ(seen.Name, "Preset");
  EXPECT_EQ(seen.Height(), -17);
  EXPECT_TRUE(seen.Style.contains(fsItalic));
  EXPECT_EQ(seen.Color, clMaroon);
  EXPECT_EQ(f.c->FormatOf(1).FontNameString(), "Chosen");
  EXPECT_EQ(f.c->FormatOf(1).FontStyle, 4);
  EXPECT_EQ(f.c->CurrentFormat.FontColor, clNavy);
  EXPECT_NE(f.c->FormatOf(0).FontNameString(), "Chosen");

  TColor preset = 0;
  SetColorDialogResponder([&](TColorDialog&, TColor& chosen) {
    preset = chosen;
    chosen = clFuchsia;
    return true;
  });
  f.driver.key('G', ssCtrl);
  EXPECT_EQ(preset, clSilver);
  EXPECT_EQ(f.c->FormatOf(1).BackColor, clFuchsia);
  EXPECT_EQ(f.c->CurrentFormat.BackColor, clFuchsia);

  // A cancel changes no format but the metrics are measured again.
  SetColorDialogResponder([](TColorDialog&, TColor& chosen) {
    chosen = clLime;
    return false;
  });
  f.c->CharWidths.assign(4, 99);
  f.driver.key('G', ssCtrl);
  EXPECT_EQ(f.c->FormatOf(1).BackColor, clFuchsia);
  EXPECT_NE(f.c->CharWidths[0], 99);  // cleared, or measured again by the repaint
}

// ---- TIMEdit --------------------------------------------------------------------------

TEST(TextControlIMEdit, KeepsTheNavigationKeysAndNeverTypesATab) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(200, 100);
  TIMEdit* edit = TComponent::CreateOwned<TIMEdit>(form);
  edit->SetBounds(5, 5, 150, 24);
  edit->SetParent(&form);
  session.pump();
  edit->SetFocus();
  std::vector<uint16_t> keysUp;
  edit->OnKeyUp = [&](TObject*, uint16_t& k, TShiftState) { keysUp.push_back(k); };
  std::vector<uint16_t> wanted;
  for (uint16_t k : {VK_TAB, VK_PRIOR, VK_HOME, VK_DOWN, VK_RETURN, VK_ESCAPE, uint16_t('A')})
    if (edit->Perform(CM_WANTSPECIALKEY, k, 0) == 1) wanted.push_back(k);
  EXPECT_EQ(wanted, (std::vector<uint16_t>{VK_TAB, VK_PRIOR, VK_HOME, VK_DOWN}));
  EXPECT_EQ(keysUp, wanted);
  driver.type("a\tb");
  EXPECT_EQ(edit->Text(), "ab");
}

}  // namespace

}  // namespace textcontrol_clipboard_test
