#include "platform/ui/plainlook.h"

#include "platform/gdi/canvas/drawedge.h"

std::string StripAccelerator(const std::string& Caption) {
  std::string out;
  out.reserve(Caption.size());
  for (size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] != '&') {
      out += Caption[i];
    } else if (i + 1 < Caption.size() && Caption[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

void PlainFill(TCanvas& Canvas, const TRect& rect, TColor color) {
  const TBrush saved = Canvas.Brush;
  Canvas.Brush.Color = ColorToRGB(color);
  Canvas.Brush.Style = bsSolid;
  Canvas.FillRect(rect);
  Canvas.Brush = saved;
}

TRect PlainEdge(TCanvas& Canvas, const TRect& rect, uint32_t edge) {
  TRect r = rect;
  DrawEdge(Canvas.Handle(), &r, edge, BF_RECT | BF_ADJUST);
  return r;
}

void PlainFocusRect(TCanvas& Canvas, const TRect& rect) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  const TColor dot = ColorToRGB(clWindowText);
  const auto plot = [&](int32_t x, int32_t y) {
    if (((x - rect.Left) + (y - rect.Top)) % 2 == 0) Canvas.SetPixels(x, y, dot);
  };
  for (int32_t x = rect.Left; x < rect.Right; ++x) {
    plot(x, rect.Top);
    plot(x, rect.Bottom - 1);
  }
  for (int32_t y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
    plot(rect.Left, y);
    plot(rect.Right - 1, y);
  }
}

TSize PlainTextExtent(TCanvas& Canvas, const std::string& caption, const TFont& font) {
  const TFont saved = Canvas.Font;
  Canvas.Font = font;
  const TSize size = Canvas.TextExtent(StripAccelerator(caption));
  Canvas.Font = saved;
  return size;
}

TRect PlainText(TCanvas& Canvas, const TRect& rect, const std::string& caption, const TFont& font,
                TAlignment alignment, bool middle, bool enabled) {
  const std::string text = StripAccelerator(caption);
  const TFont savedFont = Canvas.Font;
  const TBrush savedBrush = Canvas.Brush;
  const uint32_t savedAlign = Canvas.TextAlign;
  Canvas.Font = font;
  const TSize size = Canvas.TextExtent(text);
  int32_t x = rect.Left;
  if (alignment == taCenter)
    x = rect.Left + (rect.Width() - size.cx) / 2;
  else if (alignment == taRightJustify)
    x = rect.Right - size.cx;
  const int32_t y = middle ? rect.Top + (rect.Height() - size.cy) / 2 : rect.Top;
  // A clear brush: the text lies on the background already painted.
  Canvas.Brush.Style = bsClear;
  Canvas.TextAlign = TA_TOP | TA_LEFT;
  if (!enabled) {
    // The engraved grey of a disabled caption: a highlight one pixel down
    // and right, the grey over it.
    Canvas.Font.Color = clBtnHighlight;
    Canvas.TextRect(rect, x + 1, y + 1, text);
    Canvas.Font.Color = clGrayText;
  }
  Canvas.TextRect(rect, x, y, text);
  Canvas.Font = savedFont;
  Canvas.Brush = savedBrush;
  Canvas.TextAlign = savedAlign;
  return TRect{x, y, x + size.cx, y + size.cy};
}
