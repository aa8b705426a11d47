#include "platform/gdi/canvas/runtimemodules.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "platform/gdi/canvas/coverage.h"
#include "platform/gdi/canvas/gdiplusflat.h"
#include "platform/gdi/canvas/gradientfill.h"
#include "platform/modules.h"

namespace {

struct TExport {
  const char* Name;
  FARPROC Proc;
  bool Hidden = false;
};

struct TEmulatedModule {
  std::string Name;
  std::vector<TExport> Exports;
  bool Available = true;
  int LoadCount = 0;
  HMODULE Handle = 0;
};

template <class F>
FARPROC Proc(F f) {
  return reinterpret_cast<FARPROC>(f);
}

std::vector<TEmulatedModule> MakeModules() {
  std::vector<TEmulatedModule> modules;
  if (CoverageAvailable()) {
    modules.push_back({"gdiplus.dll",
                       {
                           {"GdiplusStartup", Proc(&GdiplusStartup)},
                           {"GdiplusShutdown", Proc(&GdiplusShutdown)},
                           {"GdipCreateFromHDC", Proc(&GdipCreateFromHDC)},
                           {"GdipDeleteGraphics", Proc(&GdipDeleteGraphics)},
                           {"GdipCreatePen1", Proc(&GdipCreatePen1)},
                           {"GdipDeletePen", Proc(&GdipDeletePen)},
                           {"GdipDrawLine", Proc(&GdipDrawLine)},
                           {"GdipSetSmoothingMode", Proc(&GdipSetSmoothingMode)},
                           {"GdipSetPenWidth", Proc(&GdipSetPenWidth)},
                           {"GdipSetPenColor", Proc(&GdipSetPenColor)},
                           {"GdipSetPenDashStyle", Proc(&GdipSetPenDashStyle)},
                           {"GdipSetPenDashArray", Proc(&GdipSetPenDashArray)},
                           {"GdipDeleteBrush", Proc(&GdipDeleteBrush)},
                           {"GdipCreateSolidFill", Proc(&GdipCreateSolidFill)},
                           {"GdipFillRectangle", Proc(&GdipFillRectangle)},
                           {"GdipDrawRectangle", Proc(&GdipDrawRectangle)},
                           {"GdipCreateHatchBrush", Proc(&GdipCreateHatchBrush)},
                           {"GdipDrawEllipse", Proc(&GdipDrawEllipse)},
                           {"GdipFillEllipse", Proc(&GdipFillEllipse)},
                           {"GdipDrawPolygonI", Proc(&GdipDrawPolygonI)},
                           {"GdipFillPolygonI", Proc(&GdipFillPolygonI)},
                           {"GdipDrawLinesI", Proc(&GdipDrawLinesI)},
                           {"GdipDrawArc", Proc(&GdipDrawArc)},
                           {"GdipCreatePath", Proc(&GdipCreatePath)},
                           {"GdipAddPathArc", Proc(&GdipAddPathArc)},
                           {"GdipDrawPath", Proc(&GdipDrawPath)},
                           {"GdipFillPath", Proc(&GdipFillPath)},
                           {"GdipDeletePath", Proc(&GdipDeletePath)},
                           {"GdipAddPathLine", Proc(&GdipAddPathLine)},
                       }});
  }
  modules.push_back({"MSIMG32.DLL", {{"GradientFill", Proc(&GradientFill)}}});
  return modules;
}

struct TModuleTable {
  std::mutex Mutex;
  std::vector<TEmulatedModule> Modules = MakeModules();
};

TModuleTable& Table() {
  static TModuleTable table;
  return table;
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

TEmulatedModule* ByName(TModuleTable& t, const std::string& name) {
  for (TEmulatedModule& m : t.Modules)
    if (SameName(m.Name, name)) return &m;
  return nullptr;
}

TEmulatedModule* ByHandle(TModuleTable& t, HMODULE handle) {
  if (handle == 0) return nullptr;
  for (TEmulatedModule& m : t.Modules)
    if (m.Handle == handle) return &m;
  return nullptr;
}

}  // namespace

HMODULE LoadLibrary(const std::string& name) {
  TModuleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Mutex);
  TEmulatedModule* m = ByName(t, name);
  if (!m || !m->Available) return 0;
  if (m->LoadCount == 0) m->Handle = RegisterModule(m->Name);
  ++m->LoadCount;
  return m->Handle;
}

FARPROC GetProcAddress(HMODULE module, const std::string& name) {
  TModuleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Mutex);
  const TEmulatedModule* m = ByHandle(t, module);
  if (!m) return nullptr;
  for (const TExport& e : m->Exports)
    if (name == e.Name) return e.Hidden ? nullptr : e.Proc;
  return nullptr;
}

bool FreeLibrary(HMODULE module) {
  TModuleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Mutex);
  TEmulatedModule* m = ByHandle(t, module);
  if (!m) return false;
  if (--m->LoadCount == 0) {
    FreeModuleHandle(m->Handle);
    m->Handle = 0;
  }
  return true;
}

int ModuleLoadCount(const std::string& name) {
  TModuleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Mutex);
  const TEmulatedModule* m = ByName(t, name);
  return m ? m->LoadCount : 0;
}

void SetModuleAvailableForTesting(const std::string& name, bool available) {
  TModuleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Mutex);
  if (TEmulatedModule* m = ByName(t, name)) m->Available = available;
}

void SetExportAvailableForTesting(const std::string& module, const std::string& name, bool available) {
  TModuleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Mutex);
  if (TEmulatedModule* m = ByName(t, module))
    for (TExport& e : m->Exports)
      if (name == e.Name) e.Hidden = !available;
}
