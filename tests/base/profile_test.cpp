#include "base/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace profile_test {

namespace {

// Sets an environment variable for one test and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

const std::string kQuality = "Defaults\rDefault JPEG Quality\r80";

}  // namespace

TEST(Profile, MissingKeyIsReadAsDefaultAndWrittenBack) {
  TempFolder tmp;
  const std::string f = tmp / "qrcl.ini";
  TProfile p(f);
  EXPECT_TRUE(p.WriteBack);
  EXPECT_EQ(p.ReadIntegerDefault(kQuality), 80);
  EXPECT_EQ(TempFolder::ReadText(f), "[Defaults]\nDefault JPEG Quality=80\n");

  // Another value is returned and nothing is written.
  TempFolder::WriteText(f, "[Defaults]\r\nDefault JPEG Quality=75\r\n");
  EXPECT_EQ(p.ReadIntegerDefault(kQuality), 75);
  EXPECT_EQ(TempFolder::ReadText(f), "[Defaults]\r\nDefault JPEG Quality=75\r\n");

  // A key that holds its default is written again unchanged.
  const std::string holding = "[Defaults]\r\nDefault JPEG Quality = 80\r\n[General]\r\nDate Format=\"DD.MM.YYYY HH:NN:SS\"\r\n";
  TempFolder::WriteText(f, holding);
  EXPECT_EQ(p.ReadIntegerDefault(kQuality), 80);
  EXPECT_EQ(p.ReadStringDefault("General\rDate Format\rDD.MM.YYYY HH:NN:SS"), "DD.MM.YYYY HH:NN:SS");
  EXPECT_EQ(TempFolder::ReadText(f), holding);
}

TEST(Profile, ReadersOfEachKind) {
  TempFolder tmp;
  const std::string f = tmp / "qrcl.ini";
  TempFolder::WriteText(f, "[Thumbs]\nMask=0x1F\nSharpen=yes\nBorder=0\n");
  TProfile p(f);
  EXPECT_EQ(p.ReadIntegerDefault("Thumbs\rMask\r7"), 31);
  EXPECT_EQ(p.ReadIntegerDefault("Thumbs\rWidth\rabc"), 0);  // default not a number: 0
  // Not a number gives the default, which is then written back.
  EXPECT_TRUE(p.ReadBoolDefault("Thumbs\rSharpen\r1"));
  EXPECT_FALSE(p.ReadBoolDefault("Thumbs\rBorder\r1"));
  EXPECT_FALSE(p.ReadBoolDefault("Thumbs\rShadow\r0"));
  EXPECT_EQ(p.ReadStringDefault("Naming Convention Defaults\rDefault Indexpage Postfix\r"), "");
  EXPECT_EQ(TempFolder::ReadText(f),
            "[Thumbs]\nMask=0x1F\nSharpen=1\nBorder=0\nWidth=0\nShadow=0\n"
            "[Naming Convention Defaults]\nDefault Indexpage Postfix=\n");

  // Without WriteBack the file is only read.
  p.WriteBack = false;
  EXPECT_EQ(p.ReadStringDefault("General\rUnallowed Filename Chars\r\\/:*?\"<>|;"), "\\/:*?\"<>|;");
  EXPECT_FALSE(p.SectionExists("General"));
}

TEST(Profile, DefaultsWithOuterBlanksReadBackAsWritten) {
  TempFolder tmp;
  const std::string f = tmp / "qrcl.ini";
  TProfile p(f);
  EXPECT_EQ(p.ReadStringDefault("Defaults\rCell\r <td> "), " <td> ");
  EXPECT_EQ(p.ReadStringDefault("Defaults\rQuoted\r'x'"), "'x'");
  EXPECT_EQ(TempFolder::ReadText(f), "[Defaults]\nCell=' <td> '\nQuoted=''x''\n");
  EXPECT_EQ(p.ReadStringDefault("Defaults\rCell\r <td> "), " <td> ");
  EXPECT_EQ(p.ReadStringDefault("Defaults\rQuoted\r'x'"), "'x'");
  EXPECT_EQ(TempFolder::ReadText(f), "[Defaults]\nCell=' <td> '\nQuoted=''x''\n");
}

