#include "platform/inifiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"

namespace inifiles_test {

TEST(IniFile, ReadsValuesWithTheStoreRules) {
  TempFolder tmp;
  const std::string f = tmp / "t.ini";
  TempFolder::WriteText(f,
                        "top=ignored\r\n"
                        "[General]\r\n"
                        "  Plain =  value with blanks  \r\n"
                        "Single=' kept blanks '\r\n"
                        "Double=\"quoted\"\r\n"
                        "Half='open\r\n"
                        "Inner=a'b'c\r\n"
                        "Twice=''x''\r\n"
                        "Hex=0x1F\r\n"
                        "HexUpper=0X10\r\n"
                        "Dollar=$20\r\n"
                        "Bare0x=0x\r\n"
                        "Word=abc\r\n"
                        "Neg=-12\r\n"
                        "Empty=\r\n"
                        "dup=first\r\n"
                        "DUP=second\r\n"
                        "[ general ]\r\n"
                        "Word=from the second section\r\n"
                        "[Other]\r\n"
                        "Bool=2\r\n"
                        "Zero=0\r\n");
  TIniFile ini(f);
  // Section, key and the value read with default "d".
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } strings[] = {
      {"General", "Plain", "value with blanks"},
      {"general", "plain", "value with blanks"},
      {"General", "Single", " kept blanks "},
      {"General", "Double", "quoted"},
      {"General", "Half", "'open"},
      {"General", "Inner", "a'b'c"},
      {"General", "Twice", "'x'"},
      {"General", "Empty", ""},
      {"General", "dup", "first"},
      {"General", "Word", "abc"},
      {"General", "Missing", "d"},
      {"Missing", "Word", "d"},
      {"", "top", "d"},
  };
  for (const auto& c : strings)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "d"), c.expected) << "[" << c.section << "] " << c.key;
  // Section, key, default and the number read.
  const struct {
    const char* section;
    const char* key;
    int32_t def;
    int32_t expected;
  } integers[] = {
      {"General", "Hex", 0, 31},
      {"General", "HexUpper", 0, 16},
      {"General", "Dollar", 0, 32},
      {"General", "Bare0x", 7, 7},
      {"General", "Word", 7, 7},
      {"General", "Neg", 7, -12},
      {"General", "Plain", 7, 7},
      {"General", "Missing", 7, 7},
  };
  for (const auto& c : integers)
    EXPECT_EQ(ini.ReadInteger(c.section, c.key, c.def), c.expected) << "[" << c.section << "] " << c.key;
  EXPECT_TRUE(ini.ReadBool("Other", "Bool", false));
  EXPECT_FALSE(ini.ReadBool("Other", "Zero", true));
  EXPECT_TRUE(ini.ReadBool("Other", "Missing", true));

  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_FALSE(ini.SectionExists("Nothing"));
  EXPECT_TRUE(ini.ValueExists("General", "Empty"));
  EXPECT_FALSE(ini.ValueExists("General", "Nothing"));
  TStringList sections;
  ini.ReadSections(sections);
  ASSERT_EQ(sections.Count(), 3);
  EXPECT_EQ(sections[1], "general");
  TStringList keys;
  ini.ReadSection("Other", keys);
  ASSERT_EQ(keys.Count(), 2);
  EXPECT_EQ(keys[0], "Bool");
  TStringList values;
  ini.ReadSectionValues("other", values);
  ASSERT_EQ(values.Count(), 2);
  EXPECT_EQ(values[1], "Zero=0");
  ini.ReadSectionValues("Nothing", values);
  EXPECT_EQ(values.Count(), 0);
}

