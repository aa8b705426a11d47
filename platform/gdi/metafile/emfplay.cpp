// Enhanced metafile records: each a 32-bit type and a 32-bit size in bytes
// (a multiple of 4, at least 8), parameters little-endian, coordinates
// 32-bit (16-bit in the "16" poly records). The header gives the picture's
// frame in hundredths of a millimetre and the reference device's size in
// pixels and millimetres; the frame is what is scaled into the target.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/metafile/metaplay.h"

namespace {
struct TEmfHeader {
  int32_t FrameL = 0, FrameT = 0, FrameR = 0, FrameB = 0;
  int32_t DevPxX = 0, DevPxY = 0, DevMmX = 0, DevMmY = 0;
  uint32_t Handles = 0;
  uint32_t Size = 0;
};

bool Header(const uint8_t* d, size_t n, TEmfHeader& h) {
  if (n < 88 || MetaU32(d) != 1 || MetaU32(d + 40) != 0x464D4520) return false;
  h.Size = MetaU32(d + 4);
  if (h.Size < 88 || h.Size > n) return false;
  h.FrameL = MetaI32(d + 24), h.FrameT = MetaI32(d + 28), h.FrameR = MetaI32(d + 32), h.FrameB = MetaI32(d + 36);
  h.Handles = MetaU16(d + 56);
  h.DevPxX = MetaI32(d + 72), h.DevPxY = MetaI32(d + 76), h.DevMmX = MetaI32(d + 80), h.DevMmY = MetaI32(d + 84);
  return true;
}

long double Ratio(int32_t px, int32_t mm) {
  if (px <= 0 || mm <= 0) return 96 / 25.4L;
  return static_cast<long double>(px) / mm;
}

// XFORM: six 32-bit floats.
bool ReadXform(const uint8_t* p, long double m[6]) {
  for (int i = 0; i < 6; ++i) {
    float f;
    std::memcpy(&f, p + 4 * i, 4);
    if (!std::isfinite(f) || std::fabs(f) > 1e9f) return false;
    m[i] = f;
  }
  return true;
}

// Rectangles of a clip region record taken at most; each one costs a pass
// over the region built so far.
constexpr uint32_t kMaxClipRects = 1024;

class TEmfPlayer {
 public:
  TEmfPlayer(TMetaPlayer& p, uint32_t handles) : p_(p), table_(std::min<uint32_t>(handles, 65535)) {}

