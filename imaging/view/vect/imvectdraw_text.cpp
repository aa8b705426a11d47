// Drawing the texts of the vector objects: the label box of a labelled
// line, straight and curved texts, and memos through a lent text control.
#include "imaging/view/vect/imvectdraw_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/view/display/imbackgrounds.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectmemoloan.h"
#include "platform/encoding.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/sysutils.h"

namespace {

bool HasText(const TIMVItemRecord& R) { return R.Text && !R.Text->empty(); }

// The record's font for a text drawn in the box: anti-aliased (kept in the
// record), its height zoomed, or the box's height when it has none.
TLogFont ZoomedTextFont(TIMVItemRecord& R, TCanvas& Canvas, double ZY, int64_t BoxHeight) {
  if (R.Font) R.Font->lfQuality = ANTIALIASED_QUALITY;
  TLogFont lf = ObjectLogFont(R, Canvas);
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfHeight = lf.lfHeight == 0 ? CapFontHeight(static_cast<long double>(BoxHeight))
                                  : CapFontHeight(static_cast<long double>(ZY) * lf.lfHeight);
  return lf;
}

double EscapementRadians(const TLogFont& lf) { return lf.lfEscapement / 10.0 * std::numbers::pi / 180.0; }

// The characters of a UTF-8 text, one sequence each; a byte that starts no
// well-formed sequence is a character of its own.
std::vector<std::string> Utf8Characters(const std::string& Text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < Text.size()) {
    const size_t start = pos;
    NextCodePoint(Text, pos);
    out.push_back(Text.substr(start, pos - start));
  }
  return out;
}

// The edited object shows only a frame around its box: the editor lies over it.
void DrawEditedOutline(TIMVDrawContext& C, TIMVItemRecord& R) {
  C.Canvas->Brush().SetStyle(bsClear);
  C.Canvas->Rectangle(Sum32(C.X1, -1), Sum32(C.Y1, -1), Sum32(C.X2, 1), Sum32(C.Y2, 1));
  ExtendRectToPoint(R.DrawnBounds, Sum32(C.X1, -1), Sum32(C.Y1, -1));
  ExtendRectToPoint(R.DrawnBounds, Sum32(C.X2, 1), Sum32(C.Y2, 1));
}

// Walks the curve (points relative to Box's top-left) and places one
// character every step of its length.
void DrawCurvedText(TIMVDrawContext& C, TIMVItemRecord& R, TIMVSelectedFont& Font) {
  TIMCanvas& cv = *C.Canvas;
  const TRect box = Rect(C.X1, C.Y1, C.X2, C.Y2);
  const double w = std::fabs(static_cast<double>(int64_t{C.X2} - C.X1));
  const double h = std::fabs(static_cast<double>(int64_t{C.Y2} - C.Y1));
  std::vector<TIMVDPoint> pts;
  pts.reserve(R.CurvePoints.size());
  for (const TIMVDPoint& p : R.CurvePoints) pts.push_back({p.X * w, p.Y * h});
  double length = 0;
  for (size_t i = 1; i < pts.size(); ++i) length += std::hypot(pts[i].X - pts[i - 1].X, pts[i].Y - pts[i - 1].Y);
  const std::vector<std::string> chars = Utf8Characters(*R.Text);
  // Points from a damaged file may be no numbers or absurdly far apart.
  if (!std::isfinite(length) || length > 1e12 || chars.empty()) return;
  const double step = std::trunc(length / static_cast<double>(chars.size()));
  // The sum of the segments may fall short of the whole by rounding.
  constexpr double kSlack = 1e-9;
  size_t next = 0;
  double walked = 0;
  TIMVDPoint previous = pts.front();
  for (size_t i = 1; i < pts.size() && next < chars.size(); ++i) {
    const TIMVDPoint a = pts[i - 1], b = pts[i];
    const double len = std::hypot(b.X - a.X, b.Y - a.Y);
    if (len <= 0) continue;
    double pos = 0;
    while (next < chars.size() && walked + (len - pos) + kSlack >= step) {
      pos = std::min(len, pos + (step - walked));
      walked = 0;
      const TIMVDPoint p{a.X + (b.X - a.X) * pos / len, a.Y + (b.Y - a.Y) * pos / len};
      DrawCurveChar(cv, box, chars[next], R.CharAngle, previous, p, Font, R.DrawnBounds);
      previous = p;
      ++next;
    }
    walked += len - pos;
  }
}

}  // namespace

