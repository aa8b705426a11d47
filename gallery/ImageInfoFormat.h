// The text and number routines under the metadata attributes' printing
// (their classes are in ImageInfo.h): blanks and quotes around a value,
// code lists, the greatest common divisor of a fraction, and the routines
// that print exposure times, which rows of the EXIF tag table name in place
// of a picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TImageAttribute;
struct TFormatSettings;

// Text without the blanks (bytes up to the space) at either end.
std::string_view TrimBlanks(std::string_view Text);
// Trims Text; when it then starts and ends with a quote (double or single)
// and holds no other quote, the text between them, trimmed.
std::string UnquoteText(std::string_view Text);
// Splits Text at every character of Chars; parts may be empty. A text
// without any of them gives no part at all.
void SplitAtChars(std::string_view Text, std::string_view Chars, std::vector<std::string>& List);
// In a list of code/text pairs, the text paired with Code, or Fallback when
// none or a blank one is.
std::string CodeListLookup(int32_t Code, const std::string& Fallback, const std::vector<std::string>& List);
// Greatest common divisor; Gcd(0, x) = x.
uint64_t Gcd(uint64_t A, uint64_t B);
// Exposure times: values of 1 and more as numbers, shorter ones as "1/" and
// the reciprocal; 0 (no time recorded) as 0. The Seconds form appends " s".
void FormatExposureFraction(const TImageAttribute& Attribute, int32_t Index, const std::string& Picture,
                            std::string& Text, const TFormatSettings& Settings);
void FormatExposureSeconds(const TImageAttribute& Attribute, int32_t Index, const std::string& Picture,
                           std::string& Text, const TFormatSettings& Settings);
