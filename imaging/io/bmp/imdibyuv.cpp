// The YUV video layouts of packed DIBs: packed macropixels (several pixels
// sharing one U and V) and planar layouts (a full Y plane, then two chroma
// planes subsampled by 2 or 4 in each direction).
#include <algorithm>
#include <cstring>

#include "imaging/io/bmp/imdib_layout.h"
#include "imaging/io/bmp/imdibexchange.h"
#include "platform/sysutils.h"

TIMRGB YUVToRGB(int32_t y, int32_t u, int32_t v) {
  const long double d = (y - 16) * 1.164L;
  const long double b = d + 2.018L * (u - 128);
  const long double g = d - 0.813L * (v - 128) - 0.391L * (u - 128);
  const long double r = d + 1.596L * (v - 128);
  auto channel = [](long double x) {
    int64_t n = Round(x);
    return ClampToByte(n);
  };
  return TIMRGB{channel(b), channel(g), channel(r)};
}

namespace dibdetail {
namespace {

// One macropixel: up to 8 pixels with their own Y, U and V.
struct TMacro {
  uint8_t y[8], u[8], v[8];
};
using TUnpack = void (*)(const uint8_t* m, TMacro& out);

struct TPackedLayout {
  uint32_t fourcc;
  int32_t pixels;  // per macropixel
  int32_t bytes;   // per macropixel
  bool bottomUp;   // first source row is the bottom target row
  TUnpack unpack;
};

void Fill(TMacro& o, int from, int to, uint8_t y, uint8_t u, uint8_t v) {
  for (int i = from; i < to; ++i) {
    o.y[i] = y;
    o.u[i] = u;
    o.v[i] = v;
  }
}

void UnpackIYU1(const uint8_t* m, TMacro& o) {  // U Y0 Y1 V Y2 Y3
  const uint8_t ys[4] = {m[1], m[2], m[4], m[5]};
  for (int i = 0; i < 4; ++i) Fill(o, i, i + 1, ys[i], m[0], m[3]);
}
void UnpackIYU2(const uint8_t* m, TMacro& o) { Fill(o, 0, 1, m[1], m[0], m[2]); }  // U Y V
void UnpackUYVY(const uint8_t* m, TMacro& o) {  // U Y0 V Y1
  Fill(o, 0, 1, m[1], m[0], m[2]);
  Fill(o, 1, 2, m[3], m[0], m[2]);
}
void UnpackYUY2(const uint8_t* m, TMacro& o) {  // Y0 U Y1 V
  Fill(o, 0, 1, m[0], m[1], m[3]);
  Fill(o, 1, 2, m[2], m[1], m[3]);
}
void UnpackYVYU(const uint8_t* m, TMacro& o) {  // Y0 V Y1 U
  Fill(o, 0, 1, m[0], m[3], m[1]);
  Fill(o, 1, 2, m[2], m[3], m[1]);
}
void UnpackY41P(const uint8_t* m, TMacro& o) {  // U0 Y0 V0 Y1 U4 Y2 V4 Y3 Y4 Y5 Y6 Y7
  const uint8_t ys[8] = {m[1], m[3], m[5], m[7], m[8], m[9], m[10], m[11]};
  for (int i = 0; i < 8; ++i) Fill(o, i, i + 1, ys[i], i < 4 ? m[0] : m[4], i < 4 ? m[2] : m[6]);
}
void UnpackY211(const uint8_t* m, TMacro& o) {  // Y0 U Y1 V, each Y twice
  Fill(o, 0, 2, m[0], m[1], m[3]);
  Fill(o, 2, 4, m[2], m[1], m[3]);
}
// A little-endian word: Y0..Y3 5 bits at bits 12, 17, 22, 27, U 6 bits at
// bit 6, V 6 bits at bit 0. Luma is widened by repeating its top bits
// (31 gives 255); chroma by a shift, so the middle value 32 gives 128.
void UnpackCLJR(const uint8_t* m, TMacro& o) {
  const uint32_t w = static_cast<uint32_t>(m[0]) | (static_cast<uint32_t>(m[1]) << 8) |
                     (static_cast<uint32_t>(m[2]) << 16) | (static_cast<uint32_t>(m[3]) << 24);
  const uint8_t u = static_cast<uint8_t>(((w >> 6) & 63) << 2);
  const uint8_t v = static_cast<uint8_t>((w & 63) << 2);
  for (int i = 0; i < 4; ++i) {
    uint32_t y5 = (w >> (12 + 5 * i)) & 31;
    Fill(o, i, i + 1, static_cast<uint8_t>((y5 * 33) >> 2), u, v);
  }
}

constexpr TPackedLayout kPacked[] = {
    {DibFourCC('I', 'Y', 'U', '1'), 4, 6, false, UnpackIYU1},
    {DibFourCC('I', 'Y', 'U', '2'), 1, 3, false, UnpackIYU2},
    {DibFourCC('U', 'Y', 'V', 'Y'), 2, 4, false, UnpackUYVY},
    {DibFourCC('U', 'Y', 'N', 'V'), 2, 4, false, UnpackUYVY},
    {DibFourCC('c', 'y', 'u', 'v'), 2, 4, true, UnpackUYVY},
    {DibFourCC('Y', 'U', 'Y', '2'), 2, 4, false, UnpackYUY2},
    {DibFourCC('Y', 'U', 'N', 'V'), 2, 4, false, UnpackYUY2},
    {DibFourCC('Y', 'V', 'Y', 'U'), 2, 4, false, UnpackYVYU},
    {DibFourCC('Y', '4', '1', 'P'), 8, 12, true, UnpackY41P},
    {DibFourCC('Y', '2', '1', '1'), 4, 4, false, UnpackY211},
    {DibFourCC('C', 'L', 'J', 'R'), 4, 4, false, UnpackCLJR},
};

struct TPlanarLayout {
  uint32_t fourcc;
  int32_t subsample;  // chroma planes are (W div s) x (H div s)
  bool vFirst;        // the V plane comes before the U plane
};

constexpr TPlanarLayout kPlanar[] = {
    {DibFourCC('Y', 'V', 'U', '9'), 4, true},
    {DibFourCC('Y', 'V', '1', '2'), 2, true},
    {DibFourCC('I', '4', '2', '0'), 2, false},
    {DibFourCC('I', 'Y', 'U', 'V'), 2, false},
};

const TPackedLayout* FindPacked(uint32_t c) {
  for (const auto& p : kPacked)
    if (p.fourcc == c) return &p;
  return nullptr;
}
const TPlanarLayout* FindPlanar(uint32_t c) {
  for (const auto& p : kPlanar)
    if (p.fourcc == c) return &p;
  return nullptr;
}

void PutPixel(uint8_t* row, int32_t x, uint8_t y, uint8_t u, uint8_t v) {
  TIMRGB c = YUVToRGB(y, u, v);
  row[3 * x] = c.Blue;
  row[3 * x + 1] = c.Green;
  row[3 * x + 2] = c.Red;
}
}  // namespace

bool IsYuvCompression(uint32_t compression) {
  return FindPacked(compression) != nullptr || FindPlanar(compression) != nullptr;
}

long double YuvDataSize(const TDibView& view) {
  const int64_t w = view.width, h = view.height;
  if (const TPackedLayout* p = FindPacked(view.compression))
    return static_cast<long double>(w / p->pixels) * p->bytes * h;
  if (const TPlanarLayout* p = FindPlanar(view.compression))
    return static_cast<long double>(w) * h + 2.0L * (w / p->subsample) * (h / p->subsample);
  return 0;
}

bool DecodeYuv(const TDibView& view, const TRowSink& rowAt) {
  const int64_t w = view.width, h = view.height;
  if (const TPackedLayout* p = FindPacked(view.compression)) {
    const int64_t macros = w / p->pixels;
    const int64_t rowBytes = macros * p->bytes;
    if (static_cast<long double>(rowBytes) * h > static_cast<long double>(view.dataSize)) return false;
    // A header with a negative height turns the layout's row order around.
    const bool bottomUp = p->bottomUp != view.topDown;
    TMacro m{};
    for (int64_t r = 0; r < h; ++r) {
      uint8_t* row = rowAt(static_cast<int32_t>(bottomUp ? h - 1 - r : r));
      if (!row) continue;
      const uint8_t* src = view.data + r * rowBytes;
      for (int64_t k = 0; k < macros; ++k) {
        p->unpack(src + k * p->bytes, m);
        for (int32_t i = 0; i < p->pixels; ++i)
          PutPixel(row, static_cast<int32_t>(k * p->pixels + i), m.y[i], m.u[i], m.v[i]);
      }
    }
    return true;
  }
  if (const TPlanarLayout* p = FindPlanar(view.compression)) {
    const int64_t cw = w / p->subsample, ch = h / p->subsample;
    const long double need = static_cast<long double>(w) * h + 2.0L * cw * ch;
    if (need > static_cast<long double>(view.dataSize)) return false;
    const uint8_t* yPlane = view.data;
    const uint8_t* first = yPlane + w * h;
    const uint8_t* second = first + cw * ch;
    const uint8_t* uPlane = p->vFirst ? second : first;
    const uint8_t* vPlane = p->vFirst ? first : second;
    for (int64_t r = 0; r < h; ++r) {
      uint8_t* row = rowAt(static_cast<int32_t>(view.topDown ? h - 1 - r : r));
      if (!row) continue;
      const int64_t cr = std::min(r / p->subsample, ch - 1);
      for (int64_t x = 0; x < w; ++x) {
        uint8_t u = 128, v = 128;
        if (cw > 0 && ch > 0) {
          const int64_t cx = std::min(x / p->subsample, cw - 1);
          u = uPlane[cr * cw + cx];
          v = vPlane[cr * cw + cx];
        }
        PutPixel(row, static_cast<int32_t>(x), yPlane[r * w + x], u, v);
      }
    }
    return true;
  }
  return false;
}

}  // namespace dibdetail
