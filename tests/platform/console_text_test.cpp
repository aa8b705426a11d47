// Console lines are text, never terminal control: control characters and
// bytes that are no UTF-8 are shown as "\xNN", everything else as it is.
#include "platform/consoletext.h"

#include <gtest/gtest.h>

#include <string>

namespace console_text_test {

namespace {

TEST(ConsoleText, ControlsAndStrayBytesAreShownEscaped) {
  struct Case {
    std::string line, shown;
  } const cases[] = {
      {"Erzeuge  [0/3] thumbnail-0001.jpg", "Erzeuge  [0/3] thumbnail-0001.jpg"},
      {"Fehler: Köln – ß € 日本", "Fehler: Köln – ß € 日本"},
      // A title change and a screen clear hidden in a file name.
      {"x\x1b]0;PWNED\x07\x1b[2J.jpg", "x\\x1B]0;PWNED\\x07\\x1B[2J.jpg"},
      {"a\tb\rc\nd\x7f", "a\\x09b\\x0Dc\\x0Ad\\x7F"},
      // C1 controls written as UTF-8 (U+009B starts a control sequence).
      {"x\xC2\x9B" "2Jy", "x\\x9B2Jy"},
      // Latin-1 bytes of a file name, and a cut UTF-8 sequence.
      {"caf\xE9.jpg", "caf\\xE9.jpg"},
      {"K\xC3", "K\\xC3"},
      // A real U+FFFD stays.
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ConsoleSafeText(c.line), c.shown) << c.shown;
}

}  // namespace

}  // namespace console_text_test
