#include "imaging/io/common/ioprogress.h"
#include "imaging/io/pcd/pcdcodec.h"

bool IsPcdStream(TStream&) { return false; }

void ReadPcd(TStream&, TIMBitmap&, TIOParamsVals&, ProgressRecord& Progress, bool) { SetAborting(Progress); }