void TImagingVect::DrawLabelBox(TIMVDrawContext& C, TIMVItemRecord& R) {
  if (!HasText(R)) return;
  TIMCanvas& cv = *C.Canvas;
  TCanvas& canvas = cv.Canvas();
  const std::string& text = *R.Text;
  const bool atEnd = R.LabelAtEnd == 1;
  const TPoint a = atEnd ? TPoint{C.X2, C.Y2} : TPoint{C.X1, C.Y1};
  const TPoint b = atEnd ? TPoint{C.X1, C.Y1} : TPoint{C.X2, C.Y2};

  if (R.Font) R.Font->lfQuality = ANTIALIASED_QUALITY;
  TLogFont lf = ObjectLogFont(R, canvas);
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfHeight = CapFontHeight(static_cast<long double>(C.ZY) * lf.lfHeight);
  TIMVSelectedFont font(canvas, lf);
  canvas.Font.Color = R.PenColor;
  const double ang = EscapementRadians(lf);

  const int32_t tw = cv.TextWidth(text);
  const int32_t th = cv.TextHeight(text);
  // The box lies on the far side of the anchor from the line's other end.
  const int32_t left = a.X < b.X ? Sum32(a.X, -int64_t{tw}) : a.X;
  const int32_t top = a.Y < b.Y ? Sum32(a.Y, -int64_t{th}) : a.Y;
  const int32_t right = Sum32(left, tw);
  const int32_t bottom = Sum32(top, th);

  int32_t dx = 0;
  switch (R.TextAlign) {
    case 1: dx = TruncClamp32(tw - std::cos(ang) * tw); break;
    case 2:
    case 3: dx = TruncClamp32(tw - std::cos(ang) * tw - std::sin(ang) * th) / 2; break;
    default: dx = std::abs(TruncClamp32(std::sin(ang) * th)); break;
  }
  const int32_t dy = TruncClamp32(th - std::cos(ang) * th + std::sin(ang) * tw) / 2;

  cv.Brush().SetColor(R.LabelBrushColor);
  cv.Brush().SetStyle(BrushStyleOf(R.LabelBrushStyle));
  cv.Pen().SetStyle(R.LabelBorder != 0 ? psSolid : psClear);
  cv.Pen().SetColor(R.PenColor);
  switch (R.LabelBorder) {
    case 2: cv.RoundRect(left, top, Sum32(right, 1), Sum32(bottom, 1), 10, 10); break;
    case 3:
      cv.Ellipse(left, Sum32(top, -int64_t{th}), Sum32(right, 1), Sum32(bottom, int64_t{th} + 1));
      ExtendRectToPoint(R.DrawnBounds, left, Sum32(top, -int64_t{th}));
      ExtendRectToPoint(R.DrawnBounds, Sum32(right, 1), Sum32(bottom, int64_t{th} + 1));
      break;
    default: cv.Rectangle(left, top, Sum32(right, 1), Sum32(bottom, 1)); break;
  }
  ExtendRectToPoint(R.DrawnBounds, left, top);
  ExtendRectToPoint(R.DrawnBounds, Sum32(right, 1), Sum32(bottom, 1));

  cv.Brush().SetStyle(bsClear);
  const TRect box = Rect(left, top, right, bottom);
  cv.TextRect(box, Sum32(left, dx), Sum32(top, dy), text);

  // The hit test reads the label box in bitmap coordinates.
  const auto toImageX = [&](int32_t x) { return C.ViewFlag ? ScreenToImageX(x / C.S) : x / C.S; };
  const auto toImageY = [&](int32_t y) { return C.ViewFlag ? ScreenToImageY(y / C.S) : y / C.S; };
  R.LabelBox = Rect(toImageX(left), toImageY(top), toImageX(right), toImageY(bottom));
}

