// The desktop's text clipboard a window backend lends: CF_TEXT goes out,
// another program's text comes in, the rest stays in the process.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/globalmem.h"
#include "platform/testing/session.h"
#include "platform/clipbrd.h"

namespace desktopclipboard_test {

namespace {

HGLOBAL Block(const std::string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  return block;
}

std::string Read(uint32_t format) {
  const HGLOBAL block = GetClipboardData(format);
  const uint8_t* bytes = GlobalLock(block);
  if (!bytes) return "<none>";
  std::string text(reinterpret_cast<const char*>(bytes));
  GlobalUnlock(block);
  return text;
}

struct DesktopFixture {
  Session session;
  std::string desktop = "from elsewhere\r\n";
  int puts = 0;
  DesktopFixture() {
    SetDesktopTextClipboard({[this](const std::string& t) {
                               desktop = t;
                               ++puts;
                             },
                             [this](std::string& t) {
                               t = desktop;
                               return true;
                             }});
  }
  ~DesktopFixture() { SetDesktopTextClipboard({}); }
};

TEST(DesktopClipboard, TextGoesOutAndAnotherProgramsTextComesIn) {
  DesktopFixture f;
  const uint32_t own = RegisterClipboardFormat("Desktop clipboard test block");
  ASSERT_TRUE(OpenClipboard());
  EXPECT_EQ(Read(CF_TEXT), "from elsewhere\r\n") << "the desktop's text on opening";
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_NE(SetClipboardData(CF_TEXT, Block("ours")), HGLOBAL(0));
  ASSERT_NE(SetClipboardData(own, Block("formatted")), HGLOBAL(0));
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(f.desktop, "ours");
  EXPECT_EQ(f.puts, 1) << "only the text goes out";

  // Our own text coming back is no change: the in-process block stays.
  ASSERT_TRUE(OpenClipboard());
  EXPECT_EQ(Read(own), "formatted");
  ASSERT_TRUE(CloseClipboard());

  f.desktop = "copied in another program";
  ASSERT_TRUE(OpenClipboard());
  EXPECT_EQ(Read(CF_TEXT), "copied in another program");
  EXPECT_FALSE(IsClipboardFormatAvailable(own)) << "the older contents gave way";
  ASSERT_TRUE(CloseClipboard());
}

TEST(DesktopClipboard, WithoutADesktopTheClipboardStaysInTheProcess) {
  Session session;
  ASSERT_TRUE(OpenClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_NE(SetClipboardData(CF_TEXT, Block("kept")), HGLOBAL(0));
  ASSERT_TRUE(CloseClipboard());
  ASSERT_TRUE(OpenClipboard());
  EXPECT_EQ(Read(CF_TEXT), "kept");
  ASSERT_TRUE(CloseClipboard());
}

}  // namespace

}  // namespace desktopclipboard_test
