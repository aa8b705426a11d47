// Layout and drawing of the formatted text control: every line is walked
// twice, once to find where it ends and how high it is, once to draw it;
// characters are measured and drawn one at a time, each with its own format.
// Text is UTF-8: the lead byte of a sequence carries the width and draws the
// glyph, its continuation bytes are 0 wide and draw nothing.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "imaging/model/core/imarith.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/text/imtextcontrol.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/sysutils.h"
#include "platform/ui/caret.h"

// What Render's steps share. Positions are in layout units; X and Y, the
// box's place, in drawing units.
struct TIMTextLayout {
  TIMCanvas* Canvas = nullptr;
  int32_t X = 0;
  int32_t Y = 0;
  long double Zoom = 1;
  int32_t Length = 0;  // bytes of text laid out
  // The usable box inside the margins and its origin.
  int64_t W = 0;
  int64_t H = 0;
  int64_t OX = 0;
  int64_t OY = 0;

  int32_t P = 0;
  int32_t LineStart = 0;
  int32_t BreakAt = -1;  // -1: none
  bool Measuring = true;
  int64_t LineTop = 0;
  int32_t LineHeight = 0;
  int32_t LineLeading = 0;
  int32_t LineDescent = 0;
  int64_t Advance = 0;
  int64_t PenX = 0;
  int64_t PrevEnd = 0;
  long double Stretch = 1;
  int32_t Width = 0;  // of the character just measured
  int32_t LastHeight = 0;
  int32_t LastLeading = 0;
  int32_t LastDescent = 0;
  // Set when the control grew to hold the text: the layout stops at once.
  bool Stopped = false;

  bool Zoomed() const { return Zoom != 1; }
  TIMTextGlyphList Glyphs;
};

namespace {

constexpr int32_t kNone = -1;

// The 24-bit complement a selected character is drawn with.
TColor Complement(TColor c) { return static_cast<TColor>(~static_cast<uint32_t>(ColorToRGB(c)) & 0xFFFFFFu); }

// Draws one character in the selection's colours and gives the canvas its
// own colours back afterwards, so that a canvas whose colours the caller
// keeps does not stay inverted for the characters after the selection.
class TInvertedColors {
 public:
  TInvertedColors(TIMCanvas& canvas, bool on) : canvas_(canvas), on_(on) {
    if (!on_) return;
    font_ = canvas.GetFont().Color;
    brush_ = canvas.Brush().Color();
    style_ = canvas.Brush().Style();
    canvas.Brush().SetColor(Complement(brush_));
    canvas.GetFont().Color = Complement(font_);
    canvas.Brush().SetStyle(bsSolid);
  }
  ~TInvertedColors() {
    if (!on_) return;
    canvas_.GetFont().Color = font_;
    canvas_.Brush().SetColor(brush_);
    canvas_.Brush().SetStyle(style_);
  }
  TInvertedColors(const TInvertedColors&) = delete;
  TInvertedColors& operator=(const TInvertedColors&) = delete;

 private:
  TIMCanvas& canvas_;
  bool on_;
  TColor font_ = 0;
  TColor brush_ = 0;
  TBrushStyle style_ = bsSolid;
};

// Text is drawn at its baseline; the context's alignment before is put back
// on every way out.
class TBaselineAlign {
 public:
  explicit TBaselineAlign(HDC dc) : dc_(dc), previous_(SetTextAlign(dc, TA_BASELINE)) {}
  ~TBaselineAlign() {
    if (previous_ != GDI_ERROR) SetTextAlign(dc_, previous_);
  }
  TBaselineAlign(const TBaselineAlign&) = delete;
  TBaselineAlign& operator=(const TBaselineAlign&) = delete;

