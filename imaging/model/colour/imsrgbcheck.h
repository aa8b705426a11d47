// Whether an embedded colour profile is sRGB in effect: converting through
// it moves no probe colour (every gray level, for tone curves, and a cube of
// six levels a side, for primaries and white point) by more than one level.
// Such a profile, whoever wrote it, leaves the decoded pixels as they are.
#pragma once

#include <cstdint>

class TIMICC;

// `InFormat` is the profile's row format (crfGray or crfBGR); `Srgb` the
// sRGB profile the conversion would end in. A transform that cannot be made
// counts as sRGB (nothing would be converted).
bool IsSrgbInEffect(TIMICC& Profile, TIMICC& Srgb, int32_t InFormat);
