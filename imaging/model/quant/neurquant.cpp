// NeuQuant colour quantization network.
#include "imaging/model/quant/neurquant.h"

#include <algorithm>
#include <cstdlib>

#include "platform/sysutils.h"

std::atomic<int32_t> QuantizerMethod{-1};
std::atomic<int32_t> NeuQuantQuality{-1};

namespace detail {
namespace {

void NeuQuantInit(NeuQuantNet& net, int32_t n, int32_t width, int32_t height, int32_t sampleFac) {
  net.NetSize = n;
  net.MaxNetPos = n - 1;
  net.InitRad = n >> 3;
  net.InitRadius = net.InitRad << 6;
  net.SampleFac = sampleFac;
  net.AlphaDec = 30 + (sampleFac - 1) / 3;
  net.Width = width;
  net.Height = height;
  net.LengthCount = 3 * int64_t{width} * height;
  net.Network.assign(static_cast<size_t>(n), {0, 0, 0, 0});
  net.Bias.assign(static_cast<size_t>(n), 0);
  net.Freq.assign(static_cast<size_t>(n), 0);
  net.RadPower.assign(static_cast<size_t>(net.InitRad), 0);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = (i << 12) / n;
    net.Network[i] = {v, v, v, 0};
    net.Freq[i] = 65536 / n;
    net.Bias[i] = 0;
  }
}

// The neuron nearest to (b, g, r), biased toward rarely chosen neurons; also
// updates the frequencies and biases.
int32_t NeuQuantContest(NeuQuantNet& net, int32_t b, int32_t g, int32_t r) {
  int32_t bestd = INT32_MAX;
  int32_t bestbiasd = INT32_MAX;
  int32_t bestpos = -1;
  int32_t bestbiaspos = -1;
  for (int32_t i = 0; i < net.NetSize; ++i) {
    const auto& n = net.Network[i];
    const int32_t dist = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
    if (dist < bestd) {
      bestd = dist;
      bestpos = i;
    }
    const int32_t biasdist = dist - (net.Bias[i] >> 12);
    if (biasdist < bestbiasd) {
      bestbiasd = biasdist;
      bestbiaspos = i;
    }
    const int32_t betafreq = net.Freq[i] >> 10;
    net.Freq[i] -= betafreq;
    net.Bias[i] += betafreq << 10;
  }
  net.Freq[bestpos] += 64;
  net.Bias[bestpos] -= 65536;
  return bestbiaspos;
}

void NeuQuantAlterSingle(NeuQuantNet& net, int32_t alpha, int32_t j, int32_t b, int32_t g,
                         int32_t r) {
  auto& n = net.Network[j];
  n[0] -= (alpha * (n[0] - b)) / 1024;
  n[1] -= (alpha * (n[1] - g)) / 1024;
  n[2] -= (alpha * (n[2] - r)) / 1024;
}

void NeuQuantAlterNeighbours(NeuQuantNet& net, int32_t rad, int32_t j, int32_t b, int32_t g,
                             int32_t r) {
  const int32_t lo = std::max(j - rad, -1);
  const int32_t hi = std::min(j + rad, net.NetSize);
  int32_t up = j + 1;
  int32_t down = j - 1;
  int32_t k = 1;
  auto alter = [&](int32_t index, int32_t a) {
    auto& n = net.Network[index];
    n[0] -= (a * (n[0] - b)) / 262144;
    n[1] -= (a * (n[1] - g)) / 262144;
    n[2] -= (a * (n[2] - r)) / 262144;
  };
  while (up < hi || down > lo) {
    const int32_t a = net.RadPower[k];
    ++k;
    if (up < hi) alter(up++, a);
    if (down > lo) alter(down--, a);
  }
}

void FillRadPower(NeuQuantNet& net, int32_t rad, int32_t alpha) {
  for (int32_t k = 0; k < rad; ++k)
    net.RadPower[k] = alpha * (((rad * rad - k * k) << 8) / (rad * rad));
}

void NeuQuantLearn(NeuQuantNet& net, const TIMRgbRowSource& src) {
  const int64_t pixels = int64_t{net.Width} * net.Height;
  const int64_t samplePixels = net.LengthCount / (3 * int64_t{net.SampleFac});
  int64_t delta = samplePixels / 100;
  if (delta == 0) delta = 1;
  int32_t alpha = 1024;
  int32_t radius = net.InitRadius;
  int32_t rad = radius >> 6;
  if (rad <= 1) rad = 0;
  FillRadPower(net, rad, alpha);

  // A prime step that does not divide the data length spreads the samples
  // over the whole image without a random source.
  int64_t step;
  if (net.LengthCount % 499 != 0) step = 499;
  else if (net.LengthCount % 491 != 0) step = 491;
  else if (net.LengthCount % 487 != 0) step = 487;
  else step = 503;

  int64_t p = 0;
  for (int64_t i = 0; i < samplePixels; ++i) {
    int64_t row = p / net.Width;
    if (row >= net.Height) row %= net.Height;
    const int64_t column = p % net.Width;
    const uint8_t* px = src.Row(static_cast<int32_t>(row)) + column * 3;
    const int32_t b = px[0] << 4;
    const int32_t g = px[1] << 4;
    const int32_t r = px[2] << 4;
    const int32_t j = NeuQuantContest(net, b, g, r);
    NeuQuantAlterSingle(net, alpha, j, b, g, r);
    if (rad != 0) NeuQuantAlterNeighbours(net, rad, j, b, g, r);
    p += step;
    if (p >= pixels) p -= pixels;
    if ((i + 1) % delta == 0) {
      alpha -= alpha / net.AlphaDec;
      radius -= radius / 30;
      rad = radius >> 6;
      if (rad <= 1) rad = 0;
      FillRadPower(net, rad, alpha);
    }
  }
}

void NeuQuantUnbias(NeuQuantNet& net) {
  for (int32_t i = 0; i < net.NetSize; ++i) {
    auto& n = net.Network[i];
    // Learning keeps every channel between two samples, so 0..255 after the
    // shift; the clamp only protects the green index below.
    for (int c = 0; c < 3; ++c) n[c] = std::clamp(n[c] >> 4, 0, 255);
    n[3] = i;
  }
}

void NeuQuantBuildIndex(NeuQuantNet& net) {
  const int32_t n = net.NetSize;
  int32_t previous = 0;
  int32_t start = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t smallPos = i;
    int32_t smallVal = net.Network[i][1];
    for (int32_t j = i + 1; j < n; ++j) {
      if (net.Network[j][1] < smallVal) {
        smallPos = j;
        smallVal = net.Network[j][1];
      }
    }
    if (smallPos != i) std::swap(net.Network[i], net.Network[smallPos]);
    if (smallVal != previous) {
      net.NetIndex[previous] = (start + i) >> 1;
      for (int32_t j = previous + 1; j < smallVal; ++j) net.NetIndex[j] = i;
      previous = smallVal;
      start = i;
    }
  }
  net.NetIndex[previous] = (start + net.MaxNetPos) >> 1;
  for (int32_t j = previous + 1; j < 256; ++j) net.NetIndex[j] = net.MaxNetPos;
}

}  // namespace
}  // namespace detail

