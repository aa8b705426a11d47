// The TWAIN release and log: what a state that holds a proxy window and a
// source manager gets undone, the log line's form under a fixed clock and
// locale, and a log that cannot be written inside the release.
#include "imaging/iocomponent/acquire/imtwain.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imaging/iocomponent/acquire/scanparams.h"
#include "platform/formatting.h"
#include "platform/gdi/canvas/runtimemodules.h"
#include "platform/files.h"
#include "platform/sysutils.h"
#include "platform/ui/messages.h"
#include "tests/support/temp_folder.h"

namespace imtwain_test {

namespace {

TDateTime FixedClock() { return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0); }

// Restores the log's name, clock and the process's formats.
class TwainLog : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFormats_ = FormatSettings;
    TwainLogClock = &FixedClock;
  }
  void TearDown() override {
    FormatSettings = savedFormats_;
    TwainLogClock = &Now;
    TwainLogFileName.clear();
  }
  TempFolder dir_;

 private:
  TFormatSettings savedFormats_;
};

TEST_F(TwainLog, LineIsShortDateLongTimeAndTextInTheProcessFormats) {
  TwainLogFileName = dir_ / "twain.log";
  AppendTwainLog("first");
  FormatSettings.ShortDateFormat = "dd/mm/yyyy";
  FormatSettings.DateSeparator = ".";
  FormatSettings.LongTimeFormat = "hh:nn:ss";
  AppendTwainLog("  second");
  EXPECT_EQ(TempFolder::ReadText(TwainLogFileName), "3/5/2024 2:07:09 PM : first\r\n05.03.2024 14:07:09 :   second\r\n");
  TwainLogFileName.clear();
  AppendTwainLog("nowhere");
  TwainLogFileName = dir_ / "missing/twain.log";
  EXPECT_THROW(AppendTwainLog("x"), EInOutError);
}

TEST_F(TwainLog, SessionCarriesOurIdentity) {
  TTwainShared shared;
  shared.LibraryHandle = 11;
  shared.EntryPoint = 12;
  TTwainSession session;
  session.Shared = &shared;
  session.State = 5;
  InitTwainSession(session);
  EXPECT_EQ(session.State, 0);
  EXPECT_EQ(session.LibraryHandle, 11u);
  EXPECT_EQ(session.EntryPoint, 12u);
  const TTwainIdentity& id = session.AppId;
  EXPECT_EQ(id.Id, 0u);
  EXPECT_EQ(id.MajorNum, 1);
  EXPECT_EQ(id.MinorNum, 0);
  EXPECT_EQ(id.Language, 13);
  EXPECT_EQ(id.Country, 1);
  EXPECT_EQ(id.ProtocolMajor, 1);
  EXPECT_EQ(id.ProtocolMinor, 9);
  EXPECT_EQ(id.SupportedGroups, 3u);
  for (const char* text : {id.Info, id.Manufacturer, id.ProductFamily, id.ProductName}) {
    EXPECT_STREQ(text, " ");
    EXPECT_EQ(std::memcmp(text + 1, std::string(33, '\0').data(), 33), 0);
  }
}

TEST_F(TwainLog, ReleaseDestroysTheProxyWindowAndFreesTheSourceManager) {
  TwainLogFileName = dir_ / "twain.log";
  TTwainShared shared;
  ReleaseTwainState(shared, 0);
  EXPECT_FALSE(FileExists(TwainLogFileName)) << "nothing to release writes no line";

  shared.ProxyWindowObject = std::make_unique<TWindowHandle>();
  const HWND proxy = shared.ProxyWindowObject->Handle();
  shared.ProxyWindow = proxy;
  const int loadsBefore = ModuleLoadCount("MSIMG32.DLL");
  shared.LibraryHandle = static_cast<uintptr_t>(LoadLibrary("MSIMG32.DLL"));
  ASSERT_NE(shared.LibraryHandle, 0u);
  shared.EntryPoint = 77;
  ReleaseTwainState(shared, 0);
  EXPECT_FALSE(IsWindow(proxy));
  EXPECT_EQ(shared.ProxyWindowObject, nullptr);
  EXPECT_EQ(shared.ProxyWindow, 0u);
  EXPECT_EQ(ModuleLoadCount("MSIMG32.DLL"), loadsBefore);
  EXPECT_EQ(shared.LibraryHandle, 0u);
  EXPECT_EQ(shared.EntryPoint, 0u);
  EXPECT_EQ(TempFolder::ReadText(TwainLogFileName),
            "3/5/2024 2:07:09 PM : DestroyProxyWindow\r\n"
            "3/5/2024 2:07:09 PM :   DestroyProxyWindow : destroyed\r\n"
            "3/5/2024 2:07:09 PM : IMTW_UnloadSourceManager\r\n"
            "3/5/2024 2:07:09 PM :   IMTW_UnloadSourceManager : Unload OK\r\n");

  TTwainSession session;
  session.Shared = &shared;
  InitTwainSession(session);
  EXPECT_TRUE(IMTW_UnloadSourceManager(session));
  EXPECT_EQ(session.State, 1);
}

TEST_F(TwainLog, ALogThatCannotBeWrittenDoesNotStopTheRelease) {
  TwainLogFileName = dir_ / "missing/twain.log";
  testing::internal::CaptureStderr();
  {
    // The scanner settings release their state in their destructor.
    TIMTWainParams settings(nullptr);
    settings.Shared.ProxyWindow = 5;
    settings.Shared.LibraryHandle = 6;
  }
  TTwainShared shared;
  shared.ProxyWindow = 5;
  shared.LibraryHandle = 6;
  EXPECT_NO_THROW(ReleaseTwainState(shared, 0));
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shared.ProxyWindow, 0u);
  EXPECT_EQ(shared.LibraryHandle, 0u);
  EXPECT_NE(told.find("twain.log"), std::string::npos) << told;
}

}  // namespace

}  // namespace imtwain_test
