// Pieces the fuzz targets of the PNG, GIF, PCX and Targa codecs share:
// start-up once, and the check every successful read must pass.
#pragma once

#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/imbitmap.h"
#include "imaging/model/imstartup.h"

inline void StartCodecsOnce() {
  static const bool started = [] {
    StartupImagingModel();
    StartupIODefaults();
    return true;
  }();
  (void)started;
}

// A read that did not abort left a bitmap of the size it reported (or none
// when it found no image to decode).
inline void CheckDecoded(const ProgressRecord& progress, TIMBitmap& bitmap, const TIOParamsVals& params) {
  if (IsAborting(progress) || bitmap.IsEmpty()) return;
  if (bitmap.Width() != params.Width || bitmap.Height() != params.Height) __builtin_trap();
}
