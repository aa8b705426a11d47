// Which ICC profile goes into a CMYK file a writer makes: the one the
// stored ink values are in, so that other programs show the colours this
// library does.
#pragma once

class TIMICC;
class TIOParamsVals;

// The profile of the CMYK pixels a writer stores. `StoredAsHeld`: the
// picture's own imCMYK pixels go out as they are, so they are in the
// picture's own CMYK profile when the parameters carry one (valid, not yet
// applied to the pixels), else in the built-in press profile; otherwise the
// writer converts RGB to CMYK itself, which goes through the built-in
// profile. Null when the conversion is the plain formula (CMYK profile
// conversion switched off, or no built-in profile to be had), which no
// profile describes.
const TIMICC* CmykProfileToEmbed(const TIOParamsVals& Params, bool StoredAsHeld);

// Whether a profile describes CMYK data (its header names the CMYK colour
// space).
bool IsCmykProfile(const TIMICC& Profile);
