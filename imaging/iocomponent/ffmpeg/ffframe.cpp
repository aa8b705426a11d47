#include "imaging/iocomponent/ffmpeg/ffframe.h"


extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <new>

#include "imaging/io/common/iolimits.h"
#include "imaging/iocomponent/ffmpeg/fflibrary.h"
#include "imaging/iocomponent/ffmpeg/ffsetup.h"

namespace {

const AVPixFmtDescriptor* ReadableFormat(int32_t PixelFormat) {
  if (PixelFormat < 0 || PixelFormat >= AV_PIX_FMT_NB) return nullptr;
  const auto fmt = static_cast<AVPixelFormat>(PixelFormat);
  const AVPixFmtDescriptor* desc = FF().av_pix_fmt_desc_get(fmt);
  if (!desc || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL)) return nullptr;
  if (FF().sws_isSupportedInput(fmt) <= 0) return nullptr;
  return desc;
}

// Rows of plane `Plane`: the two chroma planes of a subsampled format have
// fewer (rounded up), the others one per picture row.
int64_t PlaneRows(const AVPixFmtDescriptor& desc, int32_t Height, int32_t Plane) {
  const int shift = (Plane == 1 || Plane == 2) ? desc.log2_chroma_h : 0;
  return (int64_t{Height} + (int64_t{1} << shift) - 1) >> shift;
}

int32_t PlaneCount(const AVPixFmtDescriptor& desc) {
  if (desc.flags & AV_PIX_FMT_FLAG_PAL) return 2;
  return FF().av_pix_fmt_count_planes(static_cast<AVPixelFormat>(FF().av_pix_fmt_desc_get_id(&desc)));
}

constexpr int kPaletteBytes = 256 * 4;

}  // namespace

// Same size in and out: the scaler only converts and upsamples chroma,
// with full-precision rounding and chroma interpolated per pixel (the fast
// paths leave a pure red 2 short of 255).
const int kConverterScalerFlags = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
const int kAviScalerFlags = SWS_POINT;

size_t ScalerRowStride(int64_t Width) {
  if (Width < 1 || Width > INT32_MAX) return 0;
  const int64_t blocks = (Width + 15) / 16;
  return static_cast<size_t>((blocks * 16 * 3 + 63) / 64 * 64);
}

size_t ScalerOutputBytes(size_t Stride, size_t Rows) {
  size_t bytes = 0;
  if (__builtin_mul_overflow(Stride, Rows, &bytes) || __builtin_add_overflow(bytes, kScalerOutputSlack, &bytes)) return 0;
  return bytes;
}

int32_t FramePixelFormatByName(const std::string& Name) { return FF().av_get_pix_fmt(Name.c_str()); }

int32_t FrameMinLineSize(int32_t PixelFormat, int32_t Width, int32_t Plane) {
  if (PixelFormat < 0 || PixelFormat >= AV_PIX_FMT_NB || Plane < 0 || Plane > 3 || Width <= 0) return 0;
  const int n = FF().av_image_get_linesize(static_cast<AVPixelFormat>(PixelFormat), Width, Plane);
  return n > 0 ? n : 0;
}

size_t FramePlaneBytesNeeded(int32_t PixelFormat, int32_t Height, int32_t LineSize, int32_t Plane) {
  const AVPixFmtDescriptor* desc = ReadableFormat(PixelFormat);
  if (!desc || Height <= 0 || LineSize <= 0 || Plane < 0 || Plane >= PlaneCount(*desc)) return 0;
  if ((desc->flags & AV_PIX_FMT_FLAG_PAL) && Plane == 1) return kPaletteBytes;
  // At most 2^31 x 2^31: no overflow in 64 bits.
  return static_cast<size_t>(int64_t{LineSize} * PlaneRows(*desc, Height, Plane));
}

