// Windows metafile records: the 18-byte header (after the optional 22-byte
// placeable header), then records of a 32-bit size in 16-bit words, a 16-bit
// function number and the parameters, most of them 16-bit and in reverse
// order (y before x, bottom before top).
#include <algorithm>
#include <cstring>

#include "platform/encoding.h"
#include "platform/gdi/metafile/metaplay.h"

namespace {
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

struct TWmfLayout {
  size_t Header = 0;       // offset of the metafile header
  bool Placeable = false;
  int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  uint16_t Inch = 0;
  size_t Records = 0;      // offset of the first record
  uint16_t Objects = 0;
};

bool Layout(const uint8_t* d, size_t n, TWmfLayout& w) {
  if (n >= 22 && MetaU32(d) == kPlaceableKey) {
    w.Placeable = true;
    w.Left = MetaI16(d + 6), w.Top = MetaI16(d + 8), w.Right = MetaI16(d + 10), w.Bottom = MetaI16(d + 12);
    w.Inch = MetaU16(d + 14);
    w.Header = 22;
  }
  if (n < w.Header + 18) return false;
  const uint8_t* h = d + w.Header;
  const uint16_t type = MetaU16(h), words = MetaU16(h + 2);
  if ((type != 1 && type != 2) || words < 9) return false;
  w.Records = w.Header + size_t{words} * 2;
  w.Objects = MetaU16(h + 10);
  return w.Records <= n;
}

// Calls f(function, params, paramBytes) for every record that fits; stops
// at the end record or at a record that claims more bytes than are left.
template <typename F>
void Records(const uint8_t* d, size_t n, size_t pos, F&& f) {
  while (pos + 6 <= n) {
    const uint64_t bytes = uint64_t{MetaU32(d + pos)} * 2;
    const uint16_t fn = MetaU16(d + pos + 4);
    if (bytes < 6 || bytes > n - pos) return;
    if (fn == 0) return;
    if (!f(fn, d + pos + 6, static_cast<size_t>(bytes - 6))) return;
    pos += static_cast<size_t>(bytes);
  }
}

// Bytes of a packed DIB's info header and colour table; 0 when not valid.
size_t DibInfoSize(const uint8_t* p, size_t n, uint16_t usage) {
  if (n < 12) return 0;
  const uint32_t hs = MetaU32(p);
  uint32_t bpp, colors, compression = 0;
  if (hs == 12) {
    bpp = MetaU16(p + 10);
    colors = bpp <= 8 ? 1u << bpp : 0;
    const uint64_t size = 12 + uint64_t{colors} * (usage == 1 ? 2 : 3);
    return size <= n ? static_cast<size_t>(size) : 0;
  }
  if (hs < 40 || hs > n) return 0;
  bpp = MetaU16(p + 14);
  compression = MetaU32(p + 16);
  colors = MetaU32(p + 32);
  if (colors == 0 && bpp <= 8) colors = 1u << bpp;
  if (bpp > 8 && colors > 256) colors = 0;
  uint64_t size = hs + uint64_t{colors} * (usage == 1 ? 2 : 4);
  if (hs == 40 && (compression == 3 || compression == 6)) size += compression == 3 ? 12 : 16;
  return size <= n ? static_cast<size_t>(size) : 0;
}

std::shared_ptr<TBitmap> PackedDib(const uint8_t* p, size_t n, uint16_t usage) {
  const size_t info = DibInfoSize(p, n, usage);
  if (info == 0 || usage == 1) return nullptr;
  return MetaDib(p, info, p + info, n - info);
}

std::vector<char32_t> AnsiText(const uint8_t* p, size_t count) {
  std::vector<char32_t> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(Cp1252ToCodePoint(p[i]));
  return out;
}

TMetaObject OtherObject() {
  TMetaObject o;
  o.Kind = kObjOther;
  return o;
}

class TWmfPlayer {
 public:
  TWmfPlayer(TMetaPlayer& p, size_t objects) : p_(p), objects_(objects) {}

