#include "platform/gdi/text/logfont.h"

#include <algorithm>
#include <cstring>

namespace {
// Length of `n` bytes less a UTF-8 sequence left incomplete at their end.
size_t WholeSequences(const char* s, size_t n) {
  size_t start = n;
  int back = 0;
  while (start > 0 && back < 4 && (static_cast<uint8_t>(s[start - 1]) & 0xC0) == 0x80) --start, ++back;
  if (start == 0) return back > 0 ? 0 : n;
  const auto lead = static_cast<uint8_t>(s[start - 1]);
  const size_t need = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
  const size_t have = n - (start - 1);
  return have >= need ? n : start - 1;
}
}  // namespace

std::string LogFontFace(const TLogFont& logFont) {
  const char* face = logFont.lfFaceName;
  const size_t n = sizeof(logFont.lfFaceName);
  const void* nul = std::memchr(face, 0, n);
  if (nul) return std::string(face, static_cast<const char*>(nul) - face);
  return std::string(face, WholeSequences(face, n));
}

void SetLogFontFace(TLogFont& logFont, const std::string& face) {
  std::memset(logFont.lfFaceName, 0, sizeof(logFont.lfFaceName));
  const size_t n = WholeSequences(face.data(), std::min(face.size(), sizeof(logFont.lfFaceName) - 1));
  std::memcpy(logFont.lfFaceName, face.data(), n);
}

TLogFont LogFontOf(const TFont& font) {
  TLogFont lf;
  lf.lfHeight = font.Height();
  lf.lfEscapement = font.Orientation;
  lf.lfOrientation = font.Orientation;
  lf.lfWeight = font.Style.contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.Style.contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = font.Style.contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = font.Style.contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = font.Charset;
  lf.lfQuality = font.Quality;
  SetLogFontFace(lf, font.Name);
  return lf;
}

void AssignLogFont(TFont& font, const TLogFont& lf) {
  font.SetHeight(lf.lfHeight);
  font.Orientation = lf.lfEscapement;
  TFontStyles styles;
  if (lf.lfWeight >= FW_BOLD) styles.insert(fsBold);
  if (lf.lfItalic) styles.insert(fsItalic);
  if (lf.lfUnderline) styles.insert(fsUnderline);
  if (lf.lfStrikeOut) styles.insert(fsStrikeOut);
  font.Style = styles;
  font.Charset = lf.lfCharSet;
  font.Quality = lf.lfQuality;
  font.Name = LogFontFace(lf);
}