int32_t NeuQuantSamplingFactor(int64_t PixelCount) {
  if (PixelCount < 2000) return 1;
  const long double v = 13.0L * static_cast<long double>(PixelCount - 2000) / 148000.0L + 2.0L;
  return static_cast<int32_t>(std::clamp<int64_t>(Round(v), 1, 30));
}

std::unique_ptr<NeuQuantNet> BuildNeuQuantPalette(const TIMRgbRowSource& Source, TIMRGB* Palette,
                                                  int32_t NColors, int32_t Quality) {
  const int32_t n = std::clamp(NColors, 1, 65536);
  const int32_t width = std::max(Source.Width, 0);
  const int32_t height = std::max(Source.Height, 0);
  int32_t sampleFac;
  if (Quality == -1) {
    sampleFac = NeuQuantSamplingFactor(int64_t{width} * height);
  } else {
    const long double q = std::clamp(Quality, 0, 100);
    sampleFac = static_cast<int32_t>(Trunc((100.0L - q) / 100.0L * 29.0L)) + 1;
  }
  auto net = std::make_unique<NeuQuantNet>();
  detail::NeuQuantInit(*net, n, width, height, sampleFac);
  if (width > 0 && height > 0) detail::NeuQuantLearn(*net, Source);
  detail::NeuQuantUnbias(*net);
  for (int32_t i = 0; i < n; ++i) {
    Palette[i].Blue = static_cast<uint8_t>(net->Network[i][0]);
    Palette[i].Green = static_cast<uint8_t>(net->Network[i][1]);
    Palette[i].Red = static_cast<uint8_t>(net->Network[i][2]);
  }
  detail::NeuQuantBuildIndex(*net);
  return net;
}

int32_t NeuQuantColorIndex(const NeuQuantNet& Net, const TIMRGB& Color) {
  const int32_t b = Color.Blue;
  const int32_t g = Color.Green;
  const int32_t r = Color.Red;
  const int32_t n = Net.NetSize;
  int32_t bestd = 1000;
  int32_t best = -1;
  int32_t up = Net.NetIndex[g];
  int32_t down = up - 1;
  // A neuron whose green lies gApart from g (the distance along the sorted
  // axis) becomes the best when its whole distance is smaller; the blue and
  // red terms are added only while the sum can still win.
  auto consider = [&](const auto& p, int32_t gApart) {
    int32_t dist = std::abs(gApart) + std::abs(p[0] - b);
    if (dist >= bestd) return;
    dist += std::abs(p[2] - r);
    if (dist >= bestd) return;
    bestd = dist;
    best = p[3];
  };
  // Outward from the index of g in both directions, each direction ending
  // where green alone is as far as the best found.
  while (up < n || down >= 0) {
    if (up < n) {
      const auto& p = Net.Network[up];
      if (p[1] - g >= bestd) {
        up = n;
      } else {
        ++up;
        consider(p, p[1] - g);
      }
    }
    if (down >= 0) {
      const auto& p = Net.Network[down];
      if (g - p[1] >= bestd) {
        down = -1;
      } else {
        --down;
        consider(p, g - p[1]);
      }
    }
  }
  return best;
}
