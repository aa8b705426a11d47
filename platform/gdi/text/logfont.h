// The logical font description of the system's font calls, laid out as the
// 60-byte record stored object files carry (five int32, eight bytes, a
// 32-byte face name), and its conversions to and from TFont.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/text/fonts.h"

// Logical font description as the system's font calls take it. Heights
// below 0 are the em, above 0 the cell; escapement and orientation are in
// tenths of a degree, counter-clockwise; the face is UTF-8.
struct TLogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};
static_assert(sizeof(TLogFont) == 60, "TLogFont is the 60-byte record of stored object files");
using LOGFONT = TLogFont;

// Weights and qualities the font calls name.
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;
enum : uint8_t { DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
                 ANTIALIASED_QUALITY = 4 };

// The face name of the record: the bytes up to the first NUL; a name
// filling all 32 bytes is cut after its last whole UTF-8 sequence.
std::string LogFontFace(const TLogFont& logFont);
// Stores `face` NUL-terminated, cut after the last whole UTF-8 sequence
// that fits in 31 bytes.
void SetLogFontFace(TLogFont& logFont, const std::string& face);
// The record of a font: height, weight 700 for bold else 400, the style
// flags, character set, quality, escapement and orientation, face.
TLogFont LogFontOf(const TFont& font);
// A font from a record: bold for weights of 700 and above.
void AssignLogFont(TFont& font, const TLogFont& logFont);
