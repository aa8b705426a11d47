// Helpers of the text, ruler and angle drawing of the vector objects: fonts
// made from an object's font record and selected for one drawing, the
// characters of a curved text, the angle of a ruler's text and the
// character set of measuring texts.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/view/vect/imvectrecord.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/text/logfont.h"
#include "platform/handles.h"

class TIMCanvas;

// A font made from a record and selected into a canvas; the destructor
// selects the font before back and deletes this one, also when drawing
// raises. Replace swaps in a font made from another record.
class TIMVSelectedFont {
 public:
  TIMVSelectedFont(TCanvas& Canvas, const TLogFont& Font);
  ~TIMVSelectedFont();
  TIMVSelectedFont(const TIMVSelectedFont&) = delete;
  TIMVSelectedFont& operator=(const TIMVSelectedFont&) = delete;
  void Replace(const TLogFont& Font);

 private:
  TCanvas& canvas_;
  HGDIOBJ before_ = 0;
  HFONT font_ = 0;
};

// The record of an object's font, or the canvas font's when it has none.
TLogFont ObjectLogFont(const TIMVItemRecord& Record, TCanvas& Canvas);

// The character set of ruler and angle texts: Greek (161) when the user's
// locale is Greek, else Charset. The texts stay UTF-8; the set only steers
// the choice of face.
TFontCharset MeasureFontCharset(TFontCharset Charset);
inline constexpr TFontCharset GREEK_CHARSET = 161;

// The escapement (tenths of a degree, counter-clockwise) of the text of a
// ruler from P1 to P2: along the line, turned by half a turn where it would
// read upside down. Q receives the text angle in radians (screen direction
// (cos Q, sin Q) with y downwards).
int32_t RulerTextEscapement(TPoint P1, TPoint P2, double& Q);
// Whether that text is turned by half a turn (it then reads from P2 towards P1).
bool RulerTextTurned(TPoint P1, TPoint P2);

// Width and height of the inked box of a character in the canvas's font
// (metrics only); 0 x 0 when the font cannot be had.
TSize GetGlyphBox(HDC DC, char32_t Code);

// The escapement of a curved text's character placed at Point after
// Previous when it follows the curve: straight down or up for a vertical
// step, else the step's direction, rounded to tenths of a degree.
int32_t CurveCharEscapement(TIMVDPoint Previous, TIMVDPoint Point);

// Draws one character (one UTF-8 sequence) of a curved text centred on its
// baseline at Point, relative to Box's top-left. CharAngle -10 follows the
// curve (CurveCharEscapement), any other value is the escapement itself.
// Font is the canvas's selected curve font; Bounds grows by the glyph box at
// any turn around the point.
void DrawCurveChar(TIMCanvas& Canvas, const TRect& Box, const std::string& Character, int32_t CharAngle,
                   TIMVDPoint Previous, TIMVDPoint Point, TIMVSelectedFont& Font, TRect& Bounds);
