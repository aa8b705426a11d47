// Single-colour conversions between RGB and the CMYK and CIELab pixel
// formats. CmykToRgb and RgbToCmyk are the entry points the rest of the
// library calls; they apply the plain formulas below, and colour management
// with ICC profiles, when present, takes precedence inside them.
#pragma once

#include "imaging/model/core/imdefs.h"

// Stored CMYK bytes (255 - ink) to RGB: red = c x k div 255, green =
// m x k div 255, blue = y x k div 255.
TIMRGB CmykToRgbFormula(const TIMCMYK& pixel);
// RGB to stored CMYK bytes: k' = max(r, g, b) (1 when 0); cyan = r x 255 div
// k', magenta = g x 255 div k', yellow = b x 255 div k', black = k'.
TIMCMYK RgbToCmykFormula(const TIMRGB& pixel);

// Through the global CMYK and sRGB profiles when CmykIccConversion is on and
// a CMYK profile exists (imicc.h), else by the formulas above.
TIMRGB CmykToRgb(const TIMCMYK& pixel);
TIMCMYK RgbToCmyk(const TIMRGB& pixel);

// sRGB (D65) to the imCIELab encoding: L* x 2.5, a*, b* truncated toward zero
// and kept to their low 8 bits.
TIMCIELab RGBToCIELab(const TIMRGB& color);
// The imCIELab encoding back to sRGB. The L byte is read back with the factor
// 100/255 (not 1/2.5) and Z is scaled by 1.08883, so white (250, 0, 0) comes
// back as (249, 249, 249); channels are rounded half to even and clamped.
TIMRGB CIELabToRGB(const TIMCIELab& lab);
