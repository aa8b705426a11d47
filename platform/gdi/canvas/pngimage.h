// The class library's PNG graphic, reading only: a PNG file image kept
// compressed and decoded on demand into a 24-bit bitmap, transparent parts
// laid on white. libpng's simplified reading interface does the decoding.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "platform/codecs/pixelbudget.h"
#include "platform/sysutils.h"

class TPngImage : public TGraphic {
 public:
  // Largest width x height a decode may allocate (as for JPEG images).
  static constexpr int64_t kDefaultPixelBudget = kMaxImagePixels;
  static constexpr int64_t kMaxFileBytes = int64_t{1} << 30;

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  bool Empty() const override { return width_ == 0 || height_ == 0; }
  const char* ClassName() const override { return "TPngImage"; }

  int64_t PixelBudget = kDefaultPixelBudget;

  // Reads the rest of the stream and checks the PNG header, and that the
  // file's image data could hold the size it declares. Raises
  // EInvalidGraphic with libpng's reason for anything else; the graphic is
  // then left as it was.
  void LoadFromStream(TStream& stream) override;
  // Writes the loaded file image unchanged; raises EInvalidGraphic when
  // there is none.
  void SaveToStream(TStream& stream) const override;
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  // Decodes into `dest` as pf24bit (blue, green, red): gray, palette and
  // 16-bit images are converted, an alpha channel is composited on white.
  // Raises EInvalidGraphic for damaged data or a size past the pixel budget;
  // `dest` is then left empty.
  void DecodeTo(TBitmap& dest) const;
  // The ICC profile of the file's iCCP chunk; empty when it has none.
  const std::vector<uint8_t>& IccProfile() const override { return icc_; }

 protected:
  bool AssignTo(TBitmap& dest) const override;

 private:
  std::vector<uint8_t> data_;
  std::vector<uint8_t> icc_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};
