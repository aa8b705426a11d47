// The viewer's command line, its scripts and its key table.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "viewer/viewerargs.h"
#include "viewer/viewerkeys.h"
#include "viewer/viewerscript.h"

namespace viewer_args_test {

namespace {

std::optional<TViewerArgs> Parse(std::vector<const char*> words, std::string& error) {
  words.insert(words.begin(), "viewer");
  return ParseViewerArgs(static_cast<int>(words.size()), words.data(), error);
}

TEST(ViewerArgs, SwitchesAndTheirMistakes) {
  struct Case {
    std::vector<const char*> words;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {{"a.png"}, nullptr},
      {{"a.png", "--out", "b.jpg", "--size", "640x480", "--backend", "sdl"}, nullptr},
      {{"--video", "lavfi:testsrc"}, nullptr},
      {{"a.png", "--script", "s.txt", "--png-dir", "d", "--hold"}, nullptr},
      {{"--help"}, nullptr},
      {{}, "no picture given"},
      {{"a.png", "b.png", "photos"}, nullptr},
      {{"a.png", "--out"}, "--out needs a value"},
      {{"a.png", "--size", "64x63"}, "--size wants"},
      {{"a.png", "--size", "640x"}, "--size wants"},
      {{"a.png", "--size", "99999x480"}, "--size wants"},
      {{"a.png", "--script", "s.txt"}, "--script needs --png-dir"},
      {{"a.png", "--frobnicate"}, "unknown switch"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto args = Parse(c.words, error);
    if (c.error) {
      EXPECT_FALSE(args) << c.error;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    } else {
      EXPECT_TRUE(args) << error;
    }
  }
  std::string error;
  const auto args = Parse({"a.png", "--out", "b.jpg", "--size", "640x480"}, error);
  ASSERT_TRUE(args);
  EXPECT_EQ(args->Files, std::vector<std::string>{"a.png"});
  EXPECT_EQ(args->Out, "b.jpg");
  EXPECT_EQ(args->Width, 640);
  EXPECT_EQ(args->Height, 480);
  EXPECT_FALSE(args->Sharp) << "shrunk pictures are smoothed unless asked";
  EXPECT_FALSE(args->Chessboard) << "a plain grey around the picture unless asked";
  const auto sharp = Parse({"a.png", "--sharp", "--chessboard"}, error);
  ASSERT_TRUE(sharp);
  EXPECT_TRUE(sharp->Sharp);
  EXPECT_TRUE(sharp->Chessboard);
}

TEST(ViewerScript, StepsAndTheLinesThatAreRefused) {
  std::vector<TScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseScript("# a comment\n\nclick 10 20 right\ndrag 1 2 3 4\nwheel 5 6 -2\nkey ctrl+shift+s\n"
                          "type Grüße aus Köln\r\nwait 250\nresize 640 480\nshot after-zoom\nkey +\n",
                          steps, error))
      << error;
  ASSERT_EQ(steps.size(), 9u);
  EXPECT_EQ(steps[0].Kind, TScriptStep::Click);
  EXPECT_EQ(steps[0].Button, mbRight);
  EXPECT_EQ(steps[0].Line, 3);
  EXPECT_EQ(steps[1].X2, 3);
  EXPECT_EQ(steps[2].N, -2);
  EXPECT_EQ(steps[3].Keys.Key, 'S');
  EXPECT_EQ(steps[3].Keys.Shift, ssCtrl | ssShift);
  EXPECT_EQ(steps[4].Text, "Grüße aus Köln");
  EXPECT_EQ(steps[7].Text, "after-zoom");
  EXPECT_EQ(steps[8].Keys.SdlName, "=");

  const char* const bad[] = {"jump 1 2",      "click 1",        "click 1 2 sideways", "wheel 1 2 3 4",
                             "key hyper+a",    "key",            "type",               "wait -5",
                             "resize 10 10",   "shot ../escape", "move 1 2000000"};
  for (const char* line : bad) {
    EXPECT_FALSE(ParseScript(std::string("move 1 1\n") + line + "\n", steps, error)) << line;
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
  }
}

TEST(ViewerKeys, EveryKeyIsOnceInTheTableAndInTheHelp) {
  // Row by row: a key given twice (a row added or re-keyed onto another's
  // key) would be listed twice while only its first row acts.
  std::map<std::pair<uint16_t, TShiftState>, int> rows;
  for (const TViewerKey& row : ViewerKeyTable()) {
    const std::string name = ViewerKeyName(row.Key, row.Shift);
    const std::pair<uint16_t, TShiftState> key(row.Key, TShiftState(row.Shift & (ssShift | ssCtrl | ssAlt)));
    EXPECT_EQ(++rows[key], 1) << name << " is given twice";
    EXPECT_EQ(FindViewerKey(row.Key, row.Shift), &row) << name << ": another row acts for it";
  }
  std::map<uint32_t, int> chars;
  for (const TViewerChar& row : ViewerCharTable()) {
    EXPECT_EQ(++chars[row.Char], 1) << static_cast<char>(row.Char) << " is given twice";
    EXPECT_EQ(FindViewerChar(row.Char), &row);
  }
  std::map<std::string, int> listed;
  for (const TKeyHelpLine& line : ViewerKeyLines())
    EXPECT_EQ(++listed[line.Name], 1) << line.Name << " is listed twice in the help";
  const std::string help = ViewerKeyHelp();
  std::set<std::pair<uint16_t, TShiftState>> seen;
  int entries = 0;
  for (uint16_t key = 1; key < 256; ++key) {
    for (const TShiftState shift : {TShiftState(0), TShiftState(ssCtrl), TShiftState(ssShift), TShiftState(ssAlt)}) {
      const TViewerKey* entry = FindViewerKey(key, shift);
      if (!entry) continue;
      ++entries;
      EXPECT_TRUE(seen.insert({key, shift}).second);
      if (entry->Help) {
        EXPECT_NE(help.find("  " + ViewerKeyName(key, shift) + " "), std::string::npos) << ViewerKeyName(key, shift);
      } else {
        // Keys that type + or - are listed under their character.
        const std::string name = ViewerKeyName(key, shift);
        const char typed = name == "-" || name == "KeypadMinus" ? '-' : '+';
        EXPECT_TRUE(name == "+" || name == "-" || name == "KeypadPlus" || name == "KeypadMinus") << name;
        ASSERT_NE(FindViewerChar(static_cast<uint32_t>(typed)), nullptr) << name;
        EXPECT_NE(help.find(std::string("  ") + typed + " "), std::string::npos) << name;
      }
      // What a script writes for the key finds the same entry.
      const std::string scripted = ViewerKeyName(key, shift);
      TScriptKey parsed;
      ASSERT_TRUE(ParseScriptKey(scripted, parsed)) << scripted;
      EXPECT_EQ(FindViewerKey(parsed.Key, parsed.Shift), entry) << scripted;
    }
  }
  EXPECT_GE(entries, 15);
  EXPECT_EQ(FindViewerKey('S', ssCtrl | ssMiddle), FindViewerKey('S', ssCtrl)) << "buttons held do not count";
  EXPECT_EQ(FindViewerKey('S', 0), nullptr);
}

}  // namespace

}  // namespace viewer_args_test
