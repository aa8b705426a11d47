#include "imaging/view/display/imbackgrounds.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/sysutils.h"

namespace {

// A small fixed-seed generator: the dialog backgrounds only need noise that
// looks random, and tests need the same pixels every run.
class TNoise {
 public:
  // 0 .. range - 1; 0 for range <= 0.
  int32_t Next(int32_t range) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    if (range <= 0) return 0;
    return static_cast<int32_t>((state_ >> 33) % static_cast<uint64_t>(range));
  }

 private:
  uint64_t state_ = 0x2545F4914F6CDD1DULL;
};
}  // namespace

TFontStyles LogFontToStyles(const TLogFont* logFont) {
  TFontStyles styles;
  if (!logFont) return styles;
  if (logFont->lfWeight >= 700) styles.insert(fsBold);
  if (logFont->lfItalic) styles.insert(fsItalic);
  if (logFont->lfUnderline) styles.insert(fsUnderline);
  if (logFont->lfStrikeOut) styles.insert(fsStrikeOut);
  return styles;
}

void GaussianRamp(int32_t n, int32_t low, int32_t high, double spread, std::vector<double>& values) {
  values.clear();
  if (n <= 0) return;
  values.resize(static_cast<size_t>(n));
  double m = 0;
  for (int32_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n * 2 - 1;
    double st = spread * t;
    double w = std::exp(-(st * st) / 2) / (spread * std::sqrt(2 * std::numbers::pi));
    values[static_cast<size_t>(i)] = w;
    if (i == 0 || w > m) m = w;
  }
  for (auto& v : values) v = v / m * (high - low) + low;
}

void FillStripedBackground(TBitmap& bitmap, int32_t width, int32_t height) {
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(width, height);
  std::vector<double> ramp;
  GaussianRamp(4, 130, 255, 0.5, ramp);
  uint8_t levels[4];
  for (int i = 0; i < 4; ++i) levels[i] = static_cast<uint8_t>(TruncClamp32(ramp[static_cast<size_t>(i)]));
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    std::memset(bitmap.ScanLine(y), levels[y % 4], static_cast<size_t>(bitmap.Width()) * 3);
}

void FillNoiseBackground(TBitmap& bitmap, int32_t width, int32_t height) {
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(width, height);
  const int32_t w = bitmap.Width();
  std::vector<double> ramp;
  GaussianRamp(w, 160, 208, 3, ramp);
  TNoise noise;
  int32_t offset = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    uint8_t* p = bitmap.ScanLine(y);
    int32_t counter = 0;
    for (int32_t x = 0; x < w; ++x) {
      int32_t v = TruncClamp32(ramp[static_cast<size_t>(x)]) + offset;
      uint8_t g = ClampToByte(v);
      p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = g;
      ++counter;
      if (counter > 100 + noise.Next(w)) {
        offset = noise.Next(11);
        counter = 0;
      }
    }
  }
}
