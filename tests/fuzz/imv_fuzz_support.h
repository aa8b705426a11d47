// Start-up shared by the object-file fuzz targets: a headless window system,
// the imaging library, and fonts from the synthetic engine so that no system
// font library runs (and keeps its caches) under the fuzzer.
#pragma once

#include <memory>

#include "imaging/io/iostartup.h"
#include "imaging/model/imstartup.h"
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