  void Record(uint32_t type, const uint8_t* r, size_t n) {
    auto has = [&](size_t bytes) { return n >= bytes; };
    auto i32 = [&](size_t at) { return MetaI32(r + at); };
    auto u32 = [&](size_t at) { return MetaU32(r + at); };
    TMetaState& s = p_.S;
    switch (type) {
      case 2: case 3: case 4: case 5: case 6: case 85: case 86: case 87: case 88: case 89: {
        const bool small = type >= 85;
        if (!has(28)) break;
        const uint64_t count = u32(24), each = small ? 4 : 8;
        if (count > (n - 28) / each) break;
        std::vector<TMetaPoint> pts = Points(r + 28, static_cast<size_t>(count), small);
        switch (small ? type - 83 : type) {
          case 2: p_.PolyBezier(pts, false); break;
          case 3: p_.PolyPolygon({pts}); break;
          case 4: p_.Polyline(pts); break;
          case 5: p_.PolyBezier(pts, true); break;
          case 6: p_.PolylineTo(pts); break;
          default: break;
        }
        break;
      }
      case 7: case 8: case 90: case 91: {
        const bool small = type >= 90;
        if (!has(32)) break;
        const uint64_t polys = u32(24), total = u32(28), each = small ? 4 : 8;
        if (polys > (n - 32) / 4) break;
        if (total > (n - 32 - polys * 4) / each) break;
        uint64_t sum = 0;
        for (uint64_t i = 0; i < polys; ++i) sum += u32(32 + 4 * i);
        if (sum != total) break;
        std::vector<std::vector<TMetaPoint>> all;
        size_t at = static_cast<size_t>(32 + polys * 4);
        for (uint64_t i = 0; i < polys; ++i) {
          const size_t c = u32(static_cast<size_t>(32 + 4 * i));
          all.push_back(Points(r + at, c, small));
          at += c * each;
        }
        if (type == 7 || type == 90)
          p_.PolyPolyline(all);
        else
          p_.PolyPolygon(all);
        break;
      }
      case 9: if (has(16) && i32(8) != 0 && i32(12) != 0) s.WinExtX = i32(8), s.WinExtY = i32(12); break;
      case 10: if (has(16)) s.WinOrgX = i32(8), s.WinOrgY = i32(12); break;
      case 11: if (has(16) && i32(8) != 0 && i32(12) != 0) s.VpExtX = i32(8), s.VpExtY = i32(12); break;
      case 12: if (has(16)) s.VpOrgX = i32(8), s.VpOrgY = i32(12); break;
      case 15: if (has(20)) p_.SetPixel(i32(8), i32(12), static_cast<TColor>(MetaColor(u32(16)))); break;
      case 17: if (has(12)) s.MapMode = i32(8); break;
      case 18: if (has(12)) s.BkMode = i32(8) == 1 ? kTransparent : kOpaque; break;
      case 19: if (has(12)) s.PolyFill = i32(8) == 2 ? kWinding : kAlternate; break;
      case 20: if (has(12) && i32(8) >= 1 && i32(8) <= 16) s.Rop2 = i32(8); break;
      case 22: if (has(12)) s.TextAlign = u32(8); break;
      case 24: if (has(12)) s.TextColor = static_cast<TColor>(MetaColor(u32(8))); break;
      case 25: if (has(12)) s.BkColor = static_cast<TColor>(MetaColor(u32(8))); break;
      case 27: if (has(16)) p_.MoveTo(i32(8), i32(12)); break;
      case 29: if (has(24)) p_.ExcludeClip(i32(8), i32(12), i32(16), i32(20)); break;
      case 30: if (has(24)) p_.IntersectClip(i32(8), i32(12), i32(16), i32(20)); break;
      case 31: case 32:
        if (has(24) && i32(12) != 0 && i32(20) != 0) {
          long double& ex = type == 31 ? s.VpExtX : s.WinExtX;
          long double& ey = type == 31 ? s.VpExtY : s.WinExtY;
          const long double nx = ex * i32(8) / i32(12), ny = ey * i32(16) / i32(20);
          if (nx != 0 && ny != 0) ex = nx, ey = ny;
        }
        break;
      case 33: p_.Save(); break;
      case 34: if (has(12)) p_.Restore(i32(8)); break;
      case 35: {
        long double m[6];
        if (has(32) && ReadXform(r + 8, m)) s.M11 = m[0], s.M12 = m[1], s.M21 = m[2], s.M22 = m[3], s.Dx = m[4], s.Dy = m[5];
        break;
      }
      case 36: {
        long double m[6];
        if (!has(36) || !ReadXform(r + 8, m)) break;
        const uint32_t mode = u32(32);
        const long double c[6] = {s.M11, s.M12, s.M21, s.M22, s.Dx, s.Dy};
        auto mul = [&](const long double a[6], const long double b[6]) {  // a then b
          s.M11 = a[0] * b[0] + a[1] * b[2];
          s.M12 = a[0] * b[1] + a[1] * b[3];
          s.M21 = a[2] * b[0] + a[3] * b[2];
          s.M22 = a[2] * b[1] + a[3] * b[3];
          s.Dx = a[4] * b[0] + a[5] * b[2] + b[4];
          s.Dy = a[4] * b[1] + a[5] * b[3] + b[5];
        };
        if (mode == 1) s.M11 = 1, s.M12 = 0, s.M21 = 0, s.M22 = 1, s.Dx = 0, s.Dy = 0;
        else if (mode == 2) mul(m, c);
        else if (mode == 3) mul(c, m);
        else if (mode == 4) s.M11 = m[0], s.M12 = m[1], s.M21 = m[2], s.M22 = m[3], s.Dx = m[4], s.Dy = m[5];
        break;
      }
      case 37: if (has(12)) SelectObject(u32(8)); break;
      case 38:  // CreatePen
        if (has(28)) {
          TMetaObject o;
          o.Kind = kObjPen;
          o.Pen.Style = static_cast<int>(u32(12) & 0x0F);
          o.PenWidth = std::max(0, i32(16));
          o.Pen.Color = static_cast<TColor>(MetaColor(u32(24)));
          Put(u32(8), o);
        }
        break;
      case 95:  // ExtCreatePen
        if (has(52)) {
          TMetaObject o;
          o.Kind = kObjPen;
          o.Pen.Style = static_cast<int>(u32(28) & 0x0F);
          o.PenWidth = std::max(0, i32(32));
          o.Pen.Color = static_cast<TColor>(MetaColor(u32(40)));
          if (u32(36) == kBsNull) o.Pen.Style = kPsNull;
          if (o.Pen.Style > kPsInsideFrame) o.Pen.Style = kPsSolid;
          Put(u32(8), o);
        }
        break;
      case 39:  // CreateBrushIndirect
        if (has(24)) {
          TMetaObject o;
          o.Kind = kObjBrush;
          o.Brush.Style = static_cast<int>(u32(12));
          o.Brush.Color = static_cast<TColor>(MetaColor(u32(16)));
          o.Brush.Hatch = static_cast<int>(u32(20) & 7);
          if (o.Brush.Style != kBsSolid && o.Brush.Style != kBsNull && o.Brush.Style != kBsHatched)
            o.Brush.Style = kBsSolid;
          Put(u32(8), o);
        }
        break;
      case 93: case 94:  // CreateMonoBrush, CreateDIBPatternBrushPt
        if (has(32)) {
          TMetaObject o;
          o.Kind = kObjBrush;
          o.Brush.Style = kBsDibPattern;
          o.Brush.Pattern = Dib(r, n, u32(16), u32(20), u32(24), u32(28));
          if (!o.Brush.Pattern) o.Brush.Style = kBsSolid, o.Brush.Color = clBlack;
          Put(u32(8), o);
        }
        break;
      case 82:  // ExtCreateFontIndirectW
        if (has(104)) {
          TMetaObject o;
          o.Kind = kObjFont;
          o.Font.Height = i32(12);
          o.Font.Weight = i32(28);
          o.Font.Italic = r[32] != 0;
          o.Font.Underline = r[33] != 0;
          o.Font.StrikeOut = r[34] != 0;
          std::vector<char32_t> face = Wide(r + 40, 32);
          std::string utf8;
          for (char32_t c : face) {
            if (c == 0) break;
            AppendCp(utf8, c);
          }
          o.Font.Face = utf8;
          Put(u32(8), o);
        }
        break;
      case 40:
        if (has(12) && u32(8) < table_.size()) table_[u32(8)] = TMetaObject{};
        break;
      case 42: if (has(24)) p_.Ellipse(i32(8), i32(12), i32(16), i32(20)); break;
      case 43: if (has(24)) p_.Rectangle(i32(8), i32(12), i32(16), i32(20)); break;
      case 44: if (has(32)) p_.RoundRect(i32(8), i32(12), i32(16), i32(20), i32(24), i32(28)); break;
      case 45: case 46: case 47: case 55:
        if (has(40)) {
          const int kind = type == 45 || type == 55 ? 0 : type == 46 ? 1 : 2;
          p_.Arc(kind, i32(8), i32(12), i32(16), i32(20), i32(24), i32(28), i32(32), i32(36));
        }
        break;
      case 54: if (has(16)) p_.LineTo(i32(8), i32(12)); break;
      case 57: if (has(12)) s.Clockwise = i32(8) == 2; break;
      case 59: p_.BeginPath(); break;
      case 60: p_.EndPath(); break;
      case 61: p_.CloseFigure(); break;
      case 62: p_.PaintPath(1); break;
      case 63: p_.PaintPath(3); break;
      case 64: p_.PaintPath(2); break;
      case 68: p_.AbortPath(); break;
      case 75:  // ExtSelectClipRgn: the region's rectangles in device units
        if (has(16)) {
          const uint32_t size = u32(8), mode = u32(12);
          if (size < 32 || size > n - 16) {
            if (mode == 5) p_.ResetClip();
            break;
          }
          const uint32_t count = u32(24);
          if (count > (size - 32) / 16 || mode < 1 || mode > 5) break;
          auto device = [&](size_t at) {
            return MetaRect(i32(at) * p_.BaseSX + p_.BaseX, i32(at + 4) * p_.BaseSY + p_.BaseY,
                            i32(at + 8) * p_.BaseSX + p_.BaseX, i32(at + 12) * p_.BaseSY + p_.BaseY);
          };
          // The rectangles of a region's data are sorted and disjoint, so
          // each band of them adds at the bottom; a region too large to
          // keep leaves the clip as it is.
          TPixelRegion region;
          bool ok = count <= kMaxClipRects;
          for (uint32_t k = 0; k < count && ok; ++k) {
            std::optional<TPixelRegion> next = TPixelRegion::Combine(region, TPixelRegion::FromRect(device(48 + 16 * size_t{k})), RGN_OR);
            ok = next.has_value();
            if (ok) region = std::move(*next);
          }
          if (!ok) break;
          if (mode == 5) p_.ResetClip();
          p_.Raster.CombineClip(region, mode == 5 ? RGN_AND : static_cast<int>(mode));
        }
        break;
      case 83: case 84: {  // ExtTextOutA / W
        if (!has(76)) break;
        const uint32_t count = u32(44), off = u32(48), options = u32(52), offDx = u32(72);
        const size_t each = type == 84 ? 2 : 1;
        if (count > n || off > n || count * each > n - off) break;
        std::vector<char32_t> text;
        if (type == 84) {
          text = Wide(r + off, count);
        } else {
          for (uint32_t i = 0; i < count; ++i) text.push_back(r[off + i]);
        }
        std::vector<int32_t> dx;
        if (offDx != 0 && offDx <= n && count <= (n - offDx) / 4)
          for (uint32_t i = 0; i < count; ++i) dx.push_back(i32(offDx + 4 * i));
        TMetaPoint tl{(long double)i32(56), (long double)i32(60)}, br{(long double)i32(64), (long double)i32(68)};
        const bool rect = (options & 6) != 0;
        p_.Text(i32(36), i32(40), text, dx, options, rect ? &tl : nullptr, rect ? &br : nullptr);
        break;
      }
      case 76: case 77: {  // BitBlt, StretchBlt
        if (!has(type == 76 ? 100 : 108)) break;
        const uint32_t rop = u32(40);
        const int32_t w = i32(32), h = i32(36);
        auto bmp = Dib(r, n, u32(84), u32(88), u32(92), u32(96));
        if (!bmp) {
          if (u32(88) == 0) p_.Bitmap(i32(24), i32(28), w, h, nullptr, 0, 0, 0, 0, rop);
          break;
        }
        const int32_t sw = type == 77 ? i32(100) : w, sh = type == 77 ? i32(104) : h;
        p_.Bitmap(i32(24), i32(28), w, h, bmp.get(), i32(44), i32(48), sw, sh, rop);
        break;
      }
      case 81: {  // StretchDIBits
        if (!has(80)) break;
        auto bmp = Dib(r, n, u32(48), u32(52), u32(56), u32(60));
        if (!bmp) break;
        const int32_t sh = i32(44), sy = bmp->Height() - i32(36) - sh;
        p_.Bitmap(i32(8 + 16), i32(28), i32(72), i32(76), bmp.get(), i32(32), sy, i32(40), sh, u32(68));
        break;
      }
      case 80: {  // SetDIBitsToDevice
        if (!has(76)) break;
        auto bmp = Dib(r, n, u32(48), u32(52), u32(56), u32(60));
        if (!bmp) break;
        const int32_t w = i32(40), h = i32(44);
        p_.Bitmap(i32(24), i32(28), w, h, bmp.get(), i32(32), bmp->Height() - i32(36) - h, w, h, 0x00CC0020);
        break;
      }
      default: break;
    }
  }