 private:
  HDC dc_;
  uint32_t previous_;
};

TFontStyles StylesOf(uint8_t bits) {
  TFontStyles s;
  for (TFontStyle f : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if ((bits & (1u << f)) != 0) s.insert(f);
  return s;
}

// Paints the background of the run from `from` up to `to` (exclusive) on
// the baseline y with spaces in the canvas's format, one every space width.
// `toTheEnd` adds one at to - 1, so that the cells cover what a space at
// every position would. Spaces whose cells cannot reach the visible part of
// the canvas are left out: a line stretched across a very wide box costs no
// more than its visible part.
void FillWithSpaces(TIMCanvas& canvas, int64_t from, int64_t to, int32_t y, bool toTheEnd) {
  if (from >= to) return;
  const int64_t step = std::max(1, canvas.TextWidth(" "));
  const TRect clip = canvas.Canvas().ClipRect();
  int64_t x = from;
  if (x + step <= clip.Left) x += (int64_t{clip.Left} - x) / step * step;
  int64_t last = -1;
  for (; x < to && x < clip.Right; x += step) canvas.TextOut(ClampTo32(last = x), y, " ");
  if (toTheEnd && last != to - 1 && to - 1 < clip.Right && to - 1 + step > clip.Left)
    canvas.TextOut(ClampTo32(to - 1), y, " ");
}

}  // namespace

// ---- Formats ------------------------------------------------------------------------------

void TIMTextControl::ApplyCharFormat(int32_t Index, TIMCanvas& Canvas) {
  std::string_view name;
  int32_t height;
  TFontStyles style;
  TColor color, backColor;
  TBrushStyle backStyle;
  if (UniformFormat) {
    name = DefaultFont.Name;
    height = DefaultFont.Height();
    style = DefaultFont.Style;
    color = DefaultFont.Color;
    backColor = DefaultBrush.Color;
    backStyle = DefaultBrush.Style;
  } else {
    const TIMCharFormat& f = FormatOf(Index);
    name = std::string_view(reinterpret_cast<const char*>(f.FontName + 1), f.FontName[0]);
    height = f.FontHeight;
    style = StylesOf(f.FontStyle);
    color = f.FontColor;
    backColor = f.BackColor;
    // A style byte from lent data that names no brush style paints solid.
    backStyle = f.BackStyle <= bsDiagCross ? static_cast<TBrushStyle>(f.BackStyle) : bsSolid;
  }
  TFont& font = Canvas.GetFont();
  if (font.Name != name) font.Name = std::string(name);
  if (font.Height() != height) font.SetHeight(height);
  if (!(font.Style == style)) font.Style = style;
  if (!KeepCanvasColors) {
    if (font.Color != color) font.Color = color;
    if (Canvas.Brush().Color() != backColor) Canvas.Brush().SetColor(backColor);
  }
  if (Canvas.Brush().Style() != backStyle) Canvas.Brush().SetStyle(backStyle);
}

// ---- The steps of a render ------------------------------------------------------------------

namespace {

// A continuation byte of a well-formed sequence (a stray one is a
// character of its own).
bool InsideSequence(const TIMTextControl& c, int32_t p) {
  return IsUtf8Continuation(c.ByteAt(p)) && c.CharStart(p) != p;
}

// The text a character is measured and drawn as: its whole UTF-8 sequence;
// control characters as a space.
std::string GlyphText(const TIMTextControl& c, int32_t p) {
  const uint8_t ch = c.ByteAt(p);
  if (ch < 31 || ch == 127) return " ";
  const int32_t n = std::max(1, c.CharByteCount(p));
  return c.TextBuffer.substr(static_cast<size_t>(p), static_cast<size_t>(n));
}

}  // namespace

void TIMTextControl::MeasureChar(TIMTextLayout& L) {
  const int32_t p = L.P;
  const size_t i = static_cast<size_t>(p);
  ApplyCharFormat(p, *L.Canvas);
  if (InsideSequence(*this, p)) {
    // Its lead byte carries the width and the line metrics.
    L.Width = 0;
    return;
  }
  if (CharWidths[i] == 0 || CharHeights[i] == 0) ++MeasuredChars;
  if (CharWidths[i] == 0) CharWidths[i] = L.Canvas->TextWidth(GlyphText(*this, p));
  if (CharHeights[i] == 0) {
    if (FixedLineHeight != 0) {
      CharHeights[i] = FixedLineHeight;
      CharLeadings[i] = 0;
      CharDescents[i] = 0;
    } else {
      TFontMetrics m;
      if (!FontEngine().GetMetrics(L.Canvas->GetFont().Spec(), m)) m = TFontMetrics{};
      CharHeights[i] = ClampTo32(int64_t{m.Ascent} + m.Descent);
      CharLeadings[i] = ClampTo32(std::abs(int64_t{m.InternalLeading}));
      CharDescents[i] = ClampTo32(std::abs(int64_t{m.Descent}));
    }
  }
  L.Width = CharWidths[i];
  if (L.Measuring) {
    L.LastHeight = CharHeights[i];
    L.LastLeading = CharLeadings[i];
    L.LastDescent = CharDescents[i];
    L.LineHeight = std::max(L.LineHeight, L.LastHeight);
    L.LineLeading = std::max(L.LineLeading, L.LastLeading);
    L.LineDescent = std::max(L.LineDescent, L.LastDescent);
  }
}

int32_t TIMTextControl::AlignOffset(TIMTextLayout& L, int32_t Pos) {
  L.Stretch = 1;
  const int32_t n = L.Length;
  const int32_t a = std::max(0, Pos - 1);
  uint8_t align;
  if (UniformFormat)
    align = DefaultAlignment;
  else if (a < n)
    align = FormatOf(a).Alignment;
  else
    align = CurrentFormat.Alignment;
  if (align != imtaRight && align != imtaCenter && align != imtaJustify) return 0;

  // The line's last character: before the break, its line feed or the end,
  // and before one space that ends it.
  int32_t e = Pos - 1;
  if (e >= n) --e;
  if (e >= 0 && e < n && ByteAt(e) == 10) --e;
  if (e >= 0 && e < n && ByteAt(e) == ' ') --e;
  if (e == -1) e = 0;
  if (e < 0 || e > n) return 0;
  const size_t i = static_cast<size_t>(e);
  // Measured positions include the left origin.
  const int64_t end = int64_t{CharX[i]} + CharWidths[i];
  switch (align) {
    case imtaRight:
      return ClampTo32(L.W - end - 1);
    case imtaCenter:
      return ClampTo32((L.W - end) / 2);
    default: {
      // Justify: the line is stretched by scaling its characters' start
      // positions, except the last line of a paragraph or of the text.
      const bool last = e + 1 >= n || ByteAt(e + 1) == 10 || e + 2 == n;
      if (!last) L.Stretch = end + 1 == 0 ? 1.0L : static_cast<long double>(L.W) / static_cast<long double>(end + 1);
      return 0;
    }
  }
}

void TIMTextControl::WrapLine(TIMTextLayout& L) {
  int32_t q = L.P;
  while (q > L.LineStart && ByteAt(q) != ' ') --q;
  // No space after the line's start: the word is broken where it overflows
  // (a space at the very start of a line is no break).
  if (q <= L.LineStart) q = L.P;
  if (q > L.LineStart) q = std::max(L.LineStart, CharStart(q));
  // The breaking space stays on this line.
  if (q < L.Length && ByteAt(q) == ' ') ++q;
  L.BreakAt = q;
  L.Measuring = false;
  L.P = L.LineStart;
  L.Advance = L.PenX = AlignOffset(L, q);
  L.PrevEnd = 0;
}

void TIMTextControl::EndLine(TIMTextLayout& L) {
  if (L.Measuring) {
    L.Measuring = false;
    L.Advance = L.PenX = AlignOffset(L, L.P);
    L.PrevEnd = 0;
    L.P = L.LineStart;
    return;
  }
  if (CaptureText) CapturedText += '\n';
  L.LineTop += int64_t{L.LineHeight} + LineSpacing;
  L.LineStart = L.P;
  L.Measuring = true;
  // The character that ended the line opens the next one.
  L.LineHeight = L.LastHeight;
  L.LineLeading = L.LastLeading;
  L.LineDescent = L.LastDescent;
  L.BreakAt = kNone;
  L.Advance = L.PenX = L.PrevEnd = 0;
  L.Stretch = 1;
}

void TIMTextControl::DrawChar(TIMTextLayout& L) {
  const int32_t p = L.P;
  if (InsideSequence(*this, p)) return;  // drawn and captured with its lead byte
  TIMCanvas& canvas = *L.Canvas;
  const int64_t baseline = int64_t{L.Y} + L.OY + L.LineTop + L.LineHeight - L.LineLeading;
  if (baseline + L.LineDescent >= int64_t{L.Y} + L.OY + L.H) {
    // Below the box: the control grows to hold it when it may, and this
    // layout ends; otherwise the character is left out.
    if (AutoHeight && Visible() && Parent() != nullptr) {
      L.Stopped = true;
      L.Glyphs.clear();
      SetHeight(TruncClamp32(static_cast<long double>(baseline + L.LineDescent + L.LineHeight) * L.Zoom));
    }
    return;
  }
  const int32_t baseY = ClampTo32(baseline);
  TInvertedColors inverted(canvas, SelStart <= p && p < SelEnd);
  // A justified line's gaps get the character's background.
  if (L.Advance != L.PenX && L.PrevEnd < L.PenX) {
    if (L.Zoomed()) {
      L.Glyphs.push_back(TIMTextGlyph{ClampTo32(L.X + L.OX + L.PrevEnd), baseY, ' ', p});
    } else {
      FillWithSpaces(canvas, L.X + L.OX + L.PrevEnd, L.X + L.OX + L.PenX, baseY, true);
    }
  }
  const std::string text = GlyphText(*this, p);
  if (L.PenX + L.Width < L.W) {
    const int32_t x = ClampTo32(L.X + L.OX + L.PenX);
    if (L.Zoomed())
      L.Glyphs.push_back(TIMTextGlyph{x, baseY, static_cast<uint8_t>(text[0]), p});
    else
      canvas.TextOut(x, baseY, text);
  }
  if (CaptureText) CapturedText += TextBuffer.substr(static_cast<size_t>(p), static_cast<size_t>(CharByteCount(p)));
}

void TIMTextControl::ReplayGlyphs(TIMTextLayout& L) {
  TIMCanvas& canvas = *L.Canvas;
  const long double zoom = L.Zoom;
  auto scaled = [&](int64_t v, int32_t origin) { return TruncClamp32(static_cast<long double>(v - origin) * zoom); };
  for (size_t g = 0; g < L.Glyphs.size(); ++g) {
    const TIMTextGlyph& glyph = L.Glyphs[g];
    ApplyCharFormat(glyph.Index, canvas);
    TFont& font = canvas.GetFont();
    font.SetHeight(TruncClamp32(static_cast<long double>(font.Height()) * zoom));
    const int32_t gx = scaled(glyph.X, L.X);
    const int32_t y = ClampTo32(int64_t{L.Y} + scaled(glyph.Y, L.Y));
    TInvertedColors inverted(canvas, SelStart <= glyph.Index && glyph.Index < SelEnd);
    // The background runs on to the next glyph of the same line.
    if (g + 1 < L.Glyphs.size() && L.Glyphs[g + 1].Y == glyph.Y)
      FillWithSpaces(canvas, int64_t{L.X} + gx, int64_t{L.X} + scaled(L.Glyphs[g + 1].X, L.X), y, false);
    const std::string text = glyph.Char == ' ' ? std::string(" ") : GlyphText(*this, glyph.Index);
    canvas.TextOut(ClampTo32(int64_t{L.X} + gx), y, text);
  }
}

// ---- Render ---------------------------------------------------------------------------------

void TIMTextControl::Render(TIMCanvas& Canvas, int32_t X, int32_t Y, int32_t Width, int32_t Height) {
  if (Width <= 1 || Height <= 1) return;
  TIMTextLayout L;
  L.Canvas = &Canvas;
  L.X = X;
  L.Y = Y;
  L.Zoom = EffectiveZoom();
  CapturedText.clear();

  // The frame.
  Canvas.Pen().SetWidth(1);
  Canvas.GetFont().Color = DefaultFont.Color;
  Canvas.Pen().SetColor(DefaultFont.Color);
  Canvas.Pen().SetStyle(BorderPen.Style);
  if (!KeepCanvasColors) Canvas.Pen().SetColor(BorderPen.Color);
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Brush().SetColor(BackgroundBrush.Color);
  Canvas.Brush().SetStyle(BackgroundBrush.Style);
  Canvas.Rectangle(X, Y, ClampTo32(int64_t{X} + RoundClamp32(static_cast<long double>(Width) * L.Zoom)),
                   ClampTo32(int64_t{Y} + RoundClamp32(static_cast<long double>(Height) * L.Zoom)));
  Canvas.Pen().SetStyle(psSolid);

  // The usable box inside the margins, one pixel inside the frame.
  const long double w = Width, h = Height;
  L.W = int64_t{TruncClamp32(w - w * MarginRight / 100 - w * MarginLeft / 100)} - 2;
  L.H = int64_t{TruncClamp32(h - h * MarginBottom / 100 - h * MarginTop / 100)} - 2;
  L.OX = int64_t{TruncClamp32(w * MarginLeft / 100)} + 1;
  L.OY = int64_t{TruncClamp32(h * MarginTop / 100)} + 1;

  TBaselineAlign align(Canvas.GetHandle());
  L.Length = std::clamp(TextLength, 0, static_cast<int32_t>(std::min<size_t>(TextBuffer.size(), INT32_MAX)));
  if (L.Length > 0) {
    GrowCaches();
    // The line loop: a measuring pass finds where the line ends and how high
    // it is, a drawing pass over the same characters draws them.
    const int64_t left = L.OX;
    auto setCaret = [this](int32_t x, int32_t y, int32_t height) {
      CaretX = x;
      CaretY = y;
      CaretHeight = height;
    };
    for (;;) {
      const int32_t p = L.P;
      // Continuation bytes stand where their character does.
      const bool inside = p > 0 && p < L.Length && InsideSequence(*this, p);
      CharX[static_cast<size_t>(p)] = inside ? CharX[static_cast<size_t>(p) - 1] : ClampTo32(left + L.PenX);
      CharY[static_cast<size_t>(p)] = ClampTo32(L.OY + L.LineTop);
      if (p >= L.Length) {
        if (!L.Measuring) break;
        EndLine(L);
        L.BreakAt = kNone;
        continue;
      }
      if (ByteAt(p) == 10) {
        MeasureChar(L);
        ++L.P;
        // The caret after a line feed stands at the start of the next line.
        if (CaretPos == 0 && p == 0) {
          setCaret(ClampTo32(left), ClampTo32(L.OY), L.LineHeight);
        } else if (p < CaretPos) {
          setCaret(ClampTo32(left), ClampTo32(L.OY + L.LineTop + L.LineHeight + LineSpacing), L.LineHeight);
        }
        if (!L.Measuring && L.P >= L.Length) break;
        EndLine(L);
        continue;
      }
      if (inside) {
        // Measured, drawn and captured with its lead byte, and no caret stop.
        ++L.P;
        continue;
      }
      if (!L.Measuring && p == L.BreakAt) {
        EndLine(L);
        continue;
      }
      MeasureChar(L);
      if (L.Measuring) {
        if (L.PenX + L.Width + 2 >= L.W) {
          WrapLine(L);
          if (L.BreakAt == L.P) break;  // not even one character fits
          continue;
        }
      } else {
        DrawChar(L);
        if (L.Stopped) return;
        if (CaretPos == p)
          setCaret(ClampTo32(left + L.PenX), ClampTo32(L.OY + L.LineTop), L.LineHeight);
        else if (CaretPos > p)
          setCaret(ClampTo32(left + L.PenX + L.Width), ClampTo32(L.OY + L.LineTop), L.LineHeight);
      }
      L.Advance += L.Width;
      L.PrevEnd = L.PenX + L.Width;
      L.PenX = TruncClamp32(static_cast<long double>(L.Advance) * L.Stretch);
      ++L.P;
    }
  } else {
    CaretX = ClampTo32(L.OX);
    CaretY = ClampTo32(L.OY);
    CaretHeight = ClampTo32(std::abs(int64_t{Canvas.GetFont().Height()}));
  }

  if (L.Zoomed()) {
    ReplayGlyphs(L);
    // Positions and the caret in drawing units, so that mouse hits work.
    auto scale = [&](int32_t& v) { v = TruncClamp32(static_cast<long double>(v) * L.Zoom); };
    for (int32_t i = 0; i <= L.Length && static_cast<size_t>(i) < CharX.size(); ++i) {
      if (CharX[static_cast<size_t>(i)] != -1) scale(CharX[static_cast<size_t>(i)]);
      if (CharY[static_cast<size_t>(i)] != -1) scale(CharY[static_cast<size_t>(i)]);
    }
    scale(CaretX);
    scale(CaretY);
    scale(CaretHeight);
  }
  if (AutoHeight && int64_t{CaretY} + CaretHeight > TruncClamp32(static_cast<long double>(L.H) * L.Zoom) &&
      Visible() && Parent() != nullptr) {
    SetHeight(ClampTo32(int64_t{CaretY} + CaretHeight + L.LineDescent));
  }
  if (CaretPos >= 0 && static_cast<size_t>(CaretPos) < CharX.size()) {
    CharX[static_cast<size_t>(CaretPos)] = CaretX;
    CharY[static_cast<size_t>(CaretPos)] = CaretY;
  }
}

// ---- Painting -------------------------------------------------------------------------------

void TIMTextControl::PaintBackground() {
  TCanvas& canvas = BackBuffer.Canvas();
  const TRect all = Rect(0, 0, BackBuffer.Width(), BackBuffer.Height());
  // Under a see-through background the picture behind the control shows:
  // the part of the bitmap at the control's own place.
  if (BackgroundBrush.Style != bsSolid && BackgroundBitmap != nullptr) {
    canvas.CopyMode = cmSrcCopy;
    canvas.CopyFromBitmap(all, *BackgroundBitmap,
                          Rect(Left(), Top(), ClampTo32(int64_t{Left()} + BackBuffer.Width()),
                               ClampTo32(int64_t{Top()} + BackBuffer.Height())));
  }
  if (BackgroundBrush.Style != bsClear) {
    canvas.Brush = BackgroundBrush;
    canvas.FillRect(all);
  }
}

void TIMTextControl::PaintTextHint() {
  TCanvas& canvas = BackBuffer.Canvas();
  canvas.Font.Assign(DefaultFont);
  canvas.Font.Color = clGrayText;
  canvas.Brush.Style = bsClear;
  canvas.SetBkMode(TRANSPARENT);
  // Just right of the caret, which stands where typing begins.
  canvas.TextOut(ClampTo32(int64_t{CaretX} + 2), CaretY, TextHint);
}

void TIMTextControl::Paint() {
  if (!Visible() || Parent() == nullptr) return;
  DestroyCaret();
  if (BackBuffer.PixelFormat() != pf24bit) BackBuffer.SetPixelFormat(pf24bit);
  if (BackBuffer.Width() != ClientWidth() || BackBuffer.Height() != ClientHeight())
    BackBuffer.SetSize(ClientWidth(), ClientHeight());
  PaintBackground();
  {
    TIMCanvas canvas(BackBuffer.Canvas(), false, true);
    const long double zoom = EffectiveZoom();
    Render(canvas, 0, 0, TruncClamp32(ClientWidth() / zoom), TruncClamp32(ClientHeight() / zoom));
  }
  if (TextLength == 0 && !TextHint.empty()) PaintTextHint();
  Canvas().CopyMode = cmSrcCopy;
  Canvas().Draw(0, 0, BackBuffer);
  CreateCaret(Handle(), 0, 0, CaretHeight);
  SetCaretPos(CaretX, CaretY);
  ShowCaret(Handle());
}
