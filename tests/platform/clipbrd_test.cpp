// The clipboard's contents: one opener at a time, blocks owned by the
// clipboard once put there, and the busy hook that makes opens fail.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/globalmem.h"
#include "platform/testing/session.h"
#include "platform/clipbrd.h"

namespace clipbrd_test {

namespace {

HGLOBAL TextBlock(const std::string& text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
  std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  return h;
}

std::string TextOf(HGLOBAL h) {
  std::string s(reinterpret_cast<const char*>(GlobalLock(h)));
  GlobalUnlock(h);
  return s;
}

constexpr HWND kWindowA = 0x101;
constexpr HWND kWindowB = 0x202;

TEST(Clipboard, OneOwnerHoldsItOpen) {
  Session session;
  EXPECT_FALSE(CloseClipboard()) << "not open";
  ASSERT_TRUE(OpenClipboard(kWindowA));
  EXPECT_EQ(GetOpenClipboardWindow(), kWindowA);
  EXPECT_TRUE(OpenClipboard(kWindowA)) << "the holder may open again";
  EXPECT_FALSE(OpenClipboard(kWindowB));
  EXPECT_FALSE(OpenClipboard(0));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetOpenClipboardWindow(), 0u);
  EXPECT_TRUE(OpenClipboard(kWindowB));
  EXPECT_TRUE(CloseClipboard());
}

TEST(Clipboard, BlocksBelongToTheClipboard) {
  Session session;
  const uint32_t memo = RegisterClipboardFormat("IMAGING TEXTMEMO");
  HGLOBAL loose = TextBlock("x");
  EXPECT_EQ(SetClipboardData(CF_TEXT, loose), 0u) << "not open";
  EXPECT_FALSE(EmptyClipboard()) << "not open";

  ASSERT_TRUE(OpenClipboard(kWindowA));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), kWindowA);
  HGLOBAL first = TextBlock("first");
  EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
  EXPECT_EQ(SetClipboardData(memo, first), 0u) << "one block under two formats";
  EXPECT_EQ(SetClipboardData(0, loose), 0u);
  EXPECT_EQ(SetClipboardData(memo, 0), 0u) << "nothing is rendered late";
  HGLOBAL second = TextBlock("second");
  EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);
  EXPECT_EQ(GlobalSize(first), 0u) << "the replaced block is freed";
  EXPECT_EQ(SetClipboardData(CF_TEXT, second), second) << "the same block again stays";
  EXPECT_EQ(SetClipboardData(memo, loose), loose);
  EXPECT_EQ(CountClipboardFormats(), 2);
  EXPECT_TRUE(CloseClipboard());

  // Availability needs no open clipboard; reading does.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(memo));
  EXPECT_FALSE(IsClipboardFormatAvailable(2));
  EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);
  ASSERT_TRUE(OpenClipboard(kWindowB));
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "second");
  EXPECT_EQ(GetClipboardData(2), 0u);
  // Another window empties it and becomes the owner; the blocks go.
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), kWindowB);
  EXPECT_EQ(GlobalSize(second), 0u);
  EXPECT_EQ(GlobalSize(loose), 0u);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(CloseClipboard());
}

TEST(Clipboard, BusyHookFailsTheNextOpens) {
  Session session;
  SetClipboardBusyForOpens(2);
  EXPECT_FALSE(OpenClipboard(kWindowA));
  EXPECT_FALSE(OpenClipboard(kWindowA));
  EXPECT_TRUE(OpenClipboard(kWindowA));
  EXPECT_TRUE(CloseClipboard());
  SetClipboardBusyForOpens(5);
  SetClipboardBusyForOpens(0);
  EXPECT_TRUE(OpenClipboard(kWindowA)) << "0 ends the run";
  EXPECT_TRUE(CloseClipboard());
}

TEST(Clipboard, ASessionStartsWithAnEmptyClosedClipboard) {
  {
    Session session;
    ASSERT_TRUE(OpenClipboard(kWindowA));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_TEXT, TextBlock("left over")), 0u);
    SetClipboardBusyForOpens(3);
  }
  Session session;
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(OpenClipboard(kWindowB));
  EXPECT_TRUE(CloseClipboard());
}

}  // namespace

}  // namespace clipbrd_test