TEST(Profile, ListDefaultIsWrittenQuotedAndReadsBack) {
  TempFolder tmp;
  const std::string f = tmp / "qrcl.ini";
  TProfile p(f);
  const std::string def = "<table>\r\n  <tr>\r\n    <td>##IMG##</td>\r\n  </tr>\r\n</table>\r\n";
  TStringList list;
  list.Add("stale");
  p.ReadListDefault("Thumb Table", list, def);
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list[1], "  <tr>");
  EXPECT_EQ(TempFolder::ReadText(f),
            "[Thumb Table]\n1='<table>'\n2='  <tr>'\n3='    <td>##IMG##</td>'\n4='  </tr>'\n5='</table>'\nCount=5\n");

  TStringList again;
  p.ReadListDefault("Thumb Table", again, def);
  EXPECT_EQ(again.Items(), list.Items());
  EXPECT_EQ(again[2], "    <td>##IMG##</td>");

  // A user's own list is kept and not written.
  const std::string own = "[Thumb Table]\nCount=3\n1=a\n3=c\n";
  TempFolder::WriteText(f, own);
  p.ReadListDefault("Thumb Table", again, def);
  EXPECT_EQ(again.Items(), (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(TempFolder::ReadText(f), own);

  // An empty default leaves an empty list and writes nothing.
  TStringList none;
  p.ReadListDefault("Nothing", none, "");
  EXPECT_EQ(none.Count(), 0);
  EXPECT_FALSE(p.SectionExists("Nothing"));
}

TEST(Profile, WriteListShrinksTheSection) {
  TempFolder tmp;
  const std::string f = tmp / "qrcl.ini";
  TempFolder::WriteText(f, "[L]\nCount=5\n1=a\n2=b\n3=c\n4=d\n5=e\n7=stray\n[Next]\nx=1\n");
  TProfile p(f);
  TStringList list;
  list.SetText("one\r\n\r\n three \r\nfour\r\n");
  p.WriteList("L", list, false, true);
  EXPECT_EQ(TempFolder::ReadText(f), "[L]\nCount=3\n1=one\n2= three \n3=four\n7=stray\n[Next]\nx=1\n");
  TStringList back;
  p.ReadListDefault("L", back, "");
  EXPECT_EQ(back.Items(), (std::vector<std::string>{"one", "three", "four"}));

  p.WriteList("L", list, true, false);
  p.ReadListDefault("L", back, "");
  EXPECT_EQ(back.Items(), (std::vector<std::string>{"one", "", " three ", "four"}));
}

TEST(Profile, ReadOnlySettingsWarnOnWriteBackButExplicitWritesRaise) {
  TempFolder tmp;
  const std::string f = tmp / "qrcl.ini";
  TempFolder::WriteText(f, "[Defaults]\nDefault JPEG Quality=75\n");
  chmod(f.c_str(), 0444);
  TProfile p(f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(p.ReadIntegerDefault("Defaults\rDefault Thumb Width\r150"), 150);
  EXPECT_EQ(p.ReadStringDefault("General\rDate Format\rDD.MM.YYYY HH:NN:SS"), "DD.MM.YYYY HH:NN:SS");
  TStringList list;
  p.ReadListDefault("List", list, "a\r\n");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Warnung: In " + f + " kann nicht geschrieben werden\n");
  EXPECT_EQ(TempFolder::ReadText(f), "[Defaults]\nDefault JPEG Quality=75\n");
  EXPECT_THROW(p.WriteIntegerKey(kQuality, 90), EIniFileException);
  EXPECT_THROW(p.WriteStringKey("General\rDate Format\r", "x"), EIniFileException);

  // A folder that cannot be made behaves the same.
  TempFolder::WriteText(tmp / "blocker", "");
  TProfile blocked(tmp / "blocker/qrcl.ini");
  testing::internal::CaptureStderr();
  EXPECT_EQ(blocked.ReadIntegerDefault(kQuality), 80);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("kann nicht geschrieben werden"), std::string::npos);
}

TEST(Profile, SettingsFileLocationRule) {
  TempFolder tmp;
  {
    ScopedEnv ini("QRCL_INI", (tmp / "explicit.ini").c_str());
    EXPECT_EQ(SettingsFileLocation("/usr/bin/qrcl"), tmp / "explicit.ini");
    StartupProfile();
    ASSERT_NE(GlobalProfile, nullptr);
    EXPECT_EQ(GlobalProfile->FileName(), tmp / "explicit.ini");
    EXPECT_TRUE(GlobalProfile->WriteBack);
    EXPECT_FALSE(PathExists(tmp / "explicit.ini"));  // nothing is read or written at start
    ShutdownProfile();
    EXPECT_EQ(GlobalProfile, nullptr);
  }
  ScopedEnv noIni("QRCL_INI", nullptr);
  ForceDirectories(tmp / "bin");
  TempFolder::WriteText(tmp / "bin/qrcl", "");
  EXPECT_EQ(SettingsFileLocation(tmp / "bin/qrcl"), tmp / "bin/qrcl.ini");
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", (tmp / "config").c_str());
    // A program folder that cannot take a file (here: a file in the way).
    TempFolder::WriteText(tmp / "notafolder", "");
    EXPECT_EQ(SettingsFileLocation(tmp / "notafolder/qrcl"), tmp / "config/qrcl/qrcl.ini");
    EXPECT_EQ(SettingsFileLocation(""), tmp / "config/qrcl/qrcl.ini");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
    ScopedEnv home("HOME", (tmp / "home").c_str());
    EXPECT_EQ(SettingsFileLocation(""), tmp / "home/.config/qrcl/qrcl.ini");
  }
}

