// Progress of the JPEG row loops: the percentage goes to the handler only
// when it changes, and the abort flag is tested after every step.
#pragma once

#include <atomic>
#include <cstdint>

#include "imaging/model/core/improgress.h"
#include "platform/sysutils.h"

namespace jpeg_detail {

class TJpegRowProgress {
 public:
  TJpegRowProgress(ProgressRecord& progress, std::atomic<uint8_t>* aborting, int64_t totalRows)
      : progress_(progress), aborting_(aborting) {
    progress_.Step = totalRows > 0 ? 100.0 / static_cast<double>(totalRows) : 0.0;
    progress_.Value = 0;
  }

  // Counts `rows` more rows; false when the abort flag is set.
  bool Advance(int32_t rows) {
    progress_.Value += rows;
    if (progress_.OnProgress) {
      int32_t percent = TruncClamp32(static_cast<long double>(progress_.Value) * progress_.Step);
      if (percent != last_) {
        last_ = percent;
        progress_.OnProgress(progress_.Sender, percent);
      }
    }
    return aborting_->load() == 0;
  }

 private:
  ProgressRecord& progress_;
  std::atomic<uint8_t>* aborting_;
  int32_t last_ = -1;
};

}  // namespace jpeg_detail
