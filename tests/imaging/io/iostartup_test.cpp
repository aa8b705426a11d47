#include "imaging/io/iostartup.h"

#include <gtest/gtest.h>

#include "imaging/io/acquire/imwia.h"
#include "imaging/model/imdebuglog.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

TEST(IOStartup, RunsOnceAndShutsDownWithTheLastCall) {
  ASSERT_FALSE(ImagingIOStarted());
  StartupImagingIO();
  StartupImagingIO();
  EXPECT_TRUE(ImagingIOStarted());
  DebugLogFileName = "set by someone";
  TwainLogFileName = "set by someone";
  ShutdownImagingIO();
  EXPECT_TRUE(ImagingIOStarted());
  EXPECT_EQ(DebugLogFileName, "set by someone");
  ShutdownImagingIO();
  EXPECT_FALSE(ImagingIOStarted());
  EXPECT_TRUE(DebugLogFileName.empty());
  EXPECT_TRUE(TwainLogFileName.empty());
  ShutdownImagingIO();  // one too many does nothing
  EXPECT_FALSE(ImagingIOStarted());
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

TEST(IOStartup, WindowsVersionClassIsTheEveryOtherCase) { EXPECT_EQ(GetWindowsVersionClass(), 0); }
