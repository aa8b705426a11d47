// What the BMP, ICO, CUR, PNM, WBMP and raw-pixel fuzz targets share: the
// model started once, a small pixel budget, the input as a stream and a
// progress record with its own abort flag.
#pragma once

#include <atomic>
#include <cstdint>

#include "fuzz_support.h"
#include "imaging/io/common/codec_support.h"
#include "imaging/io/iodefaults.h"
#include "imaging/model/core/improgress.h"
#include "imaging/model/imstartup.h"

inline void StartCodecFuzzing() {
  static const bool started = [] {
    StartupImagingModel();
    StartupIODefaults();
    // Plenty for finding faults, and each run stays small.
    codec_detail::CodecPixelBudget = int64_t{1} << 18;
    return true;
  }();
  (void)started;
}

struct FuzzProgress {
  std::atomic<uint8_t> Abort = 0;
  ProgressRecord Record;
  FuzzProgress() {
    Record.Aborting = &Abort;
    // A handler, so that progress arithmetic runs too.
    Record.OnProgress = [](TObject*, int32_t per) {
      if (per < -1 || per > 101) __builtin_trap();
    };
  }
};
