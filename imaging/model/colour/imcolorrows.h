// Whole rows of colours between RGB, CMYK, CIELab, gray, 16-bit RGB and
// YCbCr: the converter the codecs call for decoded rows (by the file's
// embedded ICC profile when asked, by formula otherwise) and the CMYK row
// helpers that pixel-format conversion shares with it.
#pragma once

#include <atomic>
#include <cstdint>

#include "imaging/model/core/imdefs.h"
#include "imaging/model/colour/imicc.h"

// The profiles a codec's parameters carry for row conversion: the profile
// embedded in the file read, the alternate one copied with parameters, and
// the output (system sRGB) profile. Any of them may be null.
struct TIMRowIccProfiles {
  TIMICC* InputIccProfile = nullptr;
  TIMICC* AlternateInputIccProfile = nullptr;
  TIMICC* DefaultICCProfile = nullptr;
};

// Converts Count pixels of Source (layout SourceFormat, ColorRowFormat) into
// Dest (layout DestFormat). With IccProfileConversion on, Params given and a
// valid, not yet applied input profile, rows written as crfBGR or
// crfCMYKStored go through the profile; everything else by formula, for the
// pairs 0->1, 1->1, 1->2, 1->4, 1->5, 2->1, 3->1, 4->1, 6->1, 7->1, 8->1
// (other pairs write nothing). Source is never changed.
void ConvertCmykRows(const void* Source, int32_t SourceFormat, void* Dest, int32_t DestFormat,
                     int64_t Count, const TIMRowIccProfiles* Params);

using TConvertRowsProc = void (*)(const void* Source, int32_t SourceFormat, void* Dest,
                                  int32_t DestFormat, int64_t Count,
                                  const TIMRowIccProfiles* Params);
// The row converter the codecs call; ConvertCmykRows unless replaced.
extern std::atomic<TConvertRowsProc> ConvertRowsProc;

// Count stored CMYK pixels (imCMYK) to TIMRGB and back, through the global
// CMYK transforms when CmykIccConversion is on and they exist, else by the
// formulas of CmykToRgbFormula and RgbToCmykFormula.
void CmykRowToRgb(const TIMCMYK* Source, TIMRGB* Dest, int64_t Count);
void RgbRowToCmyk(const TIMRGB* Source, TIMCMYK* Dest, int64_t Count);
