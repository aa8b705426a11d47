// Fonts selected for one text drawing, the character set of measuring texts,
// the turn of a ruler's text and the characters of a curved text.
#include "imaging/view/vect/imvectdraw_text.h"

#include <cmath>
#include <numbers>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "platform/encoding.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/gdiobjects.h"
#include "platform/sysmetrics.h"
#include "platform/sysutils.h"

namespace {
constexpr int32_t kLanguageGreek = 8;
}  // namespace

TIMVSelectedFont::TIMVSelectedFont(TCanvas& Canvas, const TLogFont& Font) : canvas_(Canvas) {
  font_ = CreateFontIndirect(Font);
  before_ = SelectObject(canvas_.Handle(), font_);
}

TIMVSelectedFont::~TIMVSelectedFont() {
  if (before_ != 0) SelectObject(canvas_.Handle(), before_);
  if (font_ != 0) DeleteObject(font_);
}

void TIMVSelectedFont::Replace(const TLogFont& Font) {
  const HFONT next = CreateFontIndirect(Font);
  const HGDIOBJ old = SelectObject(canvas_.Handle(), next);
  // The first selection's "before" stays the font to go back to.
  if (before_ == 0) before_ = old;
  if (font_ != 0) DeleteObject(font_);
  font_ = next;
}

TLogFont ObjectLogFont(const TIMVItemRecord& Record, TCanvas& Canvas) {
  return Record.Font ? *Record.Font : LogFontOf(Canvas.Font);
}

TFontCharset MeasureFontCharset(TFontCharset Charset) {
  return LocalePrimaryLanguage() == kLanguageGreek ? GREEK_CHARSET : Charset;
}

bool RulerTextTurned(TPoint P1, TPoint P2) {
  constexpr double pi = std::numbers::pi;
  const double q = 2 * pi - LineAngle(P1.X, P1.Y, P2.X, P2.Y);
  // A line pointing left would carry its text upside down.
  return q > pi / 2 && q <= 3 * pi / 2;
}

int32_t RulerTextEscapement(TPoint P1, TPoint P2, double& Q) {
  constexpr double pi = std::numbers::pi;
  double q = 2 * pi - LineAngle(P1.X, P1.Y, P2.X, P2.Y);
  if (RulerTextTurned(P1, P2)) q -= pi;
  Q = q;
  return TruncClamp32(-q * 180 / pi * 10);
}

TSize GetGlyphBox(HDC DC, char32_t Code) {
  TGlyphMetrics m;
  if (GetGlyphOutline(DC, Code, GGO_METRICS, &m) == GDI_ERROR) return TSize{0, 0};
  return TSize{static_cast<int32_t>(std::min<uint32_t>(m.gmBlackBoxX, 1u << 20)),
               static_cast<int32_t>(std::min<uint32_t>(m.gmBlackBoxY, 1u << 20))};
}

int32_t CurveCharEscapement(TIMVDPoint Previous, TIMVDPoint Point) {
  const double dx = Point.X - Previous.X;
  const double dy = Point.Y - Previous.Y;
  if (std::fabs(dx) < 0.01) return dy > 0 ? 2700 : 900;
  double t = std::atan(-dy / dx);
  if (Point.X < Previous.X) t += std::numbers::pi;
  return TruncClamp32(t * 180 / std::numbers::pi * 10 + 0.5);
}

void DrawCurveChar(TIMCanvas& Canvas, const TRect& Box, const std::string& Character, int32_t CharAngle,
                   TIMVDPoint Previous, TIMVDPoint Point, TIMVSelectedFont& Font, TRect& Bounds) {
  const int32_t angle = CharAngle == -10 ? CurveCharEscapement(Previous, Point) : CharAngle;
  TCanvas& canvas = Canvas.Canvas();
  if (canvas.Font.Orientation != angle) {
    TLogFont lf = LogFontOf(canvas.Font);
    lf.lfEscapement = lf.lfOrientation = angle;
    const TColor colour = canvas.Font.Color;
    Font.Replace(lf);
    canvas.Font.Color = colour;
  }
  const int32_t x = ClampTo32(int64_t{Box.Left} + TruncClamp32(Point.X));
  const int32_t y = ClampTo32(int64_t{Box.Top} + TruncClamp32(Point.Y));
  Canvas.TextOut(x, y, Character);
  size_t pos = 0;
  const TSize glyph = GetGlyphBox(Canvas.GetHandle(), NextCodePoint(Character, pos));
  // The glyph stands centred on its baseline at the point and may be turned
  // any way: half its width plus its height reaches every inked pixel.
  const int32_t reach = glyph.cx / 2 + glyph.cy + 1;
  ExtendRectToPoint(Bounds, ClampTo32(int64_t{x} - reach), ClampTo32(int64_t{y} - reach));
  ExtendRectToPoint(Bounds, ClampTo32(int64_t{x} + reach), ClampTo32(int64_t{y} + reach));
}
