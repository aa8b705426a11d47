// The progress record that the I/O component fills and hands to every codec
// and to the row-based conversions: the progress event and its sender, the
// row counter, the percentage per row and the caller's abort flag.
#pragma once

#include <atomic>
#include <cstdint>

#include "imaging/model/imdefs.h"

struct ProgressRecord {
  TIMProgressEvent OnProgress;  // unassigned when empty
  TObject* Sender = nullptr;
  int32_t Value = 0;         // rows or units done
  double Step = 0.0;         // percentage per row or unit
  double StripStep = 0.0;    // percentage per strip or tile (TIFF)
  // The caller's abort byte, shared with a worker thread that runs the
  // codec: set to 1 on bad data (or by the caller to stop), tested between
  // rows.
  std::atomic<uint8_t>* Aborting = nullptr;

  // OnProgress(Sender, Trunc(done x Step)) when a handler is assigned.
  void Report(int64_t done) const;
};