  bool Record(uint16_t fn, const uint8_t* a, size_t n) {
    auto w = [&](size_t i) { return MetaI16(a + 2 * i); };
    auto has = [&](size_t words) { return n >= 2 * words; };
    auto color = [&](size_t i) { return static_cast<TColor>(MetaColor(MetaU32(a + 2 * i))); };
    TMetaState& s = p_.S;
    switch (fn) {
      case 0x0201: if (has(2)) s.BkColor = color(0); break;
      case 0x0209: if (has(2)) s.TextColor = color(0); break;
      case 0x0102: if (has(1)) s.BkMode = w(0) == 1 ? kTransparent : kOpaque; break;
      case 0x0103: if (has(1)) s.MapMode = w(0); break;
      case 0x0104: if (has(1) && w(0) >= 1 && w(0) <= 16) s.Rop2 = w(0); break;
      case 0x0106: if (has(1)) s.PolyFill = w(0) == 2 ? kWinding : kAlternate; break;
      case 0x012E: if (has(1)) s.TextAlign = static_cast<uint16_t>(w(0)); break;
      case 0x020B: if (has(2)) s.WinOrgY = w(0), s.WinOrgX = w(1); break;
      case 0x020C:
        if (has(2) && w(0) != 0 && w(1) != 0) s.WinExtY = w(0), s.WinExtX = w(1);
        break;
      case 0x020F: if (has(2)) s.WinOrgY += w(0), s.WinOrgX += w(1); break;
      case 0x0410:
        if (has(4) && w(0) != 0 && w(2) != 0) {
          const long double ey = s.WinExtY * w(1) / w(0), ex = s.WinExtX * w(3) / w(2);
          if (ex != 0 && ey != 0) s.WinExtX = ex, s.WinExtY = ey;
        }
        break;
      case 0x001E: p_.Save(); break;
      case 0x0127: if (has(1)) p_.Restore(w(0)); break;
      case 0x012D:
        if (has(1)) {
          const uint16_t i = static_cast<uint16_t>(w(0));
          if (i < table_.size()) p_.Select(table_[i]);
        }
        break;
      case 0x01F0:
        if (has(1)) {
          const uint16_t i = static_cast<uint16_t>(w(0));
          if (i < table_.size()) table_[i] = TMetaObject{};
        }
        break;
      case 0x02FA:  // CreatePenIndirect
        if (has(5)) {
          TMetaObject o;
          o.Kind = kObjPen;
          o.Pen.Style = w(0) & 0x0F;
          o.PenWidth = w(1) < 0 ? 0 : w(1);
          o.Pen.Color = color(3);
          Add(o);
        } else {
          Add(OtherObject());
        }
        break;
      case 0x02FC:  // CreateBrushIndirect
        if (has(4)) {
          TMetaObject o;
          o.Kind = kObjBrush;
          o.Brush.Style = static_cast<uint16_t>(w(0));
          o.Brush.Color = color(1);
          o.Brush.Hatch = w(3);
          if (o.Brush.Style != kBsSolid && o.Brush.Style != kBsNull && o.Brush.Style != kBsHatched)
            o.Brush.Style = kBsSolid;
          Add(o);
        } else {
          Add(OtherObject());
        }
        break;
      case 0x0142: {  // DIBCreatePatternBrush
        TMetaObject o;
        o.Kind = kObjBrush;
        o.Brush.Style = kBsDibPattern;
        if (has(2)) o.Brush.Pattern = PackedDib(a + 4, n - 4, static_cast<uint16_t>(w(1)));
        if (!o.Brush.Pattern) o.Brush.Style = kBsSolid, o.Brush.Color = clBlack;
        Add(o);
        break;
      }
      case 0x02FB: {  // CreateFontIndirect
        TMetaObject o;
        o.Kind = kObjFont;
        if (has(9)) {
          o.Font.Height = w(0);
          o.Font.Weight = w(4);
          o.Font.Italic = a[10] != 0;
          o.Font.Underline = a[11] != 0;
          o.Font.StrikeOut = a[12] != 0;
          std::string face;
          for (size_t i = 18; i < n && i < 18 + 32 && a[i] != 0; ++i) face.push_back(static_cast<char>(a[i]));
          o.Font.Face = Cp1252ToUtf8(face);
        }
        Add(o);
        break;
      }
      case 0x00F7: case 0x01F9: case 0x06FF: Add(OtherObject()); break;
      case 0x0214: if (has(2)) p_.MoveTo(w(1), w(0)); break;
      case 0x0213: if (has(2)) p_.LineTo(w(1), w(0)); break;
      case 0x0325:
      case 0x0324: {
        if (!has(1)) break;
        const size_t count = static_cast<uint16_t>(w(0));
        if (!has(1 + 2 * count)) break;
        std::vector<TMetaPoint> pts;
        for (size_t i = 0; i < count; ++i) pts.push_back(TMetaPoint{(long double)w(1 + 2 * i), (long double)w(2 + 2 * i)});
        if (fn == 0x0325)
          p_.Polyline(pts);
        else
          p_.PolyPolygon({pts});
        break;
      }
      case 0x0538: {  // PolyPolygon
        if (!has(1)) break;
        const size_t polys = static_cast<uint16_t>(w(0));
        if (!has(1 + polys)) break;
        size_t total = 0;
        for (size_t i = 0; i < polys; ++i) total += static_cast<uint16_t>(w(1 + i));
        if (!has(1 + polys + 2 * total)) break;
        std::vector<std::vector<TMetaPoint>> all(polys);
        size_t k = 1 + polys;
        for (size_t i = 0; i < polys; ++i)
          for (size_t j = 0; j < static_cast<uint16_t>(w(1 + i)); ++j, k += 2)
            all[i].push_back(TMetaPoint{(long double)w(k), (long double)w(k + 1)});
        p_.PolyPolygon(all);
        break;
      }
      case 0x041B: if (has(4)) p_.Rectangle(w(3), w(2), w(1), w(0)); break;
      case 0x0418: if (has(4)) p_.Ellipse(w(3), w(2), w(1), w(0)); break;
      case 0x061C: if (has(6)) p_.RoundRect(w(5), w(4), w(3), w(2), w(1), w(0)); break;
      case 0x0817: case 0x0830: case 0x081A:
        if (has(8)) p_.Arc(fn == 0x0817 ? 0 : fn == 0x0830 ? 1 : 2, w(7), w(6), w(5), w(4), w(3), w(2), w(1), w(0));
        break;
      case 0x041F: if (has(4)) p_.SetPixel(w(3), w(2), color(0)); break;
      case 0x0521: {  // TextOut
        if (!has(1)) break;
        const size_t count = static_cast<uint16_t>(w(0));
        const size_t words = (count + 1) / 2;
        if (!has(1 + words + 2)) break;
        p_.Text(w(1 + words + 1), w(1 + words), AnsiText(a + 2, count), {}, 0, nullptr, nullptr);
        break;
      }
      case 0x0A32: {  // ExtTextOut
        if (!has(4)) break;
        const size_t count = static_cast<uint16_t>(w(2));
        const uint16_t options = static_cast<uint16_t>(w(3));
        size_t at = 8;
        TMetaPoint tl, br;
        const bool rect = (options & 6) != 0;
        if (rect) {
          if (!has(8)) break;
          tl = TMetaPoint{(long double)w(4), (long double)w(5)};
          br = TMetaPoint{(long double)w(6), (long double)w(7)};
          at = 16;
        }
        if (n < at + count) break;
        std::vector<int32_t> dx;
        const size_t dxAt = at + (count + 1) / 2 * 2;
        if (n >= dxAt + 2 * count)
          for (size_t i = 0; i < count; ++i) dx.push_back(MetaI16(a + dxAt + 2 * i));
        p_.Text(w(1), w(0), AnsiText(a + at, count), dx, options, rect ? &tl : nullptr, rect ? &br : nullptr);
        break;
      }
      case 0x0416: if (has(4)) p_.IntersectClip(w(3), w(2), w(1), w(0)); break;
      case 0x0415: if (has(4)) p_.ExcludeClip(w(3), w(2), w(1), w(0)); break;
      case 0x012C: p_.ResetClip(); break;
      case 0x061D:  // PatBlt
        if (has(6)) p_.Bitmap(w(5), w(4), w(3), w(2), nullptr, 0, 0, 0, 0, MetaU32(a));
        break;
      case 0x0F43: {  // StretchDIB
        if (!has(11)) break;
        auto bmp = PackedDib(a + 22, n - 22, static_cast<uint16_t>(w(2)));
        if (!bmp) break;
        // The source rectangle counts rows from the bottom of the DIB.
        const int32_t sh = w(3), sy = bmp->Height() - w(5) - sh;
        p_.Bitmap(w(10), w(9), w(8), w(7), bmp.get(), w(6), sy, w(4), sh, MetaU32(a));
        break;
      }
      case 0x0B41: {  // DIBStretchBlt
        if (!has(10)) break;
        const size_t paramWords = n / 2;
        if (paramWords == 11) {
          p_.Bitmap(w(10), w(9), w(8), w(7), nullptr, 0, 0, 0, 0, MetaU32(a));
          break;
        }
        auto bmp = PackedDib(a + 20, n - 20, 0);
        if (bmp) p_.Bitmap(w(9), w(8), w(7), w(6), bmp.get(), w(5), w(4), w(3), w(2), MetaU32(a));
        break;
      }
      case 0x0940: {  // DIBBitBlt
        if (!has(8)) break;
        if (n / 2 == 9) {
          p_.Bitmap(w(8), w(7), w(6), w(5), nullptr, 0, 0, 0, 0, MetaU32(a));
          break;
        }
        auto bmp = PackedDib(a + 16, n - 16, 0);
        if (bmp) p_.Bitmap(w(7), w(6), w(5), w(4), bmp.get(), w(3), w(2), w(5), w(4), MetaU32(a));
        break;
      }
      default: break;
    }
    return true;
  }

