// Gradient fills: not drawn yet; every call reports failure, so callers take
// their plain-fill path.
#include "platform/gdi/gradientfill.h"

bool GradientFill(HDC, const TTriVertex*, uint32_t, const TGradientRect*, uint32_t, uint32_t) { return false; }
