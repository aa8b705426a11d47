// The class library's icon: one image of a Windows .ico file, kept as 32-bit
// colour with its AND mask, and drawn onto a canvas through the mask or, for
// icons with an alpha channel, by alpha blending.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/canvas/graphics.h"

// One entry of an icon or cursor directory, as stored (16 bytes,
// little-endian); the class library's icon and the imaging library's icon
// and cursor readers read entries only through IconDirEntry.
struct TIconDirEntry {
  uint8_t Width = 0;  // 0 for 256
  uint8_t Height = 0;
  uint8_t ColorCount = 0;
  uint8_t Reserved = 0;
  uint16_t Word4 = 0;  // icon: planes; cursor: hot spot X
  uint16_t Word6 = 0;  // icon: bit count; cursor: hot spot Y
  uint32_t DataSize = 0;
  uint32_t Offset = 0;  // from the start of the file
};
inline constexpr int64_t kIconDirEntrySize = 16;
TIconDirEntry IconDirEntry(const uint8_t (&bytes)[kIconDirEntrySize]);

class TIcon : public TGraphic {
 public:
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  bool Empty() const override { return width_ == 0 || height_ == 0; }
  const char* ClassName() const override { return "TIcon"; }
  // Drawn on white: transparent parts become white.
  void DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter& cmykToBgr) override;

  // Reads an .ico file image and keeps the image nearest to the standard icon
  // size of 32 x 32 (at equal distance the one with more colours). Images
  // stored as PNG are passed over. Raises EInvalidGraphic "Icon image is not
  // valid" for anything else than a sound icon file; the icon stays as it was.
  void LoadFromStream(TStream& stream) override;
  // Writes a one-image .ico file with 32-bit colour and the AND mask.
  void SaveToStream(TStream& stream) const override;
  // Pixels where the AND mask is set keep the canvas colour combined by XOR
  // with the icon's colour (usually black, so the canvas shows through);
  // elsewhere the icon's colour replaces it. Icons with an alpha channel are
  // blended by their alpha instead. Scaled to `rect` by nearest pixel.
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  // The kept image: colour as 0x00RRGGBB, alpha 0..255 (meaningful when
  // HasAlpha), mask bit set = transparent. Row 0 is the top row.
  uint32_t ColorAt(int32_t x, int32_t y) const { return pixels_[Index(x, y)] & 0xFFFFFF; }
  uint8_t AlphaAt(int32_t x, int32_t y) const { return static_cast<uint8_t>(pixels_[Index(x, y)] >> 24); }
  bool MaskAt(int32_t x, int32_t y) const { return mask_[Index(x, y)] != 0; }
  bool HasAlpha() const { return hasAlpha_; }
  int BitCount() const { return bitCount_; }

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }
  int32_t width_ = 0;
  int32_t height_ = 0;
  int bitCount_ = 0;
  bool hasAlpha_ = false;
  std::vector<uint32_t> pixels_;  // 0xAARRGGBB
  std::vector<uint8_t> mask_;
};

// Draws the icon at its own size with its top-left corner at (x, y).
void DrawIcon(TCanvas& canvas, int32_t x, int32_t y, const TIcon& icon);