 private:
  void Add(const TMetaObject& o) {
    if (table_.empty()) table_.resize(std::min<size_t>(objects_, 65535));
    for (TMetaObject& slot : table_)
      if (slot.Kind == kObjNone) {
        slot = o;
        if (slot.Kind == kObjNone) slot.Kind = kObjOther;
        return;
      }
  }

  TMetaPlayer& p_;
  size_t objects_;
  std::vector<TMetaObject> table_;
};
}  // namespace

bool WmfPictureSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
  TWmfLayout w;
  if (!Layout(data, size, w)) return false;
  width = height = 0;
  if (w.Placeable) {
    const int64_t inch = w.Inch == 0 ? 1440 : w.Inch;
    const int64_t ww = std::llabs(int64_t{w.Right} - w.Left), hh = std::llabs(int64_t{w.Bottom} - w.Top);
    width = static_cast<int32_t>((ww * 96 + inch / 2) / inch);
    height = static_cast<int32_t>((hh * 96 + inch / 2) / inch);
    return true;
  }
  // Without the placeable header the first window extent gives the size.
  Records(data, size, w.Records, [&](uint16_t fn, const uint8_t* a, size_t n) {
    if (fn == 0x020C && n >= 4) {
      width = std::abs(MetaI16(a + 2));
      height = std::abs(MetaI16(a));
      return false;
    }
    return true;
  });
  return true;
}

