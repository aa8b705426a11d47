// Small text functions shared by the settings store, the gallery definition
// file and the page generator: choosing between texts, byte sizes as text,
// zero-padded numbers, searching and splitting, reading numbers with a
// chosen decimal point, and XML escaping. Texts are UTF-8; positions are
// 1-based and count bytes; searches compare bytes exactly. No state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/formatting.h"

// IfTrue when Flag is set, else IfFalse.
std::string ChooseStr(bool Flag, const std::string& IfFalse, const std::string& IfTrue);

// Size with its unit: the first of Size / 2^40, / 2^30, / 2^20, / 1024 that
// is greater than 1 is printed with " TB", " GB", " MB" or " KB"; otherwise
// Size itself with " Bytes". Decimals digits after the point (halves away
// from zero), the point replaced by Separator; Separator '\0' stands for the
// settings' decimal separator. A negative Size gives "?".
std::string FormatByteSize(char Separator, int32_t Decimals, int64_t Size,
                           const TFormatSettings& settings = FormatSettings);

// Decimal text of Value with "0"s put in front up to Width characters; the
// zeros come before a minus sign ("00-5"); longer texts are not cut.
std::string ZeroPadInt(int32_t Value, int32_t Width);

// Text with "/" appended unless it is empty or already ends with one.
std::string IncludeTrailingSlash(const std::string& Text);

// 1-based position of the first Sub in Text that begins at Start or later;
// 0 when there is none, when Sub is empty, or when Start lies outside
// 1 .. length of Text + 1.
int32_t PosFrom(std::string_view Sub, std::string_view Text, int32_t Start);

// Count bytes of Buffer as a string (empty for Count <= 0).
std::string BufferToStr(const void* Buffer, int32_t Count);

// The N-th part (1-based) of Text cut at every Separator, left to right,
// without trimming; empty when N < 1 or Text has fewer parts.
std::string GetStringPart(std::string_view Text, std::string_view Separator, int32_t N);
// 0 for an empty Text, else the number of Separators + 1.
int32_t CountStringParts(std::string_view Text, std::string_view Separator);
// GetStringPart read as an integer (the runtime's reader); 0 when it is none.
int32_t GetStringPartInt(std::string_view Text, std::string_view Separator, int32_t N);

// The number in Text with Separator as its decimal point: the first
// Separator becomes "."; then optional leading blanks, optional sign,
// digits, optional fraction, optional exponent, nothing else. Anything else
// (an empty text, a trailing blank, an overflow) gives Default.
double StrToFloatDefSep(std::string_view Text, char Separator, double Default);

// Text safe for XML character data and attribute values: control bytes
// 0-8, 11, 12 and 14-31 deleted (tab, LF, CR stay); " & ' < > become
// &quot; &amp; &apos; &lt; &gt; (an existing "&amp;" is escaped again);
// every other byte, UTF-8 sequences included, stays.
std::string XmlEscape(std::string_view Text);
