// The hint of an empty text control: shown in grey where typing begins
// while the text is empty, never part of the text, gone with the first
// character typed and back when the text is emptied again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/testing/probes.h"
#include "platform/ui/input.h"
#include "tests/imaging/view/text/textcontrol_test_support.h"

namespace textcontrol_hint_test {

namespace {

const char* const kHint = "Type here; Escape closes the memo.";

// Two controls side by side on one form, alike but for the hint: what the
// hinted one shows beyond the plain one is the hint.
struct HintedAndPlain : TextControlFixture {
  TIMTextControl* plain = nullptr;

  HintedAndPlain() {
    plain = TComponent::CreateOwned<TIMTextControl>(form);
    plain->SetParent(&form);
    for (TIMTextControl* t : {c, plain}) {
      t->SetBounds(10, t == c ? 10 : 100, 300, 60);
      t->TextBuffer.clear();
      t->Reset();
    }
    c->TextHint = kHint;
    Paint();
  }
  void Paint() {
    for (TIMTextControl* t : {c, plain}) t->Update();
    session.pump();
  }
  // Types into each control in turn.
  void Each(const std::function<void()>& keys) {
    for (TIMTextControl* t : {c, plain}) {
      t->SetFocus();
      session.pump();
      keys();
    }
    Paint();
  }
  static std::string Pixels(TIMTextControl& t) {
    const TBitmap& s = surface(t);
    std::string bytes;
    for (int32_t y = 0; y < s.Height(); ++y)
      bytes.append(reinterpret_cast<const char*>(s.ScanLine(y)), static_cast<size_t>(3 * s.Width()));
    return bytes;
  }
  bool LookAlike() { return Pixels(*c) == Pixels(*plain); }
};

TEST(TextControlHint, ShownWhileEmptyAndNeverPartOfTheText) {
  HintedAndPlain f;
  EXPECT_FALSE(f.LookAlike()) << "the empty control shows its hint";
  EXPECT_EQ(f.c->TextLength, 0);
  EXPECT_EQ(f.c->TextBuffer, "");
  // Typing replaces the hint: the text is what was typed, drawn as it is
  // drawn without a hint.
  f.Each([&] { f.driver.type("ok"); });
  EXPECT_EQ(f.c->TextBuffer, "ok");
  EXPECT_EQ(f.plain->TextBuffer, "ok");
  EXPECT_EQ(f.c->CaretPos, 2);
  EXPECT_TRUE(f.LookAlike()) << "no hint beside a text";
  // Emptied again, the hint comes back.
  f.Each([&] {
    f.driver.key(VK_BACK);
    f.driver.key(VK_BACK);
  });
  EXPECT_EQ(f.c->TextLength, 0);
  EXPECT_FALSE(f.LookAlike());
}

}  // namespace

}  // namespace textcontrol_hint_test
