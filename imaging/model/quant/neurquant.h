// Colour quantization: TIMQuantizer builds a palette of at most NColors
// entries for an image and then maps colours to palette indexes. It keeps an
// im8p source's palette, gives gray sources a ramp, takes the exact colours
// when there are few enough, and otherwise runs NeuQuant (a Kohonen
// self-organising network, here) or the box-split quantizer (stdquant.h).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/model/core/imdefs.h"
#include "imaging/model/quant/stdquant.h"

class TIMBitmap;

// Process-wide choices (the I/O unit sets both to -1 at start-up):
// QuantizerMethod -1 automatic (box split below 128 colours, NeuQuant from
// 128), 0 NeuQuant, 1 box split, any other value as 0; NeuQuantQuality -1
// picks the sampling factor from the pixel count, else 0..100 (100 learns
// every pixel).
extern std::atomic<int32_t> QuantizerMethod;
extern std::atomic<int32_t> NeuQuantQuality;

// The NeuQuant network. All arithmetic is signed 32-bit integer except the
// pixel counts and positions, which are 64-bit so that images above 700
// megapixels are sampled correctly. Channels are held x 16 while learning.
struct NeuQuantNet {
  int32_t NetSize = 0;     // n = NColors
  int32_t MaxNetPos = 0;   // n - 1
  int32_t InitRad = 0;     // n shr 3
  int32_t InitRadius = 0;  // InitRad shl 6
  int32_t AlphaDec = 0;
  int64_t LengthCount = 0;  // 3 x Width x Height
  int32_t SampleFac = 1;    // 1..30
  std::vector<std::array<int32_t, 4>> Network;  // blue, green, red, palette index
  std::array<int32_t, 256> NetIndex{};
  std::vector<int32_t> Bias;
  std::vector<int32_t> Freq;
  std::vector<int32_t> RadPower;
  int32_t Width = 0;
  int32_t Height = 0;
};

// Sampling factor for P pixels under automatic quality: 1 below 2000
// pixels, else round-half-even(13 (P - 2000) / 148000 + 2) clamped to 1..30.
int32_t NeuQuantSamplingFactor(int64_t PixelCount);

// Learns a network of NColors (1..65536) neurons from Source, writes Palette
// entries 0..NColors-1 and returns the network ready for look-ups. Quality
// -1 is automatic, else 0..100 (clamped).
std::unique_ptr<NeuQuantNet> BuildNeuQuantPalette(const TIMRgbRowSource& Source, TIMRGB* Palette,
                                                  int32_t NColors, int32_t Quality);
// The palette index of the nearest neuron (green index bounded search).
int32_t NeuQuantColorIndex(const NeuQuantNet& Net, const TIMRGB& Color);

// Palette builder and colour-to-index map for one source image. The source
// is borrowed and must stay alive (and unchanged) while ColorIndex is used.
class TIMQuantizer {
 public:
  // Decides the mode and fills Palette, which must have room for NColors
  // entries (at least 1); entries past those the chosen way fills keep what
  // the caller had there. Modes, in order: an im24RGB colour image with at
  // most NColors distinct colours keeps them (first seen from the top row
  // down); one with more runs the quantizer QuantizerMethod picks (box split
  // only up to 256 colours); an im8p source copies its palette; any other
  // gray source gets the ramp trunc(256 / NColors x i); a colour imRGB48
  // source leaves Palette alone.
  TIMQuantizer(TIMBitmap& Source, TIMRGB* Palette, int32_t NColors);
  ~TIMQuantizer();
  TIMQuantizer(const TIMQuantizer&) = delete;
  TIMQuantizer& operator=(const TIMQuantizer&) = delete;

  // The palette index for Color by the mode chosen at creation: the exact
  // colour's position (-1 when absent); for an im8p source the first equal
  // palette entry (the entry count when none); for a gray source
  // trunc(Red x NColors / 256); else the quantizer's answer; 0 otherwise.
  int32_t ColorIndex(const TIMRGB& Color);

  int32_t Method = 0;  // 0 NeuQuant, 1 box split (set only when a quantizer runs)
  bool IsGray = false;
  int32_t NColors = 0;
  TIMBitmap* Source = nullptr;
  // The exact colours in first-seen order; empty unless in exact mode.
  std::vector<TIMRGB> ExactColors;

 private:
  bool exact_ = false;
  bool paletteSource_ = false;  // an im8p source: look-ups search its palette
  std::unique_ptr<NeuQuantNet> net_;
  std::unique_ptr<BoxSplitState> box_;
  // Open-addressing table of packed colours (-1 = empty) to their exact-list
  // positions, and the last look-up: runs of one colour are common.
  std::vector<int32_t> hashKeys_;
  std::vector<int32_t> hashValues_;
  int32_t lastKey_ = -1;
  int32_t lastIndex_ = 0;
  std::vector<TIMRGB> sourcePalette_;
  // Direct-mapped memo of NeuQuant answers (packed colour, index; key -1 =
  // empty): neighbouring pixels of photographs repeat colours, and the
  // network search costs far more than this look-up.
  std::vector<int64_t> netMemo_;
};

