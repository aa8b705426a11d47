#include "imaging/model/filters/imfilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitmap_plain.h"
#include "platform/encoding.h"
#include "platform/sysutils.h"

std::vector<Kernel3x3> FilterPresets;
TStringList FilterPresetNames;

namespace {
struct TPresetRow {
  const char* name;
  int32_t k[9];
  int32_t divisor;
};
constexpr TPresetRow kPresets[] = {
    {"None", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 0},
    {"Blur", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9},
    {"Edges", {1, 1, 1, 1, -8, 1, 1, 1, 1}, 1},
    {"Emboss", {-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1},
    {"High Pass 1", {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
    {"High Pass 2", {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1},
    {"High Pass 3", {1, -2, 1, -2, 5, -2, 1, -2, 1}, 1},
    {"Low Pass 1", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 10},
    {"Low Pass 2", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},
};
constexpr int32_t kPresetCount = static_cast<int32_t>(std::size(kPresets));

Kernel3x3 KernelOf(const TPresetRow& row) {
  Kernel3x3 k;
  std::copy(std::begin(row.k), std::end(row.k), k.Coefficients);
  k.Divisor = row.divisor;
  return k;
}
}  // namespace

void BuildFilterPresets() {
  FreeFilterPresets();
  for (const auto& p : kPresets) {
    FilterPresets.push_back(KernelOf(p));
    FilterPresetNames.Add(p.name);
  }
}

Kernel3x3 FilterPreset(int32_t index) {
  if (index < 0 || index >= kPresetCount) index = 0;
  if (static_cast<size_t>(index) < FilterPresets.size()) return FilterPresets[static_cast<size_t>(index)];
  return KernelOf(kPresets[index]);
}

void FreeFilterPresets() {
  FilterPresets.clear();
  FilterPresetNames.Clear();
}

void StartupProcessingUnit() {
  BuildMonoExpandTable();
  BuildFilterPresets();
}

void ShutdownProcessingUnit() {
  FreeFilterPresets();
  ClearMonoExpandTable();
}

void OpaqueBounds(TIMBitmap& bitmap, TRect& rect) {
  const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  rect = TRect{0, 0, w - 1, h - 1};
  if (!bitmap.HasAlphaBitmap() || bitmap.IsEmpty()) return;
  const TPlainImage a = BitmapToPlain(*bitmap.GetAlphaBitmap());
  if (a.Width < w || a.Height < h || a.BitsPerPixel != 8) return;
  auto columnClear = [&](int32_t x) {
    for (int32_t y = 0; y < h; ++y)
      if (a.Row(y)[x] != 0) return false;
    return true;
  };
  auto rowClear = [&](int32_t y) {
    const uint8_t* r = a.Row(y);
    return std::all_of(r, r + w, [](uint8_t v) { return v == 0; });
  };
  while (rect.Left < w && columnClear(rect.Left)) ++rect.Left;
  while (rect.Right >= 0 && columnClear(rect.Right)) --rect.Right;
  while (rect.Top < h && rowClear(rect.Top)) ++rect.Top;
  while (rect.Bottom >= 0 && rowClear(rect.Bottom)) --rect.Bottom;
}

void MatchChannelHistogram(TIMBitmap& bitmap, int32_t channel, const int32_t histogram[256], int32_t count) {
  const TIMPixelFormatKind f = bitmap.GetPixelFormat();
  if ((f != im24RGB && f != imRGB48) || bitmap.IsEmpty() || channel < 0 || channel > 2 || count < 1) return;
  const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  // Position of the channel's byte: im24RGB is blue, green, red; imRGB48 is
  // red, green, blue in words, of which the high byte is used.
  const int32_t stride = f == im24RGB ? 3 : 6;
  const int32_t offset = f == im24RGB ? channel : 4 - 2 * channel;
  auto read = [&](const uint8_t* row, int32_t x) -> int32_t {
    if (f == im24RGB) return row[stride * x + offset];
    uint16_t word;
    std::memcpy(&word, row + stride * x + offset, 2);
    return word >> 8;
  };
  auto write = [&](uint8_t* row, int32_t x, int32_t v) {
    if (f == im24RGB) {
      row[stride * x + offset] = static_cast<uint8_t>(v);
    } else {
      const uint16_t word = static_cast<uint16_t>(v * 257);
      std::memcpy(row + stride * x + offset, &word, 2);
    }
  };
  int64_t own[256] = {};
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = bitmap.RowPointer(y);
    for (int32_t x = 0; x < w; ++x) ++own[read(row, x)];
  }
  const long double pixels = static_cast<long double>(w) * h;
  int32_t equalised[256];
  int64_t sum = 0;
  for (int i = 0; i < 256; ++i) {
    sum += own[i];
    equalised[i] = static_cast<int32_t>(static_cast<double>(sum * 255.0L / pixels));
  }
  double reference[256];
  int64_t refSum = 0;
  for (int i = 0; i < 256; ++i) {
    refSum += histogram[i];
    reference[i] = static_cast<double>(255.0L / count * refSum);
  }
  int32_t nearest[256];
  for (int i = 0; i < 256; ++i) {
    int32_t best = 0;
    double bestDist = std::fabs(i - reference[0]);
    for (int j = 1; j < 256; ++j) {
      const double d = std::fabs(i - reference[j]);
      if (d < bestDist) {
        bestDist = d;
        best = j;
      }
    }
    nearest[i] = best;
  }
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = bitmap.RowPointer(y);
    for (int32_t x = 0; x < w; ++x) write(row, x, nearest[std::clamp(equalised[read(row, x)], 0, 255)]);
  }
}

void MatchHistogram(TIMBitmap& reference, TIMBitmap& target) {
  if (reference.GetPixelFormat() != im24RGB || reference.IsEmpty() || target.IsEmpty()) return;
  const int64_t pixels = static_cast<int64_t>(reference.GetWidth()) * reference.GetHeight();
  if (pixels > std::numeric_limits<int32_t>::max()) return;
  int32_t hist[3][256] = {};
  for (int32_t y = 0; y < reference.GetHeight(); ++y) {
    const uint8_t* row = reference.RowPointer(y);
    for (int32_t x = 0; x < reference.GetWidth(); ++x)
      for (int c = 0; c < 3; ++c) ++hist[c][row[3 * x + c]];
  }
  for (int c = 0; c < 3; ++c) MatchChannelHistogram(target, c, hist[c], static_cast<int32_t>(pixels));
}

void ReorderChannels(TIMBitmap& bitmap, const std::string& order, TObject* sender,
                     const TIMProgressEvent& onProgress) {
  if (bitmap.GetPixelFormat() != im24RGB || bitmap.IsEmpty() || order.size() < 3) return;
  const std::string upper = AnsiUpperCase(order);
  int32_t source[3];
  for (int i = 0; i < 3; ++i) {
    const char c = upper[static_cast<size_t>(i)];
    source[i] = c == 'B' ? 0 : c == 'G' ? 1 : c == 'R' ? 2 : -1;
    if (source[i] < 0) return;
  }
  const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* p = bitmap.RowPointer(y);
    for (int32_t x = 0; x < w; ++x, p += 3) {
      const uint8_t old[3] = {p[0], p[1], p[2]};
      for (int i = 0; i < 3; ++i) p[i] = old[source[i]];
    }
    if (onProgress) onProgress(sender, static_cast<int32_t>(static_cast<int64_t>(y) * 100 / h));
  }
}

namespace {
// Where destination pixel (x, y) of the turned image comes from, for an
// image of w x h and an EXIF orientation 2..8.
void SourceOf(int32_t orientation, int32_t x, int32_t y, int32_t w, int32_t h, int32_t& sx, int32_t& sy) {
  switch (orientation) {
    case 2: sx = w - 1 - x; sy = y; break;
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;
    case 4: sx = x; sy = h - 1 - y; break;
    case 5: sx = y; sy = x; break;
    case 6: sx = y; sy = h - 1 - x; break;
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;
    case 8: sx = w - 1 - y; sy = x; break;
    default: sx = x; sy = y; break;
  }
}

TPlainImage Turn(const TPlainImage& s, int32_t orientation) {
  const bool swap = orientation >= 5;
  TPlainImage d(swap ? s.Height : s.Width, swap ? s.Width : s.Height, s.BitsPerPixel);
  const size_t bpp = static_cast<size_t>(s.BytesPerPixel());
  for (int32_t y = 0; y < d.Height; ++y)
    for (int32_t x = 0; x < d.Width; ++x) {
      int32_t sx, sy;
      SourceOf(orientation, x, y, s.Width, s.Height, sx, sy);
      if (s.BitsPerPixel == 1) d.SetBit(x, y, s.TestBit(sx, sy));
      else std::memcpy(d.At(x, y), s.At(sx, sy), bpp);
    }
  return d;
}

void TurnBitmap(TIMBitmap& image, int32_t orientation) {
  if (image.IsEmpty() || orientation < 2 || orientation > 8) return;
  const TIMPixelFormatKind format = image.GetPixelFormat();
  const std::vector<TIMRGB> palette = SavePalette(image);
  TPlainImage alpha;
  const bool hasAlpha = image.HasAlphaBitmap();
  if (hasAlpha) alpha = Turn(BitmapToPlain(*image.GetAlphaBitmap()), orientation);
  const TPlainImage turned = Turn(BitmapToPlain(image), orientation);
  if (!PlainToBitmap(turned, image, format, palette.empty() ? nullptr : palette.data())) return;
  if (hasAlpha) AttachPlainAlpha(image, alpha);
}
}  // namespace

void FlipBitmap(TIMBitmap& bitmap, uint8_t direction) {
  if (direction == 0) TurnBitmap(bitmap, 2);
  else if (direction == 1) TurnBitmap(bitmap, 4);
}

void ApplyExifOrientation(TIMBitmap& image, int32_t orientation) { TurnBitmap(image, orientation); }
