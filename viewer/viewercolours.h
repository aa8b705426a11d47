// The colours of a picture whose file carries an ICC profile: the screen is
// taken for sRGB, so pixels the profile describes otherwise (Adobe RGB,
// ProPhoto, a press CMYK profile, a gray profile) are converted to sRGB
// through it after decoding, as the gallery converts its pictures. A picture
// without a profile, or with one that is sRGB in effect, keeps its pixels.
#pragma once

#include <cstdint>

class TIMBitmap;
class TIMICC;
class TIOParamsVals;

// What the profile describes, as far as the pixels are concerned.
enum class TProfileKind : uint8_t { None, Rgb, Gray, Cmyk };

// The kind of pixels Profile converts from to Srgb; None for an invalid
// profile or one of another colour space (Lab, ...).
TProfileKind ProfileKind(TIMICC& Profile, TIMICC& Srgb);

// Converts an im24RGB Bitmap from Profile (an RGB profile, or a gray one on
// a picture whose pixels are all gray) to Srgb, unless the profile is sRGB
// in effect (no probe colour moves by more than a level). True when pixels
// were changed.
bool ConvertToSrgb(TIMBitmap& Bitmap, TIMICC& Profile, TIMICC& Srgb);

// An imCMYK Bitmap (stored as 255 minus ink) becomes im24RGB through the
// CMYK Profile; false (Bitmap unchanged) when the profile cannot take CMYK
// or the new pixels cannot be allocated.
bool ConvertCmykToSrgb(TIMBitmap& Bitmap, TIMICC& Profile, TIMICC& Srgb);

// The pixels are no longer those the file's profile describes (converted
// through it, or from CMYK): a save embeds neither it nor the profile
// chunks kept among the JPEG markers.
void ForgetInputProfile(TIOParamsVals& Params);
