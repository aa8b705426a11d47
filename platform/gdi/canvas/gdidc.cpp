#include "platform/gdi/canvas/gdidc.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/gdiregions.h"

namespace {
struct TPenObject {
  TPen Pen;
};
struct TBrushObject {
  TBrush Brush;
};
struct TFontObject {
  TLogFont LogFont;
};
struct TDCObject {
  TCanvas* Canvas = nullptr;
  HPEN Pen = 0;
  HBRUSH Brush = 0;
  HFONT Font = 0;
};

THandleTable<TPenObject>& Pens() {
  static THandleTable<TPenObject> table(THandleKind::Pen);
  return table;
}
THandleTable<TBrushObject>& Brushes() {
  static THandleTable<TBrushObject> table(THandleKind::Brush);
  return table;
}
THandleTable<TFontObject>& Fonts() {
  static THandleTable<TFontObject> table(THandleKind::Font);
  return table;
}
THandleTable<TDCObject>& DCs() {
  static THandleTable<TDCObject> table(THandleKind::DC);
  return table;
}

HPEN MakePen(const TPen& pen) { return Pens().Add(std::make_shared<TPenObject>(TPenObject{pen})); }
HBRUSH MakeBrush(const TBrush& brush) { return Brushes().Add(std::make_shared<TBrushObject>(TBrushObject{brush})); }
HFONT MakeFont(const TLogFont& lf) { return Fonts().Add(std::make_shared<TFontObject>(TFontObject{lf})); }

TCanvas* Canvas(HDC dc) {
  const std::shared_ptr<TDCObject> d = DCs().Get(dc);
  return d ? d->Canvas : nullptr;
}
}  // namespace

HPEN CreatePen(int style, int32_t width, TColor color) {
  if (style < static_cast<int>(PS_SOLID) || style > static_cast<int>(PS_INSIDEFRAME)) return 0;
  TPen pen;
  pen.Style = static_cast<TPenStyle>(style);
  pen.Width = std::max<int32_t>(width, 1);
  pen.Color = color;
  return MakePen(pen);
}

HPEN ExtCreatePen(uint32_t style, uint32_t width, const TLogBrush& brush, uint32_t styleCount,
                  const uint32_t* styles) {
  if (styleCount > 0 && styles == nullptr) return 0;
  const uint32_t kind = style & PS_STYLE_MASK;
  if (kind > PS_INSIDEFRAME) return 0;
  TPen pen;
  pen.Style = brush.lbStyle == BS_NULL ? psClear : static_cast<TPenStyle>(kind);
  pen.Width = static_cast<int32_t>(std::clamp<uint32_t>(width, 1, 4096));
  pen.Color = brush.lbColor;
  return MakePen(pen);
}

HBRUSH CreateSolidBrush(TColor color) {
  TLogBrush b;
  b.lbColor = color;
  return CreateBrushIndirect(b);
}

HBRUSH CreateHatchBrush(int hatch, TColor color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
  return CreateBrushIndirect(TLogBrush{BS_HATCHED, color, static_cast<uintptr_t>(hatch)});
}

HBRUSH CreateBrushIndirect(const TLogBrush& b) {
  TBrush brush;
  brush.Color = b.lbColor;
  switch (b.lbStyle) {
    case BS_SOLID: brush.Style = bsSolid; break;
    case BS_NULL: brush.Style = bsClear; break;
    case BS_HATCHED:
      if (b.lbHatch > HS_DIAGCROSS) return 0;
      brush.Style = static_cast<TBrushStyle>(bsHorizontal + b.lbHatch);
      break;
    default: return 0;
  }
  return MakeBrush(brush);
}

HFONT CreateFontIndirect(const TLogFont& logFont) { return MakeFont(logFont); }

int GetObject(HGDIOBJ object, int size, void* out) {
  const std::shared_ptr<TFontObject> f = Fonts().Get(object);
  if (!f) return 0;
  if (out == nullptr) return static_cast<int>(sizeof(TLogFont));
  if (size < static_cast<int>(sizeof(TLogFont))) return 0;
  std::memcpy(out, &f->LogFont, sizeof(TLogFont));
  return static_cast<int>(sizeof(TLogFont));
}

TCanvas* CanvasOfHandle(HDC dc) { return Canvas(dc); }

HDC CanvasHandle(TCanvas& canvas) {
  auto d = std::make_shared<TDCObject>();
  d->Canvas = &canvas;
  return DCs().Add(std::move(d));
}

void ReleaseCanvasHandle(HDC dc) {
  if (dc != 0) DCs().Remove(dc);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  const std::shared_ptr<TDCObject> d = DCs().Get(dc);
  if (!d) return 0;
  TCanvas& c = *d->Canvas;
  switch (HandleKind(object)) {
    case THandleKind::Pen: {
      const std::shared_ptr<TPenObject> p = Pens().Get(object);
      if (!p) return 0;
      const HPEN before = Pens().Get(d->Pen) ? d->Pen : MakePen(c.Pen);
      const TPenMode mode = c.Pen.Mode;  // the raster operation belongs to the context
      c.Pen = p->Pen;
      c.Pen.Mode = mode;
      d->Pen = object;
      return before;
    }
    case THandleKind::Brush: {
      const std::shared_ptr<TBrushObject> b = Brushes().Get(object);
      if (!b) return 0;
      const HBRUSH before = Brushes().Get(d->Brush) ? d->Brush : MakeBrush(c.Brush);
      c.Brush = b->Brush;
      d->Brush = object;
      return before;
    }
    case THandleKind::Font: {
      const std::shared_ptr<TFontObject> f = Fonts().Get(object);
      if (!f) return 0;
      const HFONT before = Fonts().Get(d->Font) ? d->Font : MakeFont(LogFontOf(c.Font));
      AssignLogFont(c.Font, f->LogFont);
      d->Font = object;
      return before;
    }
    case THandleKind::Region: {
      const int kind = SelectClipRgn(dc, object);
      return kind == RGN_ERROR ? 0 : static_cast<HGDIOBJ>(kind);
    }
    default: return 0;
  }
}

