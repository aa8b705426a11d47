// TIMQuantizer: choice of the palette-building way and colour look-up.
#include <algorithm>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/quant/neurquant.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

int32_t HashSlot(int32_t key, size_t mask) {
  return static_cast<int32_t>((static_cast<uint32_t>(key) * 2654435761u >> 8) & mask);
}

TIMRgbRowSource RowsOf(TIMBitmap& bitmap) {
  return {bitmap.GetWidth(), bitmap.GetHeight(),
          [&bitmap](int32_t y) -> const uint8_t* { return bitmap.RowPointer(y); }};
}

}  // namespace
}  // namespace detail

TIMQuantizer::TIMQuantizer(TIMBitmap& Source_, TIMRGB* Palette, int32_t NColors_) {
  Source = &Source_;
  NColors = std::max(NColors_, 1);
  IsGray = Source_.IsGrayscale();
  const TIMPixelFormatKind format = Source_.GetPixelFormat();
  const int32_t width = Source_.GetWidth();
  const int32_t height = Source_.GetHeight();

  if (!IsGray && format == im24RGB) {
    // The exact colours, as long as there are no more than NColors.
    size_t slots = 64;
    while (slots < static_cast<size_t>(NColors) * 4) slots <<= 1;
    hashKeys_.assign(slots, -1);
    hashValues_.assign(slots, 0);
    const size_t mask = slots - 1;
    bool fits = true;
    int32_t last = -1;
    for (int32_t y = 0; y < height && fits; ++y) {
      const uint8_t* p = Source_.RowPointer(y);
      for (int32_t x = 0; x < width; ++x, p += 3) {
        const int32_t key = p[0] | (p[1] << 8) | (p[2] << 16);
        if (key == last) continue;
        last = key;
        size_t slot = static_cast<size_t>(detail::HashSlot(key, mask));
        while (hashKeys_[slot] != -1 && hashKeys_[slot] != key) slot = (slot + 1) & mask;
        if (hashKeys_[slot] == key) continue;
        if (static_cast<int32_t>(ExactColors.size()) >= NColors) {
          fits = false;
          break;
        }
        hashKeys_[slot] = key;
        hashValues_[slot] = static_cast<int32_t>(ExactColors.size());
        ExactColors.push_back(TIMRGB{p[0], p[1], p[2]});
      }
    }
    if (fits) {
      exact_ = true;
      std::copy(ExactColors.begin(), ExactColors.end(), Palette);
      return;
    }
    ExactColors.clear();
    ExactColors.shrink_to_fit();
    hashKeys_.clear();
    hashValues_.clear();

    int32_t method = QuantizerMethod;
    if (method == -1) method = NColors < 128 ? 1 : 0;
    if (method != 1) method = 0;
    // The box split has room for 256 boxes; larger palettes learn with NeuQuant.
    if (method == 1 && NColors > kBoxSplitMaxColors) method = 0;
    Method = method;
    if (method == 1) box_ = BuildBoxSplitPalette(detail::RowsOf(Source_), Palette, NColors);
    else net_ = BuildNeuQuantPalette(detail::RowsOf(Source_), Palette, NColors, NeuQuantQuality);
    return;
  }

  if (format == im8p) {
    paletteSource_ = true;
    const int32_t count = std::min(NColors, Source_.GetPaletteCount());
    for (int32_t i = 0; i < count; ++i) Source_.GetPaletteEntry(i, Palette[i]);
    sourcePalette_.resize(static_cast<size_t>(Source_.GetPaletteCount()));
    for (int32_t i = 0; i < Source_.GetPaletteCount(); ++i) Source_.GetPaletteEntry(i, sourcePalette_[i]);
  } else if (IsGray) {
    for (int32_t i = 0; i < NColors; ++i) {
      const long double v = 256.0L / NColors * i;
      const auto c = static_cast<uint8_t>(Trunc(v));
      Palette[i] = TIMRGB{c, c, c};
    }
  }
}

TIMQuantizer::~TIMQuantizer() = default;

int32_t TIMQuantizer::ColorIndex(const TIMRGB& Color) {
  if (exact_) {
    const int32_t key = PackRGB(Color);
    if (key == lastKey_) return lastIndex_;
    const size_t mask = hashKeys_.size() - 1;
    size_t slot = static_cast<size_t>(detail::HashSlot(key, mask));
    int32_t index = -1;
    while (hashKeys_[slot] != -1) {
      if (hashKeys_[slot] == key) {
        index = hashValues_[slot];
        break;
      }
      slot = (slot + 1) & mask;
    }
    lastKey_ = key;
    lastIndex_ = index;
    return index;
  }
  if (paletteSource_) {
    // The palette as it was at creation: a quantizer does not follow later
    // changes of its source.
    const auto n = static_cast<int32_t>(sourcePalette_.size());
    for (int32_t i = 0; i < n; ++i)
      if (sourcePalette_[i] == Color) return i;
    return n;
  }
  if (IsGray) return Color.Red * NColors / 256;
  if (net_) {
    constexpr size_t kMemoSlots = size_t{1} << 16;
    if (netMemo_.empty()) netMemo_.assign(kMemoSlots, -1);
    const int32_t key = PackRGB(Color);
    const size_t slot = static_cast<size_t>(detail::HashSlot(key, kMemoSlots - 1));
    const int64_t entry = netMemo_[slot];
    if (entry >= 0 && static_cast<int32_t>(entry >> 32) == key) return static_cast<int32_t>(entry & 0xFFFFFFFF);
    const int32_t index = NeuQuantColorIndex(*net_, Color);
    netMemo_[slot] = (int64_t{key} << 32) | static_cast<uint32_t>(index);
    return index;
  }
  if (box_) return BoxSplitColorIndex(*box_, Color);
  return 0;
}
