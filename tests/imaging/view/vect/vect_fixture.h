// A writer of object files in any version, kept apart from the control's own
// writer so that the reader is checked against the layout as stored files
// have it: records of every kind, containers, bitmap slots as PNG or BMP and
// the alpha blocks of the middle versions, and knobs that damage one field.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/imzlib.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/graphics.h"

namespace vectfx {

struct Object {
  uint8_t kind = 2;
  int32_t x1 = 10, y1 = 20, x2 = 110, y2 = 70;
  std::string name = "obj";
  std::string text = "hello";
  bool font = true;
  int32_t fontHeight = -13;
  std::string face = "Tahoma";
  int32_t bitmapIndex = -1;
  std::vector<std::pair<double, double>> curve;
  int32_t charAngle = 30;
  bool memoIndexes = true;
  std::vector<int32_t> charFormats;  // one per text byte when memoIndexes
  int32_t formatCount = 1;
  bool memoHasBitmap = false;
  std::vector<TPoint> poly;
  TRect polyFrame{0, 0, 0, 0};
  TPoint angle[3] = {{0, 0}, {50, 0}, {50, 50}};
  std::string plugin;  // class name of a kind-12 object's plug-in, "" none
  std::vector<uint8_t> userData;
  std::vector<Object> nested;
  int32_t penWidth = 3;
  uint8_t penStyle = 0;
  uint8_t brushStyle = 0;
  uint8_t labelBrushStyle = 0;
  uint8_t memoBorderStyle = 2;
  uint8_t memoBackStyle = 1;
  uint8_t rulerUnit = 5;
  uint8_t rulerLabel = 1;
  // Damage knobs: a value written in place of the true one.
  std::optional<int32_t> userDataLen, curveCount, polyCount, formatCountField, nameLen, nestedCount;
};

struct Slot {
  int32_t uses = 1;
  TColor colour = 0x336699;
  int32_t width = 3, height = 2;
};

class Writer {
 public:
  std::vector<uint8_t> bytes;
  void u8(uint8_t v) { bytes.push_back(v); }
  void i32(int32_t v) { raw(&v, 4); }
  void f64(double v) { raw(&v, 8); }
  void raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void str(const std::string& s, std::optional<int32_t> len = {}) {
    i32(len ? *len : static_cast<int32_t>(s.size()));
    raw(s.data(), s.size());
  }
  void font(const Object& o) {
    u8(o.font ? 1 : 0);
    if (!o.font) return;
    i32(o.fontHeight);
    i32(0);
    i32(0);
    i32(0);
    i32(700);
    for (int k = 0; k < 8; ++k) u8(k == 0 ? 1 : 0);  // italic, then the rest 0
    char face[32] = {};
    std::memcpy(face, o.face.data(), std::min<size_t>(32, o.face.size()));
    raw(face, 32);
  }
};

inline void WriteRecord(Writer& w, const Object& o, uint8_t v) {
  if (v >= '<') w.i32(77);
  w.i32(o.x1);
  w.i32(o.y1);
  w.i32(o.x2);
  w.i32(o.y2);
  w.u8(o.kind);
  if (v >= 'M') w.u8(1);
  if (v >= '=') {
    w.u8(1);
    w.f64(4.5);
    w.i32(6);
    w.i32(7);
  }
  if (v >= 'O') {
    w.i32(80);
    w.u8(1);
    w.u8(2);
    w.u8(3);
  }
  w.str(o.name, o.nameLen);
  w.i32(42);
  w.i32(0x0000FF);
  w.u8(o.penStyle);
  w.i32(o.penWidth);
  w.i32(0x00FF00);
  w.u8(o.brushStyle);
  w.u8(15);
  if (v >= '=') w.i32(200);
  if (v >= 64) w.u8(0);
  if (v >= 'I') {
    w.i32(o.userDataLen ? *o.userDataLen : static_cast<int32_t>(o.userData.size()));
    w.raw(o.userData.data(), o.userData.size());
  }
  if (o.kind == 0) w.i32(o.nestedCount ? *o.nestedCount : static_cast<int32_t>(o.nested.size()));
  if (o.kind == 11) {
    w.i32(0xFFFF00);
    w.u8(o.labelBrushStyle);
    w.u8(0);
    if (v >= 'P') w.u8(3);
  }
  if (o.kind == 1 || o.kind == 11) {
    w.u8(1);
    w.u8(2);
    w.i32(11);
    w.i32(22);
  }
  if (o.kind == 4) {
    w.f64(0.5);
    w.f64(2.5);
  }
  if (o.kind == 5) {
    w.i32(o.bitmapIndex);
    if (v >= 'B') w.u8(1);
    if (v >= 'F') w.str("");
  }
  if (o.kind == 6 || o.kind == 11 || o.kind == 12) {
    if (v >= '4') w.u8(2);
    if (v >= '9') w.u8(1);
    w.str(o.text);
    w.font(o);
    if (v >= '?') {
      w.i32(o.curveCount ? *o.curveCount : static_cast<int32_t>(o.curve.size()));
      if (!o.curve.empty()) {
        for (auto& p : o.curve) {
          w.f64(p.first);
          w.f64(p.second);
        }
        w.i32(o.charAngle);
      }
    }
  }
  if (o.kind == 10) {
    w.str(o.text);
    w.font(o);
    if (v >= 67) w.u8(o.memoIndexes ? 1 : 0);
    if (v < 67 || o.memoIndexes)
      for (size_t i = 0; i < o.text.size(); ++i) w.i32(i < o.charFormats.size() ? o.charFormats[i] : 0);
    w.i32(o.formatCountField ? *o.formatCountField : o.formatCount);
    for (int32_t k = 0; k < o.formatCount; ++k) {
      uint8_t rec[280] = {};
      rec[0] = 'A';
      rec[1] = static_cast<uint8_t>('a' + k);
      w.raw(rec, 280);
    }
    w.u8(0);
    w.u8(1);
    w.i32(3);
    w.i32(0x808080);
    w.u8(o.memoBorderStyle);
    w.u8(3);
    w.i32(0);
    if (v >= 'I') w.u8(o.memoHasBitmap ? 1 : 0);
    if (o.memoHasBitmap) {
      w.i32(o.bitmapIndex);
      if (v >= 'B') w.u8(0);
    }
    if (v >= 'H')
      for (int k = 0; k < 4; ++k) w.f64(1.5 * (k + 1));
    if (v >= 'L') w.u8(o.memoBackStyle);
  }
  if (v >= 'J') w.u8(0);
  if (o.kind == 7) {
    if (v >= '5') {
      w.u8(o.rulerUnit);
      w.u8(o.rulerLabel);
    }
    if (v >= 'A') w.font(o);
  }
  if (o.kind == 8 && v >= '8') {
    w.i32(o.polyCount ? *o.polyCount : static_cast<int32_t>(o.poly.size()));
    for (const TPoint& p : o.poly) {
      w.i32(p.X);
      w.i32(p.Y);
    }
    w.i32(o.polyFrame.Left);
    w.i32(o.polyFrame.Top);
    w.i32(o.polyFrame.Right);
    w.i32(o.polyFrame.Bottom);
    if (v >= ';') w.u8(1);
  }
  if (o.kind == 9) {
    if (v >= ':')
      for (const TPoint& p : o.angle) {
        w.i32(p.X);
        w.i32(p.Y);
      }
    if (v >= 'K') w.font(o);
  }
  if (o.kind == 12 && v >= 'N') {
    w.u8(o.plugin.empty() ? 0 : 1);
    if (!o.plugin.empty()) w.str(o.plugin);
  }
  for (const Object& n : o.nested) WriteRecord(w, n, v);
}

// A small picture of one colour as the slot stores it.
inline std::vector<uint8_t> SlotPicture(const Slot& s, bool png) {
  TIMBitmap bmp;
  bmp.AllocateImage(s.width, s.height, im24RGB);
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x) {
      uint8_t* p = bmp.RowPointer(y) + 3 * x;
      p[0] = static_cast<uint8_t>(s.colour >> 16);
      p[1] = static_cast<uint8_t>(s.colour >> 8);
      p[2] = static_cast<uint8_t>(s.colour);
    }
  TImagingIO io;
  io.AttachIMBitmap(&bmp);
  TMemoryStream m;
  if (png)
    io.SavePngToStream(m);
  else
    io.SaveBmpToStream(m);
  return std::vector<uint8_t>(m.Memory(), m.Memory() + m.GetSize());
}

