// Conversion between the program's UTF-8 text and the character set of the
// user's locale, for the console and for texts the C library hands out in the
// locale's encoding (month names, separators).
#pragma once

#include <string>
#include <string_view>

// The locale's character set as nl_langinfo(CODESET) names it ("UTF-8",
// "ISO-8859-1", "ANSI_X3.4-1968" in the C locale).
std::string LocaleCodeset();

// True for the spellings of UTF-8 ("UTF-8", "utf8", ...).
bool IsUtf8Codeset(std::string_view codeset);

// True when the system's converter knows `codeset` (as a source for UTF-8).
bool IsKnownCharset(std::string_view codeset);

// UTF-8 text to `codeset`. A character the target set lacks, and every
// malformed UTF-8 sequence, becomes `replacement`. With a UTF-8 target the
// bytes pass unchanged. An unknown codeset is treated as ASCII.
std::string Utf8ToCharset(std::string_view text, std::string_view codeset, char replacement = '?');

// Text in `codeset` to UTF-8; undecodable bytes become U+FFFD. With a UTF-8
// source the bytes pass unchanged. An unknown codeset is read as Latin-1.
std::string CharsetToUtf8(std::string_view text, std::string_view codeset);