int SelectClipRgn(HDC dc, HRGN region) {
  TCanvas* c = Canvas(dc);
  if (!c) return RGN_ERROR;
  if (region == 0) {
    c->SetClipRegion(nullptr);
    return SIMPLEREGION;
  }
  const std::shared_ptr<TPixelRegion> r = RegionOfHandle(region);
  if (!r) return RGN_ERROR;
  c->SetClipRegion(r.get());
  return r->Kind();
}

int IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TCanvas* c = Canvas(dc);
  return c ? c->IntersectClipRect(Rect(left, top, right, bottom)) : RGN_ERROR;
}

int ExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TCanvas* c = Canvas(dc);
  return c ? c->ExcludeClipRect(Rect(left, top, right, bottom)) : RGN_ERROR;
}

int GetClipBox(HDC dc, TRect* box) {
  TCanvas* c = Canvas(dc);
  if (!c || box == nullptr) return RGN_ERROR;
  *box = c->ClipRect();
  if (box->Right <= box->Left || box->Bottom <= box->Top) return NULLREGION;
  const TPixelRegion* clip = c->ClipRegion();
  return clip && clip->Kind() == COMPLEXREGION ? COMPLEXREGION : SIMPLEREGION;
}

uint32_t SetTextAlign(HDC dc, uint32_t align) {
  TCanvas* c = Canvas(dc);
  if (!c) return GDI_ERROR;
  const uint32_t before = c->TextAlign;
  c->TextAlign = align;
  return before;
}

uint32_t GetTextAlign(HDC dc) {
  TCanvas* c = Canvas(dc);
  return c ? c->TextAlign : GDI_ERROR;
}

int SetStretchBltMode(HDC dc, int mode) {
  TCanvas* c = Canvas(dc);
  if (!c || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  const int before = c->StretchBltMode;
  c->StretchBltMode = mode;
  return before;
}

int SetBkMode(HDC dc, int mode) {
  TCanvas* c = Canvas(dc);
  if (!c || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int before = c->BkMode();
  c->SetBkMode(mode);
  return before;
}

TColor SetBkColor(HDC dc, TColor color) {
  TCanvas* c = Canvas(dc);
  if (!c) return CLR_INVALID;
  const TColor before = c->BkColor();
  c->SetBkColor(color);
  return before;
}

int GetBkMode(HDC dc) {
  TCanvas* c = Canvas(dc);
  return c ? c->BkMode() : 0;
}

TColor GetBkColor(HDC dc) {
  TCanvas* c = Canvas(dc);
  return c ? c->BkColor() : CLR_INVALID;
}

bool FillRect(HDC dc, const TRect& rect, HBRUSH brush) {
  TCanvas* c = Canvas(dc);
  const std::shared_ptr<TBrushObject> b = Brushes().Get(brush);
  if (!c || !b) return false;
  const TBrush saved = c->Brush;
  c->Brush = b->Brush;
  c->FillRect(rect);
  c->Brush = saved;
  return true;
}

bool DeleteGdiObjectHandle(HGDIOBJ object) {
  switch (HandleKind(object)) {
    case THandleKind::Pen: return Pens().Remove(object);
    case THandleKind::Brush: return Brushes().Remove(object);
    case THandleKind::Font: return Fonts().Remove(object);
    default: return false;
  }
}

bool ExtTextOut(HDC dc, int32_t x, int32_t y, uint32_t options, const TRect* rect, const std::string& text,
                const int32_t* dx, size_t dxCount) {
  TCanvas* c = Canvas(dc);
  if (!c) return false;
  c->ExtTextOut(x, y, options, rect, text, dx, dxCount);
  return true;
}

uint32_t GetGlyphOutline(HDC dc, char32_t code, uint32_t format, TGlyphMetrics* metrics) {
  TCanvas* c = Canvas(dc);
  if (!c || metrics == nullptr) return GDI_ERROR;
  TGlyphImage g;
  if (!FontEngine().GetGlyph(c->Font.Spec(), code, g)) return GDI_ERROR;
  // An empty glyph reports a one-pixel box, as the system's call does.
  metrics->gmBlackBoxX = static_cast<uint32_t>(std::max(1, g.Width));
  metrics->gmBlackBoxY = static_cast<uint32_t>(std::max(1, g.Height));
  metrics->gmptGlyphOrigin = TPoint{g.Left, g.Top};
  metrics->gmCellIncX = static_cast<int16_t>(std::clamp(g.Advance, -32768, 32767));
  metrics->gmCellIncY = 0;
  return 0;
}