// The alpha rows of a w x h picture, last row first, each alphaRowLength
// bytes, deflated.
inline std::vector<uint8_t> AlphaBlock(int32_t h, int32_t rowLength, uint8_t value, int32_t extraBytes = 0) {
  TMemoryStream m;
  {
    TZCompressionStream z(m, 2);
    std::vector<uint8_t> row(static_cast<size_t>(rowLength), value);
    for (int32_t y = 0; y < h; ++y) z.WriteBuffer(row.data(), rowLength);
    std::vector<uint8_t> extra(static_cast<size_t>(extraBytes), 0);
    if (extraBytes > 0) z.WriteBuffer(extra.data(), extraBytes);
  }
  return std::vector<uint8_t>(m.Memory(), m.Memory() + m.GetSize());
}

struct File {
  uint8_t version = 'P';
  double scale = 2.0;
  std::vector<Slot> slots;
  std::vector<Object> objects;
  int32_t alphaRowLength = 4;  // the alpha channel's row length of the slot pictures
  std::optional<int32_t> slotCountField, objectCountField;
  size_t cutObjectsBytes = 0;  // bytes cut off the end of the zlib part
};

inline std::vector<uint8_t> Write(const File& f) {
  Writer w;
  w.raw("IMV", 3);
  w.u8(f.version);
  w.i32(0);
  if (f.version == '1')
    w.i32(static_cast<int32_t>(f.scale));
  else
    w.f64(f.scale);
  w.i32(f.slotCountField ? *f.slotCountField : static_cast<int32_t>(f.slots.size()));
  for (const Slot& s : f.slots) {
    w.i32(s.uses);
    if (s.uses <= 0) continue;
    const std::vector<uint8_t> pic = SlotPicture(s, f.version >= '3');
    w.raw(pic.data(), pic.size());
    if (f.version >= '7' && f.version <= '<') {
      const std::vector<uint8_t> a = AlphaBlock(s.height, f.alphaRowLength, 128);
      w.i32(static_cast<int32_t>(a.size()));
      w.raw(a.data(), a.size());
    }
  }
  Writer objs;
  objs.i32(f.objectCountField ? *f.objectCountField : static_cast<int32_t>(f.objects.size()));
  for (const Object& o : f.objects) WriteRecord(objs, o, f.version);
  TMemoryStream z;
  {
    TZCompressionStream c(z, 2);
    c.WriteBuffer(objs.bytes.data(), static_cast<int64_t>(objs.bytes.size()));
  }
  size_t zn = static_cast<size_t>(z.GetSize());
  zn -= std::min(zn, f.cutObjectsBytes);
  w.raw(z.Memory(), zn);
  const int32_t len = static_cast<int32_t>(w.bytes.size());
  std::memcpy(w.bytes.data() + 4, &len, 4);
  return w.bytes;
}

// One object of every kind (plug-in objects without a plug-in).
inline std::vector<Object> EveryKind(int32_t bitmapSlot) {
  std::vector<Object> v;
  for (uint8_t k = 1; k <= 12; ++k) {
    Object o;
    o.kind = k;
    o.name = "kind" + std::to_string(k);
    o.x1 = 10 * k;
    o.y1 = 5 * k;
    o.x2 = o.x1 + 40 + k;
    o.y2 = o.y1 + 20 + k;
    if (k == 1) std::swap(o.x1, o.x2);  // a line keeps its direction
    if (k == 5) o.bitmapIndex = bitmapSlot;
    if (k == 6) o.curve = {{0.0, 0.5}, {1.0, 0.25}};
    if (k == 8) {
      o.poly = {{0, 0}, {10, 0}, {10, 10}};
      o.polyFrame = {0, 0, 10, 10};
    }
    if (k == 10) {
      o.text = "memo";
      o.charFormats = {0, 0, 1, 1};
      o.formatCount = 2;
    }
    if (k == 11) o.userData = {1, 2, 3};
    v.push_back(o);
  }
  return v;
}

}  // namespace vectfx