TFrameConvertResult CheckFramePlanes(const TVideoFramePlanes& Frame) {
  const AVPixFmtDescriptor* desc = ReadableFormat(Frame.PixelFormat);
  if (!desc) return TFrameConvertResult::fcBadFormat;
  if (Frame.Width <= 0 || Frame.Height <= 0 || !WithinPixelBudget(Frame.Width, Frame.Height, kIOPixelBudget))
    return TFrameConvertResult::fcBadSize;
  // The scaler's own limit (its row arithmetic is in int).
  if (FF().av_image_check_size(static_cast<unsigned>(Frame.Width), static_cast<unsigned>(Frame.Height), 0, nullptr) < 0)
    return TFrameConvertResult::fcBadSize;
  const int32_t planes = PlaneCount(*desc);
  for (int32_t p = 0; p < planes; ++p) {
    if (!Frame.Data[p]) return TFrameConvertResult::fcBadPlanes;
    const bool palette = (desc->flags & AV_PIX_FMT_FLAG_PAL) && p == 1;
    if (!palette) {
      const int32_t minLine = FrameMinLineSize(Frame.PixelFormat, Frame.Width, p);
      if (minLine <= 0 || Frame.LineSize[p] < minLine) return TFrameConvertResult::fcBadPlanes;
    }
    const size_t need = FramePlaneBytesNeeded(Frame.PixelFormat, Frame.Height, palette ? 1 : Frame.LineSize[p], p);
    if (need == 0 || Frame.PlaneBytes[p] < need) return TFrameConvertResult::fcBadPlanes;
  }
  return TFrameConvertResult::fcOk;
}

TFrameConverter::~TFrameConverter() { FF().sws_freeContext(scaler_); }

TFrameConvertResult TFrameConverter::Convert(const TVideoFramePlanes& Frame, TBgrFrame& Out) {
  QuietFFmpegLog();
  const TFrameConvertResult check = CheckFramePlanes(Frame);
  if (check != TFrameConvertResult::fcOk) return check;
  const auto fmt = static_cast<AVPixelFormat>(Frame.PixelFormat);
  const int64_t stride = (int64_t{Frame.Width} * 3 + 3) & ~int64_t{3};
  if (stride > INT32_MAX) return TFrameConvertResult::fcBadSize;
  try {
    spare_.resize(ScalerOutputBytes(static_cast<size_t>(stride), static_cast<size_t>(Frame.Height)));
  } catch (const std::bad_alloc&) {
    return TFrameConvertResult::fcNoMemory;
  }
  // A context told to read full-range samples keeps that: start afresh for
  // a frame that does not ask for it. A frame of another size or format
  // starts afresh too, so that the range set on the old context is set
  // again on the new one (the cached context would be made anew without it).
  const bool sameFrames = Frame.Width == scalerWidth_ && Frame.Height == scalerHeight_ && fmt == scalerFormat_;
  if (scaler_ != nullptr && (!sameFrames || (forcedFullRange_ && !Frame.FullRange))) {
    FF().sws_freeContext(scaler_);
    scaler_ = nullptr;
    forcedFullRange_ = false;
  }
  scaler_ = FF().sws_getCachedContext(scaler_, Frame.Width, Frame.Height, fmt, Frame.Width, Frame.Height, AV_PIX_FMT_BGR24,
                                 kConverterScalerFlags, nullptr, nullptr, nullptr);
  if (!scaler_) return TFrameConvertResult::fcFailed;
  scalerWidth_ = Frame.Width;
  scalerHeight_ = Frame.Height;
  scalerFormat_ = fmt;
  if (Frame.FullRange && !forcedFullRange_) {
    int* inv = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (FF().sws_getColorspaceDetails(scaler_, &inv, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) >=
        0) {
      FF().sws_setColorspaceDetails(scaler_, inv, 1, table, dstRange, brightness, contrast, saturation);
      forcedFullRange_ = true;
    }
  }
  const uint8_t* const src[4] = {Frame.Data[0], Frame.Data[1], Frame.Data[2], Frame.Data[3]};
  const int srcStride[4] = {Frame.LineSize[0], Frame.LineSize[1], Frame.LineSize[2], Frame.LineSize[3]};
  uint8_t* const dst[4] = {spare_.data(), nullptr, nullptr, nullptr};
  const int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
  if (FF().sws_scale(scaler_, src, srcStride, 0, Frame.Height, dst, dstStride) != Frame.Height)
    return TFrameConvertResult::fcFailed;
  Out.Width = Frame.Width;
  Out.Height = Frame.Height;
  Out.Stride = static_cast<int32_t>(stride);
  Out.Pixels.swap(spare_);
  return TFrameConvertResult::fcOk;
}
