// What the codec fuzz targets share: the model and the I/O defaults started
// once, a small pixel budget, the input as a stream, a progress record with
// its own abort flag, and the check every successful read must pass.
#pragma once

#include <atomic>
#include <cstdint>

#include "fuzz_support.h"
#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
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

inline void StartCodecsOnce() { StartCodecFuzzing(); }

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

// A read that did not abort left a bitmap of the size it reported (or none
// when it found no image to decode).
inline void CheckDecoded(const ProgressRecord& progress, TIMBitmap& bitmap, const TIOParamsVals& params) {
  if (IsAborting(progress) || bitmap.IsEmpty()) return;
  if (bitmap.Width() != params.Width || bitmap.Height() != params.Height) __builtin_trap();
}

// A read that did not abort gave a picture: a failure is never reported as
// success with nothing (or a blank picture of a format nobody decoded).
inline void CheckPictureGiven(const ProgressRecord& progress, TIMBitmap& bitmap) {
  if (!IsAborting(progress) && bitmap.IsEmpty()) __builtin_trap();
}
