#include "imaging/io/common/ioprogress.h"
#include "imaging/io/psp/pspcodec.h"

bool IsPspStream(TStream&) { return false; }

void ReadPsp(TStream&, TIMBitmap&, TIOParamsVals&, ProgressRecord& Progress, bool, std::unique_ptr<TIMMask>&) {
  SetAborting(Progress);
}
