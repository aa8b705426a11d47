// The class library's JPEG graphic: a JPEG file image kept compressed, read
// into a 24-bit bitmap on demand and written from a bitmap as a baseline JFIF
// file with 4:2:0 chroma subsampling at a chosen quality. Decoding and
// encoding go through libjpeg-turbo; its errors become EJPEG exceptions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/readfailure.h"
#include "platform/codecs/pixelbudget.h"
#include "platform/sysutils.h"

// A JPEG that cannot be read carries its typed reason (Format "JPEG"); one
// that cannot be written carries none.
QRCL_DECLARE_EXCEPTION(EJPEG, EGraphicReadError)

// Converts one row of `width` CMYK pixels (4 bytes C, M, Y, K; `inverted`:
// stored as 255 minus ink, as Adobe applications write them, else as ink
// amounts) to blue, green, red. False leaves the row to the built-in formula.
using TJpegCmykConverter = std::function<bool(const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted)>;

class TJPEGImage : public TGraphic {
 public:
  // Default largest image (width x height) a decode may allocate: the pixel
  // budget, 768 MiB at three bytes a pixel, above any camera's frame yet
  // below what a truncated or forged header could otherwise make us allocate.
  static constexpr int64_t kDefaultPixelBudget = kMaxImagePixels;
  // Largest compressed image read into memory.
  static constexpr int64_t kMaxFileBytes = int64_t{1} << 30;

  TJPEGImage();
  ~TJPEGImage() override;

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  bool Empty() const override { return width_ == 0 || height_ == 0; }
  const char* ClassName() const override { return "TJPEGImage"; }

  // Quality of the next encoding. Any value is kept; the encoder uses it
  // clamped to 1..100 (see EncoderQuality).
  int32_t CompressionQuality = 90;
  // Largest width x height a decode of this image may allocate; a header that
  // claims more raises EJPEG before any pixel memory is taken.
  int64_t PixelBudget = kDefaultPixelBudget;
  // Converts the rows of CMYK and YCCK images when set (for instance through
  // the image's colour profile); the built-in formula is used otherwise.
  TJpegCmykConverter CmykToBgr;
  // The reduction a decode of a file image makes: the denominator 1, 2, 4
  // or 8 of libjpeg's DCT scaling (a picture of 1/Scale of each side, each
  // rounded up, at a fraction of the memory and time); any other value
  // decodes at full size. Width and Height stay the picture's own.
  int32_t Scale = 1;

  // Reads the rest of the stream as a JPEG file image and checks its header
  // (size, colour space, and that the file has bytes enough for the size it
  // declares in its coding). Raises EJPEG for anything that is not a JPEG
  // datastream with an image; the graphic is then left as it was.
  void LoadFromStream(TStream& stream) override;
  // Writes the file image: the bytes read when the image was loaded and not
  // replaced since, else a new encoding of the assigned bitmap. Raises EJPEG
  // for an empty image or an encoder failure.
  void SaveToStream(TStream& stream) const override;
  // Keeps a 24-bit copy of `source` for encoding; the loaded file image, if
  // any, is dropped.
  void Assign(const TBitmap& source);
  // Decodes into a 24-bit bitmap.
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  // Decodes the image into `dest` (pf24bit, rows blue-green-red), reduced
  // by Scale when it comes from a file image. Grayscale,
  // YCbCr and RGB images are converted by libjpeg; CMYK and YCCK images
  // (Adobe's inverted CMYK included) are converted here. Data that ends early
  // or carries corrupt entropy-coded segments gives what libjpeg recovers
  // (missing parts gray). Raises EJPEG on fatal errors and on a size past the
  // pixel budget; `dest` is then left empty.
  void DecodeTo(TBitmap& dest) const;
  // The same; `warning` receives the decoder's first message about damaged
  // data ("Premature end of JPEG file", ...), empty when it found none.
  void DecodeTo(TBitmap& dest, std::string& warning) const;
  // The same, with that damage typed (its Detail is the message); empty
  // when the data were sound.
  void DecodeTo(TBitmap& dest, TGraphicReadFailure& damage) const;
  // The ICC profile embedded in the loaded file image; empty when it has none.
  const std::vector<uint8_t>& IccProfile() const override { return icc_; }
  void DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter& cmykToBgr) override;
  // True when the image came from a file image and not from a bitmap.
  bool HasFileImage() const { return !data_.empty(); }

  // The quality the encoder is given for a setting: -1 (the setting for
  // "copy, do not re-encode") is the best quality; everything else is
  // clamped to 1..100, so 0 and below give 1 and 256 gives 100.
  static int EncoderQuality(int64_t setting);

 protected:
  bool AssignTo(TBitmap& dest) const override;

 private:
  std::vector<uint8_t> data_;
  std::vector<uint8_t> icc_;
  std::unique_ptr<TBitmap> bitmap_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Encodes a bitmap as a baseline JFIF file (4:2:0, standard Huffman tables)
// at EncoderQuality(quality) and appends it to `out`. A bitmap that is not
// pf24bit is converted on a copy. Raises EJPEG for an empty bitmap or an
// encoder failure.
void EncodeJpeg(const TBitmap& source, int64_t quality, std::vector<uint8_t>& out);
