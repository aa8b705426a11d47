// The display control's background styles (solid and hatched fills,
// chessboard, diagonals, sunken edge, drop and soft shadows, gradient,
// photo-like frame), the wallpaper over them, the gradient module and the
// version text.
#include <algorithm>

#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imagingview_paint.h"
#include "imaging/view/display/imviewshadows.h"
#include "platform/gdi/canvas/drawedge.h"
#include "platform/gdi/canvas/gradientfill.h"
#include "platform/gdi/canvas/runtimemodules.h"
#include "platform/sysmetrics.h"
#include "platform/ui/extctrls.h"

namespace {

TColor Inverse(TColor c) { return static_cast<TColor>(~static_cast<uint32_t>(ColorToRGB(c)) & 0xFFFFFFu); }

void SolidFill(TCanvas& canvas, const TRect& area, TColor color) {
  canvas.Brush.Color = color;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(area);
}

using TGradientFillProc = bool (*)(HDC, const TTriVertex*, uint32_t, const TGradientRect*, uint32_t, uint32_t);
TGradientFillProc gradientFill = nullptr;
HMODULE gradientModule = 0;

void PaintWallPaper(TCanvas& canvas, TIMWallPaperStyle style, const TPicture& wallPaper, int32_t w, int32_t h) {
  const TGraphic* g = wallPaper.Graphic();
  if (g == nullptr || g->Empty()) return;
  switch (style) {
    case imwoNormal:
      canvas.Draw(0, 0, *g);
      break;
    case imwoStretch:
      canvas.StretchDraw(TRect{0, 0, w, h}, *g);
      break;
    case imwoTile:
      for (int32_t y = 0; y < h; y += g->Height())
        for (int32_t x = 0; x < w; x += g->Width()) canvas.Draw(x, y, *g);
      break;
  }
}

}  // namespace

bool LoadGradientFill() {
  if (gradientFill != nullptr) return true;
  gradientModule = LoadLibrary("MSIMG32.DLL");
  if (gradientModule == 0) return false;
  gradientFill = reinterpret_cast<TGradientFillProc>(GetProcAddress(gradientModule, "GradientFill"));
  if (gradientFill == nullptr) {
    FreeLibrary(gradientModule);
    gradientModule = 0;
    return false;
  }
  ViewUnit().Msimg32Loaded = true;
  return true;
}

void ReleaseGradientFill() {
  if (gradientModule != 0) FreeLibrary(gradientModule);
  gradientModule = 0;
  gradientFill = nullptr;
  ViewUnit().Msimg32Loaded = false;
}