void PlayWmf(const uint8_t* data, size_t size, TBitmap& target, const TRect& rect, const TPixelRegion* clip) {
  TWmfLayout w;
  if (!Layout(data, size, w)) return;
  TMetaPlayer p(target, rect, clip);
  p.Enhanced = false;
  p.S.MapMode = 8;
  if (w.Placeable) {
    p.S.WinOrgX = w.Left, p.S.WinOrgY = w.Top;
    if (w.Right != w.Left) p.S.WinExtX = int32_t{w.Right} - w.Left;
    if (w.Bottom != w.Top) p.S.WinExtY = int32_t{w.Bottom} - w.Top;
  } else {
    int32_t ww = 0, hh = 0;
    WmfPictureSize(data, size, ww, hh);
    if (ww) p.S.WinExtX = ww;
    if (hh) p.S.WinExtY = hh;
  }
  p.S.VpOrgX = rect.Left, p.S.VpOrgY = rect.Top;
  p.S.VpExtX = rect.Width() == 0 ? 1 : rect.Width();
  p.S.VpExtY = rect.Height() == 0 ? 1 : rect.Height();
  TWmfPlayer player(p, w.Objects);
  Records(data, size, w.Records,
          [&](uint16_t fn, const uint8_t* a, size_t n) { return player.Record(fn, a, n); });
}