 private:
  std::vector<TMetaPoint> Points(const uint8_t* p, size_t count, bool small) const {
    std::vector<TMetaPoint> pts;
    pts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      if (small)
        pts.push_back(TMetaPoint{(long double)MetaI16(p + 4 * i), (long double)MetaI16(p + 4 * i + 2)});
      else
        pts.push_back(TMetaPoint{(long double)MetaI32(p + 8 * i), (long double)MetaI32(p + 8 * i + 4)});
    }
    return pts;
  }

  static std::vector<char32_t> Wide(const uint8_t* p, size_t count) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < count; ++i) {
      char32_t c = MetaU16(p + 2 * i);
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
        const char32_t lo = MetaU16(p + 2 * i + 2);
        if (lo >= 0xDC00 && lo < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
          ++i;
        }
      }
      out.push_back(c);
    }
    return out;
  }

  static void AppendCp(std::string& s, char32_t c) {
    if (c < 0x80) {
      s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (c >> 6)));
      s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
      s.push_back(static_cast<char>(0xE0 | (c >> 12)));
      s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (c >> 18)));
      s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }

  // A DIB held in the record at the given offsets; null when they do not fit.
  static std::shared_ptr<TBitmap> Dib(const uint8_t* r, size_t n, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                                      uint32_t cbBits) {
    if (cbBmi == 0 || offBmi > n || cbBmi > n - offBmi || offBits > n || cbBits > n - offBits) return nullptr;
    return MetaDib(r + offBmi, cbBmi, r + offBits, cbBits);
  }

  void Put(uint32_t index, const TMetaObject& o) {
    if (index == 0 || index >= table_.size()) return;
    table_[index] = o;
  }

  void SelectObject(uint32_t index) {
    if (index & 0x80000000u) {
      TMetaObject o;
      switch (index & 0x7FFFFFFF) {
        case 0: o.Kind = kObjBrush, o.Brush.Color = clWhite; break;
        case 1: o.Kind = kObjBrush, o.Brush.Color = RGB(192, 192, 192); break;
        case 2: o.Kind = kObjBrush, o.Brush.Color = RGB(128, 128, 128); break;
        case 3: o.Kind = kObjBrush, o.Brush.Color = RGB(64, 64, 64); break;
        case 4: o.Kind = kObjBrush, o.Brush.Color = clBlack; break;
        case 5: o.Kind = kObjBrush, o.Brush.Style = kBsNull; break;
        case 6: o.Kind = kObjPen, o.Pen.Color = clWhite; break;
        case 7: o.Kind = kObjPen, o.Pen.Color = clBlack; break;
        case 8: o.Kind = kObjPen, o.Pen.Style = kPsNull; break;
        case 10: case 11: case 12: case 13: case 14: case 16: case 17:
          o.Kind = kObjFont, o.Font.Face = "Arial", o.Font.Height = -12;
          break;
        default: return;
      }
      p_.Select(o);
      return;
    }
    if (index < table_.size()) p_.Select(table_[index]);
  }

  TMetaPlayer& p_;
  std::vector<TMetaObject> table_;
};

