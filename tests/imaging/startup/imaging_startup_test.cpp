// The library's start-up and shutdown in their order: the word table is
// filled by the start-up and emptied by the shutdown; start-up shows no
// window and loads no font.
#include "imaging/startup/imaging_startup.h"

#include <gtest/gtest.h>

#include "imaging/iocomponent/acquire/imdshow.h"
#include "imaging/iocomponent/acquire/comobj.h"
#include "imaging/iocomponent/acquire/imwia.h"
#include "imaging/iocomponent/acquire/sanelib.h"
#include "imaging/model/core/imwords.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/ui/forms.h"
#include "platform/ui/windowhooks.h"

namespace imaging_startup_test {

TEST(ImagingStartup, FillsAndClearsTheWordTable) {
  ShutdownImaging();
  EXPECT_EQ(GetDialogWord(0, msGerman), "");
  StartupImaging();
  EXPECT_FALSE(GetDialogWord(0, msGerman).empty());
  EXPECT_NE(GetDialogWord(0, msGerman), GetDialogWord(0, msEnglish));
  ShutdownImaging();
  EXPECT_EQ(GetDialogWord(0, msEnglish), "");
  StartupImaging();
}

namespace {

// Start-up is what every program runs, the console generator included: it
// must not reach for a window backend or load a font.
TEST(ImagingStartup, OpensNoWindowAndLoadsNoFont) {
  ShutdownImaging();
  SetFontEngine(nullptr);  // drop an engine an earlier test may have made
  StartupImaging();
  EXPECT_EQ(SetFontEngine(nullptr), nullptr) << "start-up made a font engine";
  EXPECT_EQ(WindowSystemHooks(), nullptr) << "start-up installed a window backend";
  EXPECT_TRUE(Application().Forms().empty());
}

// The anti-aliased canvas's unit is started first: use allowed, nothing
// loaded until a display control asks.
TEST(ImagingStartup, AllowsTheAntialiasedCanvasButLoadsNothing) {
  ShutdownImaging();
  SetGdiPlusEnabled(false);
  StartupImaging();
  EXPECT_TRUE(GdiPlusEnabled());
  EXPECT_FALSE(IsGdiPlusLoaded());
  EXPECT_EQ(GdiPlusLoadCount(), 0);
}

// The scanner manager class is registered, but no scanner library is
// started and the object model is not; the shutdown ends the object model's
// start once and removes the class.
TEST(ImagingStartup, RegistersTheScannerManagerAndStartsNothing) {
  ShutdownImaging();
  OleInitialized.store(true);
  StartupImaging();
  EXPECT_FALSE(OleInitialized.load());
  EXPECT_TRUE(CoClassRegistered(CLSID_WiaDevMgr));
  EXPECT_FALSE(SaneStarted());
  // As a video or scanner object would have started it.
  OleInitialize();
  OleInitialized.store(true);
  const int32_t starts = OleStartCount();
  ShutdownImaging();
  EXPECT_EQ(OleStartCount(), starts - 1);
  EXPECT_FALSE(OleInitialized.load());
  EXPECT_FALSE(CoClassRegistered(CLSID_WiaDevMgr));
  StartupImaging();
}

}  // namespace

}  // namespace imaging_startup_test
