// TIMBitmap: changing the pixel format in place. ChangePixelFormat moves the
// storage aside, reallocates in the new format and fills the new storage
// through ConvertPixelFormat. The conversions made here are those into
// im24RGB and im32RGBX, from every format; a change into another format
// leaves the image as it is.
#include <vector>

#include "imaging/model/imbitmap.h"
#include "imaging/model/imbitmap_rows.h"

namespace {
bool ConvertsInto(TIMPixelFormatKind target) { return target == im24RGB || target == im32RGBX; }
}  // namespace

void TIMBitmap::ConvertPixelFormat(TIMBitmap& source) {
  if (&source == this) return;
  if (source.location_ == imTBitmap) source.SyncWithVclBitmap();
  if (source.width_ != width_ || source.height_ != height_ || location_ == imTBitmap) return;
  const TIMPixelFormatKind from = source.pixelFormat_;
  if (from != imNoFormat && from != pixelFormat_ && ConvertsInto(pixelFormat_)) {
    TAccessScope readOnly(source, 1);
    TAccessScope writeOnly(*this, 2);
    std::vector<uint8_t> rgb(static_cast<size_t>(width_) * 3);
    for (int32_t y = 0; y < height_; ++y) {
      const uint8_t* s = source.RowPointer(y);
      uint8_t* d = RowPointer(y);
      if (pixelFormat_ == im24RGB) {
        PixelRowToRGB24(s, from, source.palette_.get(), width_, d);
      } else {
        // im32RGBX: the im24RGB result followed by a fourth byte 255.
        PixelRowToRGB24(s, from, source.palette_.get(), width_, rgb.data());
        for (int32_t x = 0; x < width_; ++x) {
          d[4 * x] = rgb[3 * static_cast<size_t>(x)];
          d[4 * x + 1] = rgb[3 * static_cast<size_t>(x) + 1];
          d[4 * x + 2] = rgb[3 * static_cast<size_t>(x) + 2];
          d[4 * x + 3] = 255;
        }
      }
    }
  }
  alphaChannel_ = std::move(source.alphaChannel_);
  ApplyPaletteToVclBitmap();
}

void TIMBitmap::ChangePixelFormat(TIMPixelFormatKind format) {
  if (location_ != imTBitmap) {
    if (pixelFormat_ != imNoFormat && !IsEmpty() && format != pixelFormat_ && !ConvertsInto(format)) return;
    TIMBitmap aside;
    MoveStorageTo(aside);
    width_ = aside.width_;
    height_ = aside.height_;
    pixelFormat_ = format;
    isAlphaChannel_ = aside.isAlphaChannel_;
    if (!AllocateStorage()) {
      width_ = height_ = 0;
      return;
    }
    if (aside.pixelFormat_ != imNoFormat) ConvertPixelFormat(aside);
    return;
  }
  if (TBitmap* v = vclBitmap_) {
    // The TBitmap converts its own pixels through their colours; reductions
    // to fewer colours are left to the processing routines.
    if (format == im24RGB) v->SetPixelFormat(pf24bit);
    else if (format == im32RGBX) v->SetPixelFormat(pf32bit);
    else if (v->Empty() && format == im1g) v->SetPixelFormat(pf1bit);
  }
  pixelFormat_ = format;
  bitsPerPixel_ = PixelFormatBits[format < kPixelFormatCount ? format : imNoFormat];
  channelCount_ = PixelFormatChannels[format < kPixelFormatCount ? format : imNoFormat];
  RebuildRowTable();
  // The fields follow what the TBitmap really holds, so rows are never read
  // in a format the TBitmap did not take on.
  SyncWithVclBitmap();
}
