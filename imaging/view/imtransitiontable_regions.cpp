// The members that reveal the new picture through a clipping region.
#include "imaging/view/imtransitiontable.h"
#include "imaging/view/imtransitiontable_members.h"

void PaintRegionMember(int, TCanvas&, const TBitmap&, const TRect&, int32_t, int32_t, const TEffectRandom&) {}
