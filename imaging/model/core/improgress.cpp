#include "imaging/model/core/improgress.h"

#include "platform/sysutils.h"

void ProgressRecord::Report(int64_t done) const {
  if (!OnProgress) return;
  OnProgress(Sender, TruncClamp32(static_cast<long double>(done) * Step));
}