void TImagingVect::DrawTextObject(TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle hobj) {
  if (hobj >= 0 && hobj == EditedObject) {
    DrawEditedOutline(C, R);
    return;
  }
  if (R.Kind == vikMemo) {
    DrawMemoObject(C, R, hobj);
    return;
  }
  if (!HasText(R)) return;
  TIMCanvas& cv = *C.Canvas;
  TCanvas& canvas = cv.Canvas();
  const int64_t bw = int64_t{C.X2} - C.X1;
  const int64_t bh = int64_t{C.Y2} - C.Y1;
  const TLogFont lf = ZoomedTextFont(R, canvas, C.ZY, bh);

  if (!R.CurvePoints.empty()) {
    // Characters are placed by the centre of their baseline.
    const HDC dc = cv.GetHandle();
    const uint32_t align = SetTextAlign(dc, TA_BASELINE | TA_CENTER);
    {
      TIMVSelectedFont font(canvas, lf);
      canvas.Font.Color = R.PenColor;
      DrawCurvedText(C, R, font);
    }
    SetTextAlign(dc, align);
    return;
  }

  TIMVSelectedFont font(canvas, lf);
  canvas.Font.Color = R.PenColor;
  const std::string& text = *R.Text;
  const double ang = EscapementRadians(lf);
  const int32_t tw = cv.TextWidth(text);
  const int32_t th = cv.TextHeight(text);
  const int32_t dy = TruncClamp32(bh - std::cos(ang) * th + std::sin(ang) * tw) / 2;
  // Text kept off a drawn frame.
  const int32_t margin =
      R.PenStyle != psClear ? RoundClamp32((static_cast<long double>(R.PenWidth) + 1) * C.ZX) : 0;
  int32_t dx = 0;
  switch (R.TextAlign) {
    case 1: dx = Sum32(TruncClamp32(bw - std::cos(ang) * tw), -int64_t{margin}); break;
    case 2:
    case 3: dx = TruncClamp32(bw - std::cos(ang) * tw - std::sin(ang) * th) / 2; break;
    default: dx = Sum32(std::abs(TruncClamp32(std::sin(ang) * th)), margin); break;
  }
  cv.Rectangle(C.X1, C.Y1, Sum32(C.X2, 1), Sum32(C.Y2, 1));
  ExtendRectToPoint(R.DrawnBounds, C.X1, C.Y1);
  ExtendRectToPoint(R.DrawnBounds, Sum32(C.X2, 1), Sum32(C.Y2, 1));
  cv.Brush().SetStyle(bsClear);
  cv.TextRect(Rect(C.X1, C.Y1, C.X2, C.Y2), Sum32(C.X1, dx), Sum32(C.Y1, dy), text);
}

void TImagingVect::DrawMemoObject(TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle hobj) {
  if (hobj >= 0 && hobj == EditedObject) {
    DrawEditedOutline(C, R);
    return;
  }
  TIMCanvas& cv = *C.Canvas;
  const TLogFont lf = ObjectLogFont(R, cv.Canvas());
  TIMTextControl memo;
  TIMVMemoLoan loan(R, memo);
  memo.Zoom = C.ZY;
  memo.MarginLeft = R.MemoMargins[0];
  memo.MarginTop = R.MemoMargins[1];
  memo.MarginRight = R.MemoMargins[2];
  memo.MarginBottom = R.MemoMargins[3];
  memo.DefaultFont.Name = LogFontFace(lf);
  memo.DefaultFont.Style = LogFontToStyles(&lf);
  memo.DefaultFont.Color = R.PenColor;
  memo.DefaultFont.SetHeight(lf.lfHeight);
  memo.DefaultBrush.Color = R.BrushColor;
  memo.DefaultBrush.Style = BrushStyleOf(R.MemoBackStyle);
  memo.DefaultAlignment = R.TextAlign <= imtaJustify ? static_cast<TIMTextAlign>(R.TextAlign) : imtaLeft;
  memo.BackgroundBrush.Color = R.BrushColor;
  memo.BackgroundBrush.Style = BrushStyleOf(R.BrushStyle);
  memo.KeepCanvasColors = C.DrawingAlpha;
  memo.SetUniformFormat(R.MemoUniformFormat != 0);
  memo.AutoHeight = R.AutoSize != 0;
  memo.LineSpacing = R.MemoLineSpacing;
  memo.BorderPen.Color = R.MemoBorderColor;
  memo.BorderPen.Style = PenStyleOf(R.MemoBorderStyle);
  memo.FixedLineHeight = R.MemoFixedLineHeight;
  memo.BackgroundBitmap = nullptr;
  memo.Reset();
  const int32_t left = std::min(C.X1, C.X2);
  const int32_t top = std::min(C.Y1, C.Y2);
  // The size in bitmap pixels: the control zooms it.
  const int32_t width = ClampTo32(std::llabs(int64_t{R.X2} - R.X1) + 1);
  const int32_t height = ClampTo32(std::llabs(int64_t{R.Y2} - R.Y1) + 1);
  memo.Render(cv, left, top, width, height);
  loan.Return();
  ExtendRectToPoint(R.DrawnBounds, left, top);
  ExtendRectToPoint(R.DrawnBounds, std::max(C.X1, C.X2p), std::max(C.Y1, C.Y2p));
}