TEST(IniFile, MissingFileGivesDefaults) {
  TempFolder tmp;
  TIniFile ini(tmp / "none.ini");
  EXPECT_EQ(ini.ReadString("A", "B", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("A", "B", 5), 5);
  EXPECT_FALSE(ini.SectionExists("A"));
}

TEST(IniFile, ReadsAreCutTo2047Characters) {
  TempFolder tmp;
  const std::string f = tmp / "t.ini";
  std::string longValue;
  for (int i = 0; i < 3000; ++i) longValue += "\xC3\xA4";  // two bytes per character
  TempFolder::WriteText(f, "[S]\nK=" + longValue + "\n");
  TIniFile ini(f);
  std::string v = ini.ReadString("S", "K", "");
  EXPECT_EQ(v.size(), 2047u * 2);
  EXPECT_EQ(v, longValue.substr(0, 2047 * 2));
}

TEST(IniFile, WritesAppendKeysToTheirSectionAndSectionsToTheEnd) {
  TempFolder tmp;
  const std::string f = tmp / "t.ini";
  TempFolder::WriteText(f, "; comment\n[A]\nx=1\n\n[B]\ny=2\n");
  TIniFile ini(f);
  ini.WriteString("a", "new", "v");
  ini.WriteInteger("C", "n", 42);
  ini.WriteBool("B", "flag", true);
  ini.WriteString("A", "X", "changed");
  EXPECT_EQ(TempFolder::ReadText(f), "; comment\n[A]\nx=changed\nnew=v\n\n[B]\ny=2\nflag=1\n[C]\nn=42\n");
  ini.DeleteKey("A", "NEW");
  ini.DeleteKey("A", "absent");
  ini.DeleteKey("Absent", "x");
  EXPECT_EQ(TempFolder::ReadText(f), "; comment\n[A]\nx=changed\n\n[B]\ny=2\nflag=1\n[C]\nn=42\n");
  ini.EraseSection("b");
  EXPECT_EQ(TempFolder::ReadText(f), "; comment\n[A]\nx=changed\n\n[C]\nn=42\n");
}

TEST(IniFile, WriteKeepsLineEndsByteOrderMarkAndUnchangedFiles) {
  TempFolder tmp;
  const std::string f = tmp / "t.ini";
  const std::string original = "\xEF\xBB\xBF[S]\r\nq = \"abc\"\r\n";
  TempFolder::WriteText(f, original);
  TIniFile ini(f);
  // A value that reads the same is not rewritten (quotes and blanks stay).
  ini.WriteString("S", "q", "abc");
  EXPECT_EQ(TempFolder::ReadText(f), original);
  ini.WriteString("S", "k", "v\r\nw");
  EXPECT_EQ(TempFolder::ReadText(f), "\xEF\xBB\xBF[S]\r\nq = \"abc\"\r\nk=v  w\r\n");
  // Stored as given: blanks around a value are the reader's to drop.
  ini.WriteString("S", "q", " x ");
  EXPECT_EQ(ini.ReadString("S", "q", ""), "x");
}

TEST(IniFile, WritesCreateFileAndFolder) {
  TempFolder tmp;
  const std::string f = tmp / "cfg/qrcl/qrcl.ini";
  TIniFile ini(f);
  ini.WriteString("General", "Date Format", "DD.MM.YYYY HH:NN:SS");
  EXPECT_EQ(TempFolder::ReadText(f), "[General]\nDate Format=DD.MM.YYYY HH:NN:SS\n");
  EXPECT_EQ(ini.ReadString("general", "date format", ""), "DD.MM.YYYY HH:NN:SS");
}

TEST(IniFile, WindowsCodePageFilesAreRead) {
  TempFolder tmp;
  const std::string f = tmp / "t.ini";
  TempFolder::WriteText(f, "[S]\nName=M\xFC" "ller \x80\n");
  TIniFile ini(f);
  EXPECT_EQ(ini.ReadString("S", "Name", ""), "M\xC3\xBCller \xE2\x82\xAC");
  ini.WriteString("S", "Other", "1");
  EXPECT_EQ(TempFolder::ReadText(f), "[S]\nName=M\xC3\xBCller \xE2\x82\xAC\nOther=1\n");
}

TEST(IniFile, FailedWritesRaiseAndLeaveTheFileWhole) {
  TempFolder tmp;
  const std::string f = tmp / "ro.ini";
  TempFolder::WriteText(f, "[S]\nk=1\n");
  chmod(f.c_str(), 0444);
  TIniFile ini(f);
  try {
    ini.WriteString("S", "k", "2");
    FAIL() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "In " + f + " kann nicht geschrieben werden");
  }
  EXPECT_EQ(TempFolder::ReadText(f), "[S]\nk=1\n");
  EXPECT_NO_THROW(ini.DeleteKey("S", "k"));
  EXPECT_EQ(TempFolder::ReadText(f), "[S]\nk=1\n");

  // A folder that cannot be made (a file stands in its way).
  TempFolder::WriteText(tmp / "blocker", "");
  TIniFile blocked(tmp / "blocker/x.ini");
  EXPECT_THROW(blocked.WriteInteger("S", "k", 1), EIniFileException);
}

}  // namespace inifiles_test
