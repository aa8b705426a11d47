// Two lightweight images beside TIMBitmap: TIMDibbitmap, a 1- or 24-bit
// device-independent bitmap for drawing code that paints into DIB memory,
// and TIMWorkBitmap, a bare row buffer used between the passes of the
// resamplers. Both keep their rows bottom-up; RowPointer(0) is the top row.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/model/bitmap/imbitmap.h"

// The 40-byte header of a device-independent bitmap followed by a two-entry
// colour table, as prepared for 1-bit images: entry 0 black, entry 1 white.
struct TIMDibInfo {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
  TRGBQuad Colors[2] = {TRGBQuad{0, 0, 0, 0}, TRGBQuad{255, 255, 255, 0}};
};

class TIMDibbitmap final : public TIMBaseBitmap {
 public:
  TIMDibbitmap() = default;

  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitCount = 0;
  int32_t RowLength = 0;
  TIMDibInfo BitmapInfo;
  uint8_t* Bits() const { return bits_.get(); }

  uint8_t* RowPointer(int32_t row) override {
    return bits_ ? bits_.get() + static_cast<ptrdiff_t>(RowLength) * (Height - 1 - row) : nullptr;
  }
  int32_t GetBitsPerPixel() override { return BitCount; }
  int32_t GetHeight() override { return Height; }
  int32_t GetWidth() override { return Width; }
  // im1g for 1 bit, im24RGB for 24, imNoFormat otherwise.
  TIMPixelFormatKind GetPixelFormat() override;
  int32_t GetRowLength() override { return RowLength; }
  // No palette: entries read as black, writes are ignored.
  void GetPaletteEntry(int32_t, TIMRGB& color) override { color = TIMRGB{}; }
  void SetPaletteEntry(int32_t, const TIMRGB&) override {}
  int32_t GetPaletteCount() override { return 0; }
  // AllocateDib with 1 bit for im1g, 24 for im24RGB; false for other formats.
  bool AllocateImage(int32_t width, int32_t height, TIMPixelFormatKind format) override;
  // Only from another TIMDibbitmap with pixels; other sources are ignored.
  void AssignFrom(TObject* source) override;

  // False at once (keeping the current image) for a width or height below 1;
  // zero-filled pixels otherwise, false when they cannot be had or a size
  // overflows (the stored sizes stay, the pixels are none).
  bool AllocateDib(int32_t width, int32_t height, int32_t bitCount);
  void FreeDib();

 private:
  std::unique_ptr<uint8_t[]> bits_;
};

class TIMWorkBitmap {
 public:
  TIMWorkBitmap() = default;
  TIMWorkBitmap(int32_t width, int32_t height, int32_t bitsPerPixel);
  ~TIMWorkBitmap() { FreeRows(); }
  TIMWorkBitmap(const TIMWorkBitmap&) = delete;
  TIMWorkBitmap& operator=(const TIMWorkBitmap&) = delete;

  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 0;
  int32_t RowLength = 0;
  // From HybridAlloc; nullptr when the memory could not be had (callers
  // treat that as failure).
  uint8_t* Pixels = nullptr;

  // Nothing when all three equal the current values (the buffer is reused).
  void Allocate(int32_t width, int32_t height, int32_t bitsPerPixel);
  uint8_t* RowPointer(int32_t row) { return Pixels + static_cast<ptrdiff_t>(RowLength) * (Height - 1 - row); }
  void FreeRows();
};