bool FillGradientRect(const TRect& Rect, HDC DC, TColor Color1, bool Vertical, TColor Color2) {
  if (!LoadGradientFill()) return false;
  const uint32_t c1 = static_cast<uint32_t>(ColorToRGB(Color1)), c2 = static_cast<uint32_t>(ColorToRGB(Color2));
  auto channel = [](uint32_t c, int shift) { return static_cast<uint16_t>(((c >> shift) & 0xFF) << 8); };
  const TTriVertex v[2] = {TTriVertex{Rect.Left, Rect.Top, channel(c1, 0), channel(c1, 8), channel(c1, 16), 0},
                           TTriVertex{Rect.Right, Rect.Bottom, channel(c2, 0), channel(c2, 8), channel(c2, 16), 0}};
  const TGradientRect mesh{0, 1};
  return gradientFill(DC, v, 2, &mesh, 1, Vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

void PaintChessboard(TCanvas& Canvas, TBitmap* Bitmap, TBrushStyle BrushStyle, int32_t Size, int32_t X, int32_t Y,
                     int32_t W, int32_t H, TColor Background) {
  if (W <= 0 || H <= 0) return;
  Size = std::max(Size, 1);
  const TColor bg = ColorToRGB(Background), inv = Inverse(Background);
  if (Bitmap != nullptr && Bitmap->PixelFormat() == pf24bit && BrushStyle == bsSolid && !Bitmap->Empty()) {
    // Written directly: rows outside the bitmap go to its first or last
    // row; columns are kept inside the bitmap and the canvas clip.
    const TRect box = Canvas.ClipRect();
    const uint8_t colours[2][3] = {{uint8_t(bg >> 16), uint8_t(bg >> 8), uint8_t(bg)},
                                   {uint8_t(inv >> 16), uint8_t(inv >> 8), uint8_t(inv)}};
    const int32_t firstColumn = std::max({X, 0, box.Left});
    const int32_t endColumn = std::min<int64_t>({int64_t(X) + W, Bitmap->Width(), box.Right});
    for (int64_t r = Y; r < int64_t(Y) + H; ++r) {
      const int32_t row = static_cast<int32_t>(std::clamp<int64_t>(r, 0, Bitmap->Height() - 1));
      if (row < box.Top || row >= box.Bottom) continue;
      uint8_t* p = Bitmap->ScanLine(row);
      const int64_t rowPhase = (r - Y) / Size;
      for (int32_t c = firstColumn; c < endColumn; ++c) {
        const uint8_t* colour = colours[((int64_t(c) - X) / Size + rowPhase) & 1];
        uint8_t* px = p + 3 * static_cast<ptrdiff_t>(c);
        px[0] = colour[0], px[1] = colour[1], px[2] = colour[2];
      }
    }
    return;
  }
  // Through the canvas brush, each square cut to the area; the top-left
  // square takes the inverse colour.
  Canvas.Brush.Style = BrushStyle;
  for (int64_t y = Y, j = 0; y < int64_t(Y) + H; y += Size, ++j)
    for (int64_t x = X, i = 0; x < int64_t(X) + W; x += Size, ++i) {
      Canvas.Brush.Color = ((i + j) & 1) == 0 ? inv : bg;
      Canvas.Brush.Style = BrushStyle;
      Canvas.FillRect(TRect{int32_t(x), int32_t(y), int32_t(std::min<int64_t>(x + Size, int64_t(X) + W)),
                            int32_t(std::min<int64_t>(y + Size, int64_t(Y) + H))});
    }
}

void PaintViewBackground(uint32_t ComponentState, TCanvas& Canvas, TBitmap* Bitmap, TIMWallPaperStyle WallPaperStyle,
                         const TPicture& WallPaper, TColor GradientEndColor, TBrushStyle ChessboardBrushStyle,
                         int32_t ChessboardSize, int32_t ImageLeft, int32_t ImageTop, int32_t ImageRight,
                         int32_t ImageBottom, int32_t AreaHeight, int32_t AreaWidth, int32_t AreaTop, int32_t AreaLeft,
                         TColor Background, TIMBackgroundStyle BackgroundStyle) {
  const bool designing = (ComponentState & csDesigning) != 0;
  const TRect area{AreaLeft, AreaTop, AreaLeft + AreaWidth, AreaTop + AreaHeight};
  const TRect image{ImageLeft, ImageTop, ImageRight, ImageBottom};
  const bool imageAtLeast2x2 = ImageRight - ImageLeft >= 2 && ImageBottom - ImageTop >= 2;
  int32_t w = AreaWidth, h = AreaHeight;
  const TBrush savedBrush = Canvas.Brush;
  const TPen savedPen = Canvas.Pen;
  switch (BackgroundStyle) {
    case imbsSolid:
    case imbsHorizontal:
    case imbsVertical:
    case imbsFDiagonal:
    case imbsBDiagonal:
    case imbsCross:
    case imbsDiagCross: {
      static constexpr TBrushStyle kStyles[] = {bsSolid,     bsHorizontal, bsVertical, bsFDiagonal,
                                                bsBDiagonal, bsCross,      bsDiagCross};
      Canvas.Brush.Color = ColorToRGB(Background);
      Canvas.Brush.Style = kStyles[BackgroundStyle];
      Canvas.FillRect(area);
      break;
    }
    case imbsChessboard:
      PaintChessboard(Canvas, Bitmap, ChessboardBrushStyle, ChessboardSize, AreaLeft, AreaTop, AreaWidth, AreaHeight,
                      Background);
      break;
    case imbsDiagonals:
      SolidFill(Canvas, area, ColorToRGB(Background));
      Canvas.Pen.Color = Inverse(Background);
      Canvas.Pen.Style = psSolid;
      Canvas.Pen.Mode = pmCopy;
      Canvas.Pen.Width = 1;
      Canvas.MoveTo(area.Left, area.Top);
      Canvas.LineTo(area.Right, area.Bottom);
      Canvas.MoveTo(area.Right, area.Top);
      Canvas.LineTo(area.Left, area.Bottom);
      break;
    case imbsCropped:
      if (designing) {
        SolidFill(Canvas, area, ColorToRGB(Background));
        break;
      }
      SolidFill(Canvas, area, ColorToRGB(clBtnFace));
      if (imageAtLeast2x2) {
        TRect edge{ImageLeft - ViewUnit().CxEdge, ImageTop - ViewUnit().CyEdge, ImageRight + ViewUnit().CxEdge,
                   ImageBottom + ViewUnit().CyEdge};
        DrawEdge(Canvas.Handle(), &edge, EDGE_SUNKEN, BF_RECT);
      }
      break;
    case imbsCropShadow:
      SolidFill(Canvas, area, ColorToRGB(Background));
      if (!designing && imageAtLeast2x2) {
        DrawVerticalShadow(Canvas, Bitmap, ImageRight, ImageTop, ImageRight + 4, ImageBottom + 3, 2, 0);
        DrawHorizontalShadow(Canvas, Bitmap, ImageLeft, ImageBottom, ImageRight + 4, ImageBottom + 4, 2, 0);
      }
      break;
    case imbsGradient:
      // Without the gradient module the area keeps what it held.
      FillGradientRect(area, Canvas.Handle(), Background, true, GradientEndColor);
      break;
    case imbsSoftShadow:
      if (designing) {
        SolidFill(Canvas, area, ColorToRGB(Background));
      } else if (Bitmap != nullptr) {
        SolidFill(Canvas, area, ColorToRGB(Background));
        if (imageAtLeast2x2) DrawSoftShadow(*Bitmap, ImageLeft, ImageTop, ImageRight, ImageBottom, 0);
      }
      break;
    case imbsPhotoLike:
      SolidFill(Canvas, area, 0xB0B0B0);
      Canvas.Pen.Color = clBlack;
      Canvas.Pen.Mode = pmCopy;
      Canvas.Pen.Style = psSolid;
      Canvas.Pen.Width = 1;
      Canvas.Brush.Style = bsClear;
      Canvas.Rectangle(ImageLeft - 1, ImageTop - 1, ImageRight + 1, ImageBottom + 1);
      PaintChessboard(Canvas, Bitmap, ChessboardBrushStyle, ChessboardSize, ImageLeft, ImageTop, ImageRight - ImageLeft,
                      ImageBottom - ImageTop, Background);
      w = ImageRight - ImageLeft;
      h = ImageBottom - ImageTop;
      break;
  }
  (void)image;
  Canvas.Brush = savedBrush;
  Canvas.Pen = savedPen;
  PaintWallPaper(Canvas, WallPaperStyle, WallPaper, w, h);
}

void TImagingView::DrawVersionText() {
  TCanvas& canvas = Canvas();
  const TFont savedFont = canvas.Font;
  const TBrush savedBrush = canvas.Brush;
  canvas.Font.Name = "Arial";
  canvas.Font.SetHeight(13);
  canvas.Font.Color = clBlack;
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = bsSolid;
  const std::string text =
      "Imaging Version 3.0.0 - " + std::to_string(23) + "/" + std::to_string(2) + "/" + std::to_string(2008);
  const TSize size = canvas.TextExtent(text);
  canvas.TextOut(ClientWidth() - size.cx, ClientHeight() - size.cy, text);
  canvas.Font = savedFont;
  canvas.Brush = savedBrush;
}
