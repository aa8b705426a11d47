// Start-up shared by the object-file fuzz targets: a headless window system,
// the imaging library, and fonts from the synthetic engine so that no system
// font library runs (and keeps its caches) under the fuzzer.
#pragma once

#include <memory>
#include <string>

#include "imaging/iocomponent/iostartup.h"
#include "imaging/model/imstartup.h"
#include "imaging/view/vect/imvect.h"
#include "platform/backend/backend.h"
#include "platform/gdi/text/fontengine.h"

inline void StartImvFuzz() {
  static const bool started = [] {
    InstallBackend(std::make_unique<HeadlessBackend>());
    SetFontEngine(CreateSyntheticFontEngine());
    StartupImagingModel();
    StartupImagingIO();
    return true;
  }();
  (void)started;
}

// A headless vector control with one box, within a small pixel budget.
inline void AddOneBox(TImagingVect& v) {
  v.ObjectsPixelBudget = 1 << 16;
  TIMVItemRecord box;
  box.Kind = vikBox;
  box.X2 = 5;
  v.AppendObject(box);
}

// The objects' kinds and places and the number of picture slots, to tell
// whether anything changed.
inline std::string ObjectsShape(TImagingVect& v) {
  std::string s = std::to_string(v.ObjectCount()) + "/" + std::to_string(v.SharedBitmapCount());
  for (const TIMVItemRecord& r : v.ObjectTable) s += "," + std::to_string(r.Kind) + ":" + std::to_string(r.X1);
  return s;
}

// Every picture slot's use count equals the objects (and the template)
// that use it.
inline bool UseCountsExact(TImagingVect& v) {
  for (int32_t i = 0; i < v.SharedBitmapCount(); ++i) {
    int32_t users = v.Template.BitmapIndex == i ? 1 : 0;
    for (const TIMVItemRecord& r : v.ObjectTable) users += r.BitmapIndex == i ? 1 : 0;
    if (v.SharedBitmaps[size_t(i)].Bitmap && v.SharedBitmaps[size_t(i)].UseCount != users) return false;
  }
  return true;
}