// Calls f(type, record, bytes) for every record; stops at the end record or
// at one whose size is not a multiple of 4, is below 8 or runs past the data.
template <typename F>
void Records(const uint8_t* d, size_t n, size_t pos, F&& f) {
  while (pos + 8 <= n) {
    const uint32_t type = MetaU32(d + pos), size = MetaU32(d + pos + 4);
    if (size < 8 || (size & 3) != 0 || size > n - pos) return;
    if (type == 14) return;
    f(type, d + pos, size);
    pos += size;
  }
}
}  // namespace

bool EmfPictureSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
  TEmfHeader h;
  if (!Header(data, size, h)) return false;
  const int64_t w = std::llabs(int64_t{h.FrameR} - h.FrameL), hh = std::llabs(int64_t{h.FrameB} - h.FrameT);
  width = static_cast<int32_t>(std::min<int64_t>((w * 96 + 1270) / 2540, INT32_MAX));
  height = static_cast<int32_t>(std::min<int64_t>((hh * 96 + 1270) / 2540, INT32_MAX));
  return true;
}

void PlayEmf(const uint8_t* data, size_t size, TBitmap& target, const TRect& rect, const TPixelRegion* clip) {
  TEmfHeader h;
  if (!Header(data, size, h)) return;
  TMetaPlayer p(target, rect, clip);
  p.Enhanced = true;
  p.PxPerMmX = Ratio(h.DevPxX, h.DevMmX);
  p.PxPerMmY = Ratio(h.DevPxY, h.DevMmY);
  // The frame in reference pixels is scaled onto the target rectangle.
  const long double fl = h.FrameL * p.PxPerMmX / 100, ft = h.FrameT * p.PxPerMmY / 100;
  const long double fw = (static_cast<long double>(h.FrameR) - h.FrameL) * p.PxPerMmX / 100;
  const long double fh = (static_cast<long double>(h.FrameB) - h.FrameT) * p.PxPerMmY / 100;
  p.BaseSX = fw != 0 ? rect.Width() / fw : 1;
  p.BaseSY = fh != 0 ? rect.Height() / fh : 1;
  p.BaseX = rect.Left - fl * p.BaseSX;
  p.BaseY = rect.Top - ft * p.BaseSY;
  TEmfPlayer player(p, h.Handles);
  Records(data, size, h.Size, [&](uint32_t type, const uint8_t* r, size_t n) { player.Record(type, r, n); });
}
