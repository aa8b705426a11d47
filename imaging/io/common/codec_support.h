// Small pieces the BMP, ICO, CUR, PNM, WBMP and raw-pixel codecs share:
// reads that zero-fill what the stream or cursor does not hold (these
// formats read short data without complaint, so no stale memory may reach an
// image), little-endian fields, the parameters' palette as a padded look-up table,
// the checked allocation of a cleared image and the writers' error flag.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "imaging/io/common/ioblank.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imdefs.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"
#include "platform/sysutils.h"

namespace codec_detail {

inline uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t GetBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t GetBe32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

// Resolution fields of bitmap headers: pixels per metre to dots per inch
// and back, nearest integer with halves to even.
inline int32_t PpmToDpi(int32_t ppm) { return RoundClamp32(static_cast<long double>(ppm) / 100.0L * 2.54L); }
inline int32_t DpiToPpm(int32_t dpi) { return RoundClamp32(static_cast<long double>(dpi) / 2.54L * 100.0L); }

// The image in `format` for a writer: the image itself when it has that
// format, else a converted copy (the caller's image is never changed; a
// reduction to one bit uses the image's own mono reduction setting).
class TConvertedImage {
 public:
  TConvertedImage(TIMBitmap& bitmap, TIMPixelFormatKind format) : image_(&bitmap) {
    if (bitmap.GetPixelFormat() == format) return;
    copy_ = std::make_unique<TIMBitmap>();
    copy_->MonoReductionMethod = bitmap.MonoReductionMethod;
    copy_->AssignFrom(bitmap);
    copy_->SetPixelFormat(format);
    image_ = copy_.get();
  }
  TIMBitmap& operator*() const { return *image_; }
  TIMBitmap* operator->() const { return image_; }

 private:
  TIMBitmap* image_;
  std::unique_ptr<TIMBitmap> copy_;
};

// The parameters' palette replaced by `count` black entries.
inline TIMRGB* NewParamsPalette(TIOParamsVals& params, int32_t count) {
  params.Palette.assign(static_cast<size_t>(count > 0 ? count : 0), TIMRGB{});
  params.ColorMapCount = count > 0 ? count : 0;
  return params.Palette.data();
}

// A look-up table of 256 colours: the parameters' palette padded with
// black, so that any index a file holds finds a colour.
struct TPaletteTable {
  TIMRGB Entries[256] = {};
  explicit TPaletteTable(const TIOParamsVals& params) {
    const size_t n = std::min<size_t>({params.Palette.size(), size_t{256},
                                       static_cast<size_t>(params.ColorMapCount > 0 ? params.ColorMapCount : 0)});
    for (size_t i = 0; i < n; ++i) Entries[i] = params.Palette[i];
  }
};

// A lower pixel budget than the common one, for fuzz targets (0: only the
// common budget applies).
inline int64_t CodecPixelBudget = 0;

// "budget" when `pixels` pass the lower budget of the fuzz targets.
inline void CheckCodecPixelBudget(int64_t pixels) {
  if (CodecPixelBudget > 0 && pixels > CodecPixelBudget) FailRead(kIOTagBudget);
}

// The header check, then the image allocated blank (AllocateBlankImage).
// Throws the check's tag, or "alloc".
inline void AllocateCleared(TIMBitmap& bitmap, int64_t width, int64_t height, TIMPixelFormatKind format) {
  CheckCodecPixelBudget(CheckImageHeader(width, height, PixelFormatBits[format], 0));
  AllocateBlankImage(bitmap, static_cast<int32_t>(width), static_cast<int32_t>(height), format);
}

// The writers' error flag: the checked stream writes set it, and Failed()
// also sees the caller's abort byte (set by a progress handler or another
// thread). A set flag reaches the abort byte when the writer ends.
class TWriteFlag {
 public:
  explicit TWriteFlag(ProgressRecord& progress) : progress_(progress) {}
  ~TWriteFlag() {
    if (flag_ != 0) SetAborting(progress_);
  }
  TWriteFlag(const TWriteFlag&) = delete;
  TWriteFlag& operator=(const TWriteFlag&) = delete;
  uint8_t& Byte() { return flag_; }
  bool Failed() const { return flag_ != 0 || IsAborting(progress_); }
  void Fail() { flag_ = 1; }

 private:
  ProgressRecord& progress_;
  uint8_t flag_ = 0;
};

}  // namespace codec_detail