TEST(ProfileHelpers, ExtractFileNameOnly) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {{"/pics/a.b.jpg", "a.b"}, {"/pics/.hidden", ""}, {"/pics/noext", "noext"},
                        {"file.txt", "file"},     {"/pics.d/x", "x"},     {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(ExtractFileNameOnly(c.path), c.name) << c.path;
}

TEST(ProfileHelpers, FitIntoBoxWorkedExamples) {
  struct Case {
    int32_t w, h, maxW, maxH, newW, newH;
  };
  const Case cases[] = {
      {1000, 750, 700, 550, 700, 525}, {1000, 750, 700, 0, 700, 525},   {300, 200, 700, 550, 700, 466},
      {500, 1000, 0, 400, 200, 400},   {1000, 600, 700, 550, 700, 419},  // 419: extended quotient, truncated
      {2000, 3000, 150, 150, 99, 150}, {0, 600, 700, 550, 0, 600},       {800, 0, 700, 550, 800, 0},
      {800, 600, 0, 0, 800, 600},      {300, 200, 0, 400, 300, 200},     {300, 200, 400, 0, 300, 200},
      {INT32_MAX, 4, 0, 2, 1073741823, 2}, {1, INT32_MAX, INT32_MAX, 10, 0, 10},  // no overflow
  };
  for (const auto& c : cases) {
    int32_t nw = -1, nh = -1;
    FitIntoBox(c.w, c.h, c.maxW, c.maxH, nw, nh);
    EXPECT_EQ(nw, c.newW) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
    EXPECT_EQ(nh, c.newH) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
  }
}

TEST(ProfileHelpers, DiskCasePathAndFileSize) {
  TempFolder tmp;
  ForceDirectories(tmp / "Data/Photos");
  TempFolder::WriteText(tmp / "Data/Photos/Img_01.JPG", std::string(300, 'x'));
  EXPECT_EQ(GetDiskCasePath(tmp / "DATA/photos"), tmp / "Data/Photos");
  EXPECT_EQ(GetDiskCasePath(tmp / "data/PHOTOS/img_01.jpg"), tmp / "Data/Photos/Img_01.JPG");
  EXPECT_EQ(GetDiskCasePath(tmp / "data/./photos/../Photos/"), tmp / "Data/./Photos/../Photos/");
  EXPECT_EQ(GetDiskCasePath(tmp / "data/missing/x"), tmp / "data/missing/x");
  EXPECT_EQ(GetDiskCasePath(""), "");
  EXPECT_EQ(GetFileSize64(tmp / "Data/Photos/Img_01.JPG"), 300);
  EXPECT_EQ(GetFileSize64(tmp / "Data/Photos/none"), -1);
  EXPECT_EQ(GetFileSize64(tmp / "Data"), 0);  // a folder is found, with no size of its own
}

TEST(ProfileHelpers, CursorStack) {
  StartupProfile();
  EXPECT_EQ(CurrentCursor(), crDefault);
  PushCursor(crHourGlass);
  PushCursor(5);
  EXPECT_EQ(CurrentCursor(), 5);
  EXPECT_EQ(CursorStackDepth(), 2u);
  PopCursor();
  EXPECT_EQ(CurrentCursor(), crHourGlass);
  PopCursor();
  EXPECT_EQ(CurrentCursor(), crDefault);
  PushCursor(7);
  PopCursor();
  PopCursor();  // empty stack: the default cursor
  EXPECT_EQ(CurrentCursor(), crDefault);
  EXPECT_EQ(CursorStackDepth(), 0u);
  ShutdownProfile();
}

// A settings file that is a device or a FIFO is neither read (no endless
// read of /dev/zero, no wait for a FIFO writer) nor replaced: every value is
// its default, and one warning says why.
TEST(Profile, DevicesAndFifosAreNoSettingsFiles) {
  TempFolder tmp;
  const std::string fifo = tmp / "fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = tmp / "huge.ini";
  {
    // 16 MiB and one byte: one line too many for a settings file.
    std::string big = "[Defaults]\nDefault JPEG Quality=75\n";
    big.resize((size_t{16} << 20) + 1, ' ');
    TempFolder::WriteText(huge, big);
  }
  for (const std::string& f : {std::string("/dev/zero"), fifo, huge}) {
    TProfile p(f);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.ReadIntegerDefault(kQuality), 80) << f;
    EXPECT_EQ(p.ReadStringDefault("General\rDate Format\rDD.MM.YYYY HH:NN:SS"), "DD.MM.YYYY HH:NN:SS") << f;
    TStringList list;
    p.ReadListDefault("List", list, "a\r\n");
    EXPECT_EQ(list.Count(), 1) << f;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Warnung: " + f + " ist keine normale Datei", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // one line
    EXPECT_THROW(p.WriteIntegerKey(kQuality, 90), EIniFileException) << f;
  }
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(stat("/dev/zero", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(FileSize64(huge), (int64_t{16} << 20) + 1);
}

}  // namespace profile_test
