// Two constant tables for HTML character references: the HTML 4.01 entity
// names of the Latin-1 characters U+00A0..U+00FF, and the code points of the
// Windows-1252 bytes 0x80..0x9F (the five bytes the code page leaves
// undefined give their own value). Names carry neither "&" nor ";".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr std::array<std::string_view, 96> HtmlEntityNames = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",    // 160
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",    // 168
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",  // 176
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",  // 184
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",  // 192
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",    // 200
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",   // 208
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",   // 216
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",  // 224
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",    // 232
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",  // 240
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",    // 248
};

inline constexpr std::array<uint16_t, 32> Win1252CodePoints = {
    8364, 129,  8218, 402,  8222, 8230, 8224, 8225,  // 0x80
    710,  8240, 352,  8249, 338,  141,  381,  143,   // 0x88
    144,  8216, 8217, 8220, 8221, 8226, 8211, 8212,  // 0x90
    732,  8482, 353,  8250, 339,  157,  382,  376,   // 0x98
};

// Entity name of a byte 160..255 (valid only for that range).
constexpr std::string_view HtmlEntityName(uint8_t b) { return HtmlEntityNames[static_cast<size_t>(b - 160)]; }
// Code point of a Windows-1252 byte 128..159 (valid only for that range).
constexpr uint16_t Win1252CodePoint(uint8_t b) { return Win1252CodePoints[static_cast<size_t>(b - 128)]; }
// Entity name of a code point U+00A0..U+00FF; empty for every other one.
constexpr std::string_view HtmlEntityNameOf(char32_t cp) {
  return cp >= 0xA0 && cp <= 0xFF ? HtmlEntityNames[static_cast<size_t>(cp - 0xA0)] : std::string_view();
}
