#include "imaging/iocomponent/iostartup.h"

#include <gtest/gtest.h>

#include "imaging/iocomponent/acquire/imwia.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/common/imdebuglog.h"
#include "imaging/model/colour/imicc.h"
#include "platform/formatting.h"
#include "platform/sysutils.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace iostartup_test {

TEST(IOStartup, RunsOnceAndShutsDownWithTheLastCall) {
  ASSERT_FALSE(ImagingIOStarted());
  StartupImagingIO();
  StartupImagingIO();
  EXPECT_TRUE(ImagingIOStarted());
  EXPECT_EQ(DefaultDpiX, 300);
  ASSERT_NE(FindFormatRecordByKind(ioPNG), nullptr);
  DebugLogFileName = "set by someone";
  TwainLogFileName = "set by someone";
  ShutdownImagingIO();
  EXPECT_TRUE(ImagingIOStarted());
  EXPECT_EQ(DebugLogFileName, "set by someone");
  ShutdownImagingIO();
  EXPECT_FALSE(ImagingIOStarted());
  EXPECT_TRUE(DebugLogFileName.empty());
  EXPECT_TRUE(TwainLogFileName.empty());
  EXPECT_EQ(FindFormatRecordByKind(ioPNG), nullptr);
  EXPECT_EQ(DefaultDpiX, 0);
  ShutdownImagingIO();  // one too many does nothing
  EXPECT_FALSE(ImagingIOStarted());
  // The other tests of this program run with the defaults started.
  StartupIODefaults();
}

TEST(IOStartup, DebugLogIsWrittenOnlyWhenNamed) {
  TempFolder dir;
  DebugLogFileName.clear();
  AppendDebugLog("nothing");
  const std::string name = dir.Path() + "/debug.log";
  DebugLogFileName = name;
  AppendDebugLog("one");
  AppendDebugLog("two");
  DebugLogFileName.clear();
  std::string log;
  ASSERT_TRUE(ReadFileToString(name, log));
  EXPECT_NE(log.find(" : one\r\n"), std::string::npos);
  EXPECT_NE(log.find(" : two\r\n"), std::string::npos);
}

TEST(IOStartup, DebugLogLinesUseTheShortDateAndLongTimeFormats) {
  TempFolder dir;
  const TFormatSettings saved = FormatSettings;
  DebugLogClock = [] { return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0); };
  DebugLogFileName = dir.Path() + "/debug.log";
  FormatSettings = DefaultFormatSettings();
  AppendDebugLog("english");
  FormatSettings.ShortDateFormat = "dd/mm/yyyy";
  FormatSettings.DateSeparator = ".";
  FormatSettings.LongTimeFormat = "hh:nn:ss";
  AppendDebugLog("german");
  FormatSettings = saved;
  DebugLogClock = &Now;
  std::string log;
  ASSERT_TRUE(ReadFileToString(DebugLogFileName, log));
  DebugLogFileName.clear();
  EXPECT_EQ(log, "3/5/2024 2:07:09 PM : english\r\n05.03.2024 14:07:09 : german\r\n");
}

TEST(IOStartup, WindowsVersionClassIsTheEveryOtherCase) { EXPECT_EQ(GetWindowsVersionClass(), 0); }

TEST(IOStartup, ShutdownFreesTheCmykProfiles) {
  StartupImagingIO();
  ASSERT_TRUE(InitCmykTransforms());
  EXPECT_TRUE(CmykProfilesMade());
  ShutdownImagingIO();
  EXPECT_FALSE(CmykProfilesMade());
  // A conversion after that makes them again.
  EXPECT_TRUE(InitCmykTransforms());
  EXPECT_NE(CmykProfile(), nullptr);
  StartupIODefaults();
}

TEST(IOStartup, ADebugLogThatCannotBeWrittenRaises) {
  TempFolder dir;
  DebugLogFileName = dir.Path() + "/no such folder/debug.log";
  EXPECT_THROW(AppendDebugLog("line"), EInOutError);
  DebugLogFileName = dir.Path();  // a folder is no file
  EXPECT_THROW(AppendDebugLog("line"), EInOutError);
  DebugLogFileName.clear();
}

}  // namespace iostartup_test
