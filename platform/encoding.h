// Text encodings: UTF-8 is the program's internal text; Windows-1252 and
// ISO-8859-1 appear in old documents and files and are converted at the border.
// Case mapping here is locale-independent and covers Latin-1 and the
// Windows-1252 repertoire, enough for the program's letter-case rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True when `s` is well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool IsValidUtf8(std::string_view s);

// Decodes one code point at `pos` and advances it. Malformed bytes give
// U+FFFD and advance by one byte.
char32_t NextCodePoint(std::string_view s, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);
// `s` made well-formed UTF-8 for showing (a file name in another encoding):
// each byte that is not part of a well-formed sequence becomes the text
// \xNN (its value in two capital hex digits) in EscapedUtf8, U+FFFD in
// ReplacedUtf8. Well-formed text comes back as it is.
std::string EscapedUtf8(std::string_view s);
std::string ReplacedUtf8(std::string_view s);

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value.
std::string Cp1252ToUtf8(std::string_view s);
// ISO-8859-1 bytes to UTF-8.
std::string Latin1ToUtf8(std::string_view s);
// UTF-8 to Windows-1252; code points the code page lacks become `replacement`.
std::string Utf8ToCp1252(std::string_view s, char replacement = '?');
// Code point of a Windows-1252 byte.
char32_t Cp1252ToCodePoint(uint8_t b);
// Windows-1252 byte of a code point, or -1 when the code page lacks it.
int CodePointToCp1252(char32_t cp);

// Case mapping of single code points and of UTF-8 texts.
char32_t UpperCodePoint(char32_t cp);
char32_t LowerCodePoint(char32_t cp);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// Comparison without regard to letter case: <0, 0, >0.
int AnsiCompareText(std::string_view a, std::string_view b);
inline bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }
// Comparison with letter case, by code point.
int AnsiCompareStr(std::string_view a, std::string_view b);
