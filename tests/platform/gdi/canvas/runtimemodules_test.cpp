#include "platform/gdi/canvas/runtimemodules.h"

#include <gtest/gtest.h>

#include "platform/gdi/canvas/coverage.h"
#include "platform/gdi/canvas/gdiplusflat.h"
#include "platform/gdi/canvas/gradientfill.h"

namespace runtimemodules_test {

namespace {

const char* const kFlatNames[] = {
    "GdiplusStartup", "GdiplusShutdown", "GdipCreateFromHDC", "GdipDeleteGraphics", "GdipCreatePen1",
    "GdipDeletePen", "GdipDrawLine", "GdipSetSmoothingMode", "GdipSetPenWidth", "GdipSetPenColor",
    "GdipSetPenDashStyle", "GdipSetPenDashArray", "GdipDeleteBrush", "GdipCreateSolidFill", "GdipFillRectangle",
    "GdipDrawRectangle", "GdipCreateHatchBrush", "GdipDrawEllipse", "GdipFillEllipse", "GdipDrawPolygonI",
    "GdipFillPolygonI", "GdipDrawLinesI", "GdipDrawArc", "GdipCreatePath", "GdipAddPathArc", "GdipDrawPath",
    "GdipFillPath", "GdipDeletePath", "GdipAddPathLine"};

TEST(RuntimeModules, LoadsAreCountedPerModuleUnderOneHandle) {
  ASSERT_EQ(ModuleLoadCount("gdiplus.dll"), 0);
  const HMODULE a = LoadLibrary("gdiplus.dll");
  const HMODULE b = LoadLibrary("GDIPLUS.DLL");
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a, b) << "names compare without regard to case";
  EXPECT_EQ(ModuleLoadCount("GdiPlus.dll"), 2);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(ModuleLoadCount("gdiplus.dll"), 1);
  EXPECT_NE(GetProcAddress(a, "GdipDrawLine"), nullptr) << "still loaded once";
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(ModuleLoadCount("gdiplus.dll"), 0);
  EXPECT_EQ(GetProcAddress(a, "GdipDrawLine"), nullptr) << "a released handle finds nothing";
  EXPECT_FALSE(FreeLibrary(a)) << "freeing it again fails softly";
  const HMODULE c = LoadLibrary("gdiplus.dll");
  EXPECT_NE(c, a) << "a new load gets a new handle";
  EXPECT_TRUE(FreeLibrary(c));
}

TEST(RuntimeModules, TheDrawingModuleExistsOnlyWithARasteriser) {
  const HMODULE gdip = LoadLibrary("gdiplus.dll");
  EXPECT_EQ(gdip != 0, CoverageAvailable());
  if (gdip) {
    EXPECT_TRUE(FreeLibrary(gdip));
  }
}

TEST(RuntimeModules, ExportsTheirEntryPointsByExactName) {
  const HMODULE gdip = LoadLibrary("gdiplus.dll");
  ASSERT_NE(gdip, 0u);
  for (const char* name : kFlatNames) EXPECT_NE(GetProcAddress(gdip, name), nullptr) << name;
  EXPECT_EQ(GetProcAddress(gdip, "GdipDrawLine"), reinterpret_cast<FARPROC>(&GdipDrawLine));
  EXPECT_EQ(GetProcAddress(gdip, "gdipdrawline"), nullptr) << "entry names are exact";
  EXPECT_EQ(GetProcAddress(gdip, "GradientFill"), nullptr) << "not this module's";
  const HMODULE msimg = LoadLibrary("msimg32.dll");
  ASSERT_NE(msimg, 0u);
  EXPECT_EQ(GetProcAddress(msimg, "GradientFill"), reinterpret_cast<FARPROC>(&GradientFill));
  EXPECT_TRUE(FreeLibrary(msimg));
  EXPECT_TRUE(FreeLibrary(gdip));
}

TEST(RuntimeModules, UnknownNamesAndHandlesFailSoftly) {
  EXPECT_EQ(LoadLibrary("kernel32.dll"), 0u);
  EXPECT_EQ(LoadLibrary(""), 0u);
  EXPECT_EQ(LoadLibrary("/usr/lib/x86_64-linux-gnu/libc.so.6"), 0u) << "nothing is loaded from disk";
  EXPECT_FALSE(FreeLibrary(0));
  EXPECT_FALSE(FreeLibrary(0x0800000000001234ull));
  EXPECT_EQ(GetProcAddress(0, "GdipDrawLine"), nullptr);
  EXPECT_EQ(ModuleLoadCount("kernel32.dll"), 0);
}

TEST(RuntimeModules, AModuleSwitchedOffIsMissingUntilSwitchedOn) {
  for (const char* name : {"gdiplus.dll", "MSIMG32.DLL"}) {
    SetModuleAvailableForTesting(name, false);
    EXPECT_EQ(LoadLibrary(name), 0u) << name;
    EXPECT_EQ(ModuleLoadCount(name), 0) << name;
    SetModuleAvailableForTesting(name, true);
    const HMODULE m = LoadLibrary(name);
    EXPECT_NE(m, 0u) << name;
    EXPECT_TRUE(FreeLibrary(m));
  }
}

}  // namespace

}  // namespace runtimemodules_test
