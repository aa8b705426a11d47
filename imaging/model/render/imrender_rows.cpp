// The row renderers of TIMBitmap::RenderScaledTo: one plain and one
// alpha-mixing renderer per source pixel format. All of them share two row
// loops; they differ in how one source pixel becomes a 24-bit value.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/model/render/imblend.h"
#include "imaging/model/colour/imcolorspace.h"
#include "imaging/model/render/imrender.h"
#include "platform/sysutils.h"

namespace {

// Destination rows through the row table, or one at a time from a
// temporary-file destination.
class TDestRows {
 public:
  explicit TDestRows(const TIMRenderRowsParams& p) : dest_(*p.Dest), table_(p.RowTable) {}
  uint8_t* Row(int32_t y) { return table_ ? (*table_)[static_cast<size_t>(y)] : dest_.RowPointer(y); }
  // Columns first .. last of row `from` into row `to`. Only the drawn span
  // is copied: the rest of the row may belong to other drawings.
  void CopySpan(int32_t from, int32_t to, int32_t first, int32_t last) {
    const size_t offset = 3 * static_cast<size_t>(first);
    const size_t bytes = 3 * static_cast<size_t>(last - first + 1);
    if (table_) {
      std::memcpy((*table_)[static_cast<size_t>(to)] + offset, (*table_)[static_cast<size_t>(from)] + offset, bytes);
      return;
    }
    const uint8_t* source = dest_.LockRow(from);
    std::memcpy(dest_.RowPointer(to) + offset, source + offset, bytes);
    dest_.UnlockRow(from);
  }

