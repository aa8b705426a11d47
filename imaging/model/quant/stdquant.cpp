// Box-split quantizer.
#include "imaging/model/quant/stdquant.h"

#include <algorithm>

#include "platform/sysutils.h"

namespace detail {
namespace {

constexpr int32_t kCells = 32768;

int32_t CellIndex(int32_t r, int32_t g, int32_t b) { return (r << 10) | (g << 5) | b; }

void Histogram(BoxSplitState& s, const TIMRgbRowSource& src) {
  ColorBox& box = s.Boxes[0];
  for (auto& ch : box.ChannelHist) std::fill(std::begin(ch), std::end(ch), 0);
  for (int32_t y = 0; y < src.Height; ++y) {
    const uint8_t* p = src.Row(y);
    for (int32_t x = 0; x < src.Width; ++x, p += 3) {
      const int32_t b = p[0] >> 3;
      const int32_t g = p[1] >> 3;
      const int32_t r = p[2] >> 3;
      ++box.ChannelHist[0][r];
      ++box.ChannelHist[1][g];
      ++box.ChannelHist[2][b];
      ++s.Histogram[CellIndex(r, g, b)];
    }
  }
}

// Score and means of a box from its channel histograms. A box without pixels
// keeps its means.
void BoxStatistics(ColorBox& box, int64_t pixelCount) {
  box.Score = 0.0;
  if (box.Count == 0) return;
  for (int c = 0; c < 3; ++c) {
    double s1 = 0.0;
    double s2 = 0.0;
    for (int32_t v = box.Lo[c]; v < box.Hi[c]; ++v) {
      const double h = static_cast<double>(box.ChannelHist[c][v]);
      s1 += v * h;
      s2 += static_cast<double>(v) * v * h;
    }
    box.Mean[c] = s1 / static_cast<double>(box.Count);
    box.Score += s2 - box.Mean[c] * box.Mean[c] * static_cast<double>(box.Count);
  }
  box.Score /= static_cast<double>(pixelCount);
}

// Shrinks each channel range to the values that hold pixels (32 and 1 when
// none does).
void TightenRanges(ColorBox& box) {
  for (int c = 0; c < 3; ++c) {
    int32_t lo = 32;
    int32_t hi = 1;
    for (int32_t v = 0; v < 32; ++v) {
      if (box.ChannelHist[c][v] != 0) {
        if (lo == 32) lo = v;
        hi = v + 1;
      }
    }
    box.Lo[c] = lo;
    box.Hi[c] = hi;
  }
}

int32_t RoundToInt(double v) { return static_cast<int32_t>(Round(static_cast<long double>(v))); }

// A trial cut of `box` across channel c into lower and upper halves.
bool SplitBoxOnAxis(const BoxSplitState& s, const ColorBox& box, int c, ColorBox& lower,
                    ColorBox& upper) {
  if (box.Hi[c] == box.Lo[c] + 1) return false;
  const int32_t m1 = RoundToInt((box.Lo[c] + box.Mean[c]) * 0.5);
  const int32_t m2 = RoundToInt((box.Mean[c] + box.Hi[c]) * 0.5);
  int64_t cum = 0;
  for (int32_t v = box.Lo[c]; v < m1; ++v) cum += box.ChannelHist[c][v];
  int32_t cut = m1;
  int64_t lowCount = box.Count;
  double best = -1.0;
  double m = 0.0;
  // The running sum reaches Count at the highest occupied value, so the
  // scan ends there; the bound on v only guards the table.
  for (int32_t v = m1; v <= m2 && v < 32; ++v) {
    cum += box.ChannelHist[c][v];
    if (cum == box.Count) break;
    m += static_cast<double>(box.ChannelHist[c][v]) * v / static_cast<double>(box.Count);
    const double d = box.Mean[c] - m;
    const double score =
        static_cast<double>(cum) / static_cast<double>(box.Count - cum) * d * d;
    if (score > best) {
      best = score;
      cut = v;
      lowCount = cum;
    }
  }
  lower = box;
  lower.Count = lowCount;
  lower.Hi[c] = cut + 1;
  upper = box;
  upper.Count = box.Count - lowCount;
  upper.Lo[c] = cut + 1;
  if (lower.Count == 0 || upper.Count == 0) return false;

  for (auto& ch : lower.ChannelHist) std::fill(std::begin(ch), std::end(ch), 0);
  for (int32_t r = lower.Lo[0]; r < lower.Hi[0]; ++r) {
    for (int32_t g = lower.Lo[1]; g < lower.Hi[1]; ++g) {
      for (int32_t b = lower.Lo[2]; b < lower.Hi[2]; ++b) {
        const int64_t h = s.Histogram[CellIndex(r, g, b)];
        if (h == 0) continue;
        lower.ChannelHist[0][r] += h;
        lower.ChannelHist[1][g] += h;
        lower.ChannelHist[2][b] += h;
        upper.ChannelHist[0][r] -= h;
        upper.ChannelHist[1][g] -= h;
        upper.ChannelHist[2][b] -= h;
      }
    }
  }
  TightenRanges(lower);
  TightenRanges(upper);
  BoxStatistics(lower, s.PixelCount);
  BoxStatistics(upper, s.PixelCount);
  return true;
}

// Splits box `index` into itself and box `k` across the channel whose halves
// have the smallest total score (ties: red, then green, then blue).
bool SplitBox(BoxSplitState& s, int32_t index, int32_t k) {
  ColorBox& box = s.Boxes[index];
  if (box.Score == 0.0 || box.Count == 0) {
    box.Score = 0.0;
    return false;
  }
  bool found = false;
  double bestSum = 0.0;
  ColorBox bestLower;
  ColorBox bestUpper;
  for (int c = 0; c < 3; ++c) {
    ColorBox lower;
    ColorBox upper;
    if (!SplitBoxOnAxis(s, box, c, lower, upper)) continue;
    const double sum = lower.Score + upper.Score;
    if (!found || sum < bestSum) {
      found = true;
      bestSum = sum;
      bestLower = lower;
      bestUpper = upper;
    }
  }
  if (!found) {
    box.Score = 0.0;
    return false;
  }
  s.Boxes[index] = bestLower;
  s.Boxes[k] = bestUpper;
  return true;
}

void SplitBoxes(BoxSplitState& s) {
  int32_t k = 1;
  while (k < s.MaxColors) {
    int32_t bestIndex = -1;
    double bestScore = 0.0;
    for (int32_t i = 0; i < k; ++i) {
      if (s.Boxes[i].Score > bestScore) {
        bestScore = s.Boxes[i].Score;
        bestIndex = i;
      }
    }
    if (bestIndex < 0) break;
    if (SplitBox(s, bestIndex, k)) ++k;
  }
  s.BoxCount = k;
}

void BuildInverseMap(BoxSplitState& s) {
  for (int32_t i = 0; i < s.BoxCount; ++i) {
    const ColorBox& box = s.Boxes[i];
    for (int32_t r = box.Lo[0]; r < box.Hi[0]; ++r)
      for (int32_t g = box.Lo[1]; g < box.Hi[1]; ++g)
        for (int32_t b = box.Lo[2]; b < box.Hi[2]; ++b)
          s.InverseMap[CellIndex(r, g, b)] = static_cast<uint8_t>(i);
  }
}

uint8_t PaletteChannel(double mean) {
  return static_cast<uint8_t>(std::clamp(RoundToInt(mean), 0, 31) << 3);
}

}  // namespace
}  // namespace detail

std::unique_ptr<BoxSplitState> BuildBoxSplitPalette(const TIMRgbRowSource& Source, TIMRGB* Palette,
                                                    int32_t MaxColors) {
  auto s = std::make_unique<BoxSplitState>();
  s->Histogram.assign(detail::kCells, 0);
  s->Boxes.assign(kBoxSplitMaxColors, ColorBox{});
  s->InverseMap.assign(detail::kCells, 0);
  s->Width = std::max(Source.Width, 0);
  s->Height = std::max(Source.Height, 0);
  s->PixelCount = int64_t{s->Width} * s->Height;
  s->MaxColors = std::clamp(MaxColors, 1, kBoxSplitMaxColors);

  if (s->PixelCount > 0) detail::Histogram(*s, Source);
  ColorBox& first = s->Boxes[0];
  for (int c = 0; c < 3; ++c) {
    first.Lo[c] = 0;
    first.Hi[c] = 32;
  }
  first.Count = s->PixelCount;
  detail::BoxStatistics(first, s->PixelCount);
  detail::SplitBoxes(*s);
  for (int32_t i = 0; i < s->BoxCount; ++i) {
    const ColorBox& box = s->Boxes[i];
    Palette[i].Red = detail::PaletteChannel(box.Mean[0]);
    Palette[i].Green = detail::PaletteChannel(box.Mean[1]);
    Palette[i].Blue = detail::PaletteChannel(box.Mean[2]);
  }
  detail::BuildInverseMap(*s);
  return s;
}

int32_t BoxSplitColorIndex(const BoxSplitState& State, const TIMRGB& Color) {
  return State.InverseMap[((Color.Red >> 3) << 10) | ((Color.Green >> 3) << 5) | (Color.Blue >> 3)];
}