 private:
  TIMBitmap& dest_;
  const std::vector<uint8_t*>* table_;
};

bool HasMaps(const TIMRenderRowsParams& p) { return p.RowMap && p.ColumnMap; }

// A pixel function takes the source row, the source column and the
// destination pixel (blue, green, red), which holds the destination's value
// on entry and receives the source's value.

// Every destination pixel from its mapped source pixel. With `reuse` a row
// whose source row equals the previous one's is copied from that row.
template <class Pixel>
void RenderPlainRows(TIMBitmap& source, const TIMRenderRowsParams& p, bool reuse, Pixel pixel) {
  if (!HasMaps(p)) return;
  TDestRows rows(p);
  int32_t previous = -1;
  for (int32_t y = p.FirstRow; y <= p.LastRow; ++y) {
    const int32_t s = p.RowMap[y - p.DstY];
    if (reuse && y > p.FirstRow && s == previous) {
      rows.CopySpan(y - 1, y, p.FirstColumn, p.LastColumn);
      continue;
    }
    previous = s;
    const uint8_t* src = source.RowPointer(s);
    uint8_t* d = rows.Row(y);
    if (!src || !d) continue;
    for (int32_t x = p.FirstColumn; x <= p.LastColumn; ++x) pixel(src, p.ColumnMap[x - p.DstX], d + 3 * x);
  }
}

// Every destination channel d moves toward the source value v by a =
// min(Transparency, alpha). Rows are never reused: the result depends on
// each destination row.
template <class Pixel>
void RenderAlphaRows(TIMBitmap& source, const TIMRenderRowsParams& p, Pixel pixel) {
  if (!HasMaps(p)) return;
  TIMBitmap* alpha = p.UseAlpha ? source.GetAlphaBitmap() : nullptr;
  const int32_t t = std::clamp(p.Transparency, 0, 255);
  TDestRows rows(p);
  for (int32_t y = p.FirstRow; y <= p.LastRow; ++y) {
    const int32_t s = p.RowMap[y - p.DstY];
    const uint8_t* src = source.RowPointer(s);
    const uint8_t* alphaRow = alpha ? alpha->RowPointer(s) : nullptr;
    uint8_t* d = rows.Row(y);
    if (!src || !d || (alpha && !alphaRow)) continue;
    for (int32_t x = p.FirstColumn; x <= p.LastColumn; ++x) {
      const int32_t sx = p.ColumnMap[x - p.DstX];
      const int32_t a = alphaRow ? std::min<int32_t>(t, alphaRow[sx]) : t;
      uint8_t* q = d + 3 * x;
      uint8_t v[3] = {q[0], q[1], q[2]};
      pixel(src, sx, v);
      q[0] = MixAlpha(q[0], v[0], a);
      q[1] = MixAlpha(q[1], v[1], a);
      q[2] = MixAlpha(q[2], v[2], a);
    }
  }
}

inline void PutGray(uint8_t* px, uint8_t g) { px[0] = px[1] = px[2] = g; }

inline uint16_t LoadWord(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// trunc(x) as a byte: below 0 (and NaN) gives 0, 255 and above 255. A
// float image may hold any value; the conversion must not be undefined.
inline uint8_t ByteFromReal(double x) {
  if (!(x > 0)) return 0;
  if (x >= 255) return 255;
  return static_cast<uint8_t>(x);
}

// The display range: gray values low .. high stretched to 0..255. Equal
// limits (or limits that are not finite numbers) switch it off.
struct TDisplayRange {
  bool On = false;
  double Low = 0, High = 0;
  int32_t TruncLow = 0, TruncHigh = 0;

  explicit TDisplayRange(const TIMBitmap& b) {
    Low = b.DisplayRangeLow;
    High = b.DisplayRangeHigh;
    On = Low != High && std::isfinite(Low) && std::isfinite(High);
    TruncLow = TruncClamp32(Low);
    TruncHigh = TruncClamp32(High);
  }
  // Integer samples: v limited to trunc(low) .. trunc(high), then
  // trunc((v - trunc(low)) / (high - low) x 255).
  uint8_t Integer(int32_t v) const {
    v = ClampInt(v, TruncLow, TruncHigh);
    return ByteFromReal((static_cast<double>(v) - TruncLow) / (High - Low) * 255);
  }
  // Float samples: v limited to low .. high themselves.
  uint8_t Real(double v) const {
    if (!(v > Low)) v = Low;
    else if (!(v < High)) v = High;
    return ByteFromReal((v - Low) / (High - Low) * 255);
  }
};

// The colour adjustment of 8-bit channels as three tables, and the blend.
struct TAdjust8 {
  std::array<uint8_t, 256> Blue{}, Green{}, Red{};
  TIMBlendOperation Op = boCopy;

  // The per-channel modes as a table of every (source, destination) pair,
  // entry s x 256 + d; the same values as BlendChannel, looked up.
  std::vector<uint8_t> Channel;

  TAdjust8(const TIMBitmap& b, uint8_t op) : Op(static_cast<TIMBlendOperation>(op)) {
    const int64_t k = RenderContrastFixed(b.Contrast);
    for (int32_t v = 0; v < 256; ++v) {
      Blue[static_cast<size_t>(v)] = RenderAdjustChannel8(v, b.ChannelOffsetBlue, k);
      Green[static_cast<size_t>(v)] = RenderAdjustChannel8(v, b.ChannelOffsetGreen, k);
      Red[static_cast<size_t>(v)] = RenderAdjustChannel8(v, b.ChannelOffsetRed, k);
    }
    if (Op != boCopy && Op <= boStamp) {
      Channel.resize(65536);
      for (int32_t s = 0; s < 256; ++s)
        for (int32_t d = 0; d < 256; ++d)
          Channel[static_cast<size_t>(s * 256 + d)] = static_cast<uint8_t>(BlendChannel(Op, s, d));
    }
  }
  // q: source bytes blue, green, red.
  void Apply(const uint8_t* q, uint8_t* px) const {
    const uint8_t v[3] = {Blue[q[0]], Green[q[1]], Red[q[2]]};
    if (Op == boCopy) {
      px[0] = v[0];
      px[1] = v[1];
      px[2] = v[2];
    } else if (!Channel.empty()) {
      px[0] = Channel[static_cast<size_t>(v[0]) * 256 + px[0]];
      px[1] = Channel[static_cast<size_t>(v[1]) * 256 + px[1]];
      px[2] = Channel[static_cast<size_t>(v[2]) * 256 + px[2]];
    } else {
      ApplyBlendOperation(v, px, Op);
    }
  }
};

bool Adjusting(const TIMBitmap& b, uint8_t blendOp) { return b.AdjustColors || b.Contrast != 0 || blendOp != 0; }

// Rows may be reused only while the result does not depend on the
// destination, that is without a blend operation.
bool MayReuse(const TIMRenderRowsParams& p) { return p.ReuseRows && p.BlendOp == boCopy; }

inline void CopyPixel3(const uint8_t* q, uint8_t* px) {
  px[0] = q[0];
  px[1] = q[1];
  px[2] = q[2];
}

// imRGB48 words red, green, blue (machine order) into blue, green, red.
struct TAdjust48 {
  double Factor;
  int32_t Red, Green, Blue;
  TIMBlendOperation Op;
  TAdjust48(const TIMBitmap& b, uint8_t op)
      : Factor(RenderContrastFactor(b.Contrast)),
        Red(b.ChannelOffsetRed),
        Green(b.ChannelOffsetGreen),
        Blue(b.ChannelOffsetBlue),
        Op(static_cast<TIMBlendOperation>(op)) {}
  void Apply(const uint8_t* q, uint8_t* px) const {
    const uint8_t v[3] = {RenderAdjustChannel16(LoadWord(q + 4), Blue, Factor),
                          RenderAdjustChannel16(LoadWord(q + 2), Green, Factor),
                          RenderAdjustChannel16(LoadWord(q), Red, Factor)};
    if (Op == boCopy) CopyPixel3(v, px);
    else ApplyBlendOperation(v, px, Op);
  }
};

inline void Plain48(const uint8_t* q, uint8_t* px) {
  px[0] = static_cast<uint8_t>(LoadWord(q + 4) >> 8);
  px[1] = static_cast<uint8_t>(LoadWord(q + 2) >> 8);
  px[2] = static_cast<uint8_t>(LoadWord(q) >> 8);
}

std::array<uint8_t, 256> Gray8Table(const TIMBitmap& b) {
  std::array<uint8_t, 256> table{};
  const TDisplayRange range(b);
  for (int32_t v = 0; v < 256; ++v)
    table[static_cast<size_t>(v)] = range.On ? range.Integer(v) : static_cast<uint8_t>(v);
  return table;
}

}  // namespace

// ---- im24RGB and im32RGBX (whose fourth byte is ignored) ---------------------------------------

namespace {

// Pixels of kBytes bytes whose first three are blue, green and red, through
// the row maps.
template <int kBytes>
void RenderRgbRows(TIMBitmap& b, const TIMRenderRowsParams& p) {
  if (Adjusting(b, p.BlendOp)) {
    const TAdjust8 adjust(b, p.BlendOp);
    RenderPlainRows(b, p, MayReuse(p),
                    [&](const uint8_t* src, int32_t sx, uint8_t* px) { adjust.Apply(src + kBytes * sx, px); });
    return;
  }
  RenderPlainRows(b, p, p.ReuseRows,
                  [](const uint8_t* src, int32_t sx, uint8_t* px) { CopyPixel3(src + kBytes * sx, px); });
}

template <int kBytes>
void RenderRgbAlphaRows(TIMBitmap& b, const TIMRenderRowsParams& p) {
  if (Adjusting(b, p.BlendOp)) {
    const TAdjust8 adjust(b, p.BlendOp);
    RenderAlphaRows(b, p, [&](const uint8_t* src, int32_t sx, uint8_t* px) { adjust.Apply(src + kBytes * sx, px); });
    return;
  }
  RenderAlphaRows(b, p, [](const uint8_t* src, int32_t sx, uint8_t* px) { CopyPixel3(src + kBytes * sx, px); });
}

}  // namespace

void TIMBitmap::RenderRowsRGB24(const TIMRenderRowsParams& p) {
  if (!HasMaps(p) && !Adjusting(*this, p.BlendOp)) {
    // Unscaled: whole spans of source rows.
    TDestRows rows(p);
    const size_t bytes = 3 * static_cast<size_t>(p.LastColumn - p.FirstColumn + 1);
    const size_t srcOffset = 3 * static_cast<size_t>(p.FirstColumn + p.SrcX - p.DstX);
    for (int32_t y = p.FirstRow; y <= p.LastRow; ++y) {
      const uint8_t* src = RowPointer(y + p.SrcY - p.DstY);
      uint8_t* d = rows.Row(y);
      if (src && d) std::memcpy(d + 3 * static_cast<size_t>(p.FirstColumn), src + srcOffset, bytes);
    }
    return;
  }
  RenderRgbRows<3>(*this, p);
}

void TIMBitmap::RenderRowsRGB24Alpha(const TIMRenderRowsParams& p) { RenderRgbAlphaRows<3>(*this, p); }

// Unscaled im32RGBX images take the mapped path too; without adjustments it
// gives the source bytes.
void TIMBitmap::RenderRowsRGB32(const TIMRenderRowsParams& p) { RenderRgbRows<4>(*this, p); }

void TIMBitmap::RenderRowsRGB32Alpha(const TIMRenderRowsParams& p) { RenderRgbAlphaRows<4>(*this, p); }

// ---- im1g: a set bit is white; no adjustments, no blend ----------------------------------------

void TIMBitmap::RenderRowsMono(const TIMRenderRowsParams& p) {
  RenderPlainRows(*this, p, p.ReuseRows,
                  [](const uint8_t* src, int32_t sx, uint8_t* px) { PutGray(px, TestBit(src, sx) ? 255 : 0); });
}

void TIMBitmap::RenderRowsMonoAlpha(const TIMRenderRowsParams& p) {
  RenderAlphaRows(*this, p,
                  [](const uint8_t* src, int32_t sx, uint8_t* px) { PutGray(px, TestBit(src, sx) ? 255 : 0); });
}

// ---- im8g: display range; no row reuse ---------------------------------------------------------

void TIMBitmap::RenderRowsGray8(const TIMRenderRowsParams& p) {
  const auto table = Gray8Table(*this);
  RenderPlainRows(*this, p, false, [&](const uint8_t* src, int32_t sx, uint8_t* px) { PutGray(px, table[src[sx]]); });
}

void TIMBitmap::RenderRowsGray8Alpha(const TIMRenderRowsParams& p) {
  const auto table = Gray8Table(*this);
  RenderAlphaRows(*this, p, [&](const uint8_t* src, int32_t sx, uint8_t* px) { PutGray(px, table[src[sx]]); });
}

// ---- im8p: nothing is drawn without a palette --------------------------------------------------

void TIMBitmap::RenderRowsPalette(const TIMRenderRowsParams& p) {
  const TIMRGB* palette = Palette();
  if (!palette || GetPaletteCount() < 256) return;
  RenderPlainRows(*this, p, p.ReuseRows, [palette](const uint8_t* src, int32_t sx, uint8_t* px) {
    const TIMRGB& c = palette[src[sx]];
    px[0] = c.Blue;
    px[1] = c.Green;
    px[2] = c.Red;
  });
}

void TIMBitmap::RenderRowsPaletteAlpha(const TIMRenderRowsParams& p) {
  const TIMRGB* palette = Palette();
  if (!palette || GetPaletteCount() < 256) return;
  RenderAlphaRows(*this, p, [palette](const uint8_t* src, int32_t sx, uint8_t* px) {
    const TIMRGB& c = palette[src[sx]];
    px[0] = c.Blue;
    px[1] = c.Green;
    px[2] = c.Red;
  });
}

// ---- im16gray: display range, else the high byte -----------------------------------------------

void TIMBitmap::RenderRowsGray16(const TIMRenderRowsParams& p) {
  const TDisplayRange range(*this);
  RenderPlainRows(*this, p, p.ReuseRows, [&](const uint8_t* src, int32_t sx, uint8_t* px) {
    const uint16_t w = LoadWord(src + 2 * sx);
    PutGray(px, range.On ? range.Integer(w) : static_cast<uint8_t>(w >> 8));
  });
}

void TIMBitmap::RenderRowsGray16Alpha(const TIMRenderRowsParams& p) {
  const TDisplayRange range(*this);
  RenderAlphaRows(*this, p, [&](const uint8_t* src, int32_t sx, uint8_t* px) {
    const uint16_t w = LoadWord(src + 2 * sx);
    PutGray(px, range.On ? range.Integer(w) : static_cast<uint8_t>(w >> 8));
  });
}

// ---- im32f: display range on the value, else trunc(v x 255) held to 0..255 ---------------------

void TIMBitmap::RenderRowsFloat(const TIMRenderRowsParams& p) {
  const TDisplayRange range(*this);
  RenderPlainRows(*this, p, p.ReuseRows, [&](const uint8_t* src, int32_t sx, uint8_t* px) {
    float v;
    std::memcpy(&v, src + 4 * sx, 4);
    PutGray(px, range.On ? range.Real(v) : ByteFromReal(static_cast<double>(v) * 255));
  });
}

void TIMBitmap::RenderRowsFloatAlpha(const TIMRenderRowsParams& p) {
  const TDisplayRange range(*this);
  RenderAlphaRows(*this, p, [&](const uint8_t* src, int32_t sx, uint8_t* px) {
    float v;
    std::memcpy(&v, src + 4 * sx, 4);
    PutGray(px, range.On ? range.Real(v) : ByteFromReal(static_cast<double>(v) * 255));
  });
}

// ---- imCMYK and imCIELab: the library's colour conversions -------------------------------------

namespace {
inline void CmykPixel(const uint8_t* src, int32_t sx, uint8_t* px) {
  const uint8_t* q = src + 4 * sx;
  const TIMRGB c = CmykToRgb(TIMCMYK{q[0], q[1], q[2], q[3]});
  px[0] = c.Blue;
  px[1] = c.Green;
  px[2] = c.Red;
}
inline void LabPixel(const uint8_t* src, int32_t sx, uint8_t* px) {
  const uint8_t* q = src + 3 * sx;
  const TIMRGB c = CIELabToRGB(TIMCIELab{q[0], static_cast<int8_t>(q[1]), static_cast<int8_t>(q[2])});
  px[0] = c.Blue;
  px[1] = c.Green;
  px[2] = c.Red;
}
}  // namespace

void TIMBitmap::RenderRowsCMYK(const TIMRenderRowsParams& p) { RenderPlainRows(*this, p, p.ReuseRows, CmykPixel); }
void TIMBitmap::RenderRowsCMYKAlpha(const TIMRenderRowsParams& p) { RenderAlphaRows(*this, p, CmykPixel); }
void TIMBitmap::RenderRowsCIELab(const TIMRenderRowsParams& p) { RenderPlainRows(*this, p, p.ReuseRows, LabPixel); }
void TIMBitmap::RenderRowsCIELabAlpha(const TIMRenderRowsParams& p) { RenderAlphaRows(*this, p, LabPixel); }

// ---- imRGB48: high bytes, or the adjustment in 16-bit units; no row reuse ----------------------

void TIMBitmap::RenderRowsRGB48(const TIMRenderRowsParams& p) {
  if (Adjusting(*this, p.BlendOp)) {
    const TAdjust48 adjust(*this, p.BlendOp);
    RenderPlainRows(*this, p, false,
                    [&](const uint8_t* src, int32_t sx, uint8_t* px) { adjust.Apply(src + 6 * sx, px); });
    return;
  }
  RenderPlainRows(*this, p, false, [](const uint8_t* src, int32_t sx, uint8_t* px) { Plain48(src + 6 * sx, px); });
}

void TIMBitmap::RenderRowsRGB48Alpha(const TIMRenderRowsParams& p) {
  if (Adjusting(*this, p.BlendOp)) {
    const TAdjust48 adjust(*this, p.BlendOp);
    RenderAlphaRows(*this, p, [&](const uint8_t* src, int32_t sx, uint8_t* px) { adjust.Apply(src + 6 * sx, px); });
    return;
  }
  RenderAlphaRows(*this, p, [](const uint8_t* src, int32_t sx, uint8_t* px) { Plain48(src + 6 * sx, px); });
}
