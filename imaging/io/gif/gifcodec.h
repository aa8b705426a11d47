// GIF files: one frame of a GIF87a or GIF89a file read by index (with its
// graphic control values, comments and transparency as a mask), and single
// frame GIF89a files written. LZW coding goes through the parameter
// object's coder slots (the process-wide defaults when a slot is empty).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/io/common/iolimits.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// The most pixels one byte of LZW data can give: a code of at most 12 bits
// yields at most 4,096 of them (4,096 / 1.5, rounded up).
inline constexpr int64_t kGifMaxPixelsPerDataByte = 2731;

// A logical screen up to this many pixels (a 64 MiB canvas) is composed
// whatever the file holds: a sticker of a few frames may lie on a large
// screen. A larger screen must be paid for by the file, at most
// kGifScreenPixelsPerFileByte of it per byte, so that a few header bytes
// claiming a screen of a gigabyte are refused before it is asked for.
inline constexpr int64_t kGifFreeScreenPixels = int64_t{4096} * 4096;
inline constexpr int64_t kGifScreenPixelsPerFileByte = int64_t{1} << 16;

// Where the frames of a GIF lie, as one walk over its blocks finds them:
// with it any frame is read without walking the frames before it again.
struct TGifFrameIndex {
  // The graphic control values that apply to a frame (all 0 without any).
  struct TControl {
    uint8_t Flags = 0;
    uint16_t Delay = 0;
    uint8_t TransparentIndex = 0;
  };
  struct TFrame {
    int64_t Descriptor = 0;  // the image descriptor's 9 bytes, from the signature on
    TControl Control;
  };
  int64_t Size = 0;  // the file's bytes from its signature on when it was walked
  std::string Version;
  int32_t ScreenWidth = 0, ScreenHeight = 0;
  uint8_t ScreenFlags = 0, BackgroundIndex = 0, Ratio = 0;
  std::array<TIMRGB, 256> Global{};
  std::vector<std::string> Comments;
  std::vector<TFrame> Frames;
};

// Reads frame Params.GifImageIndex into Bitmap and counts every frame of
// the file (ImageCount, and the parameters' image counts). Without NoMask a
// frame with transparent pixels leaves an 8-bit Mask (0 = transparent,
// created when null); a frame without any is left with Mask null. With
// ParamsOnly the parameters are filled and nothing is decoded. Failures set
// the abort byte; nothing is raised. With Index, the frames' places are
// kept there (all the frames when the walk reached the file's end).
void GifReadStream(TStream& Stream, TIMBitmap& Bitmap, int32_t& ImageCount, TIOParamsVals& Params,
                   ProgressRecord& Progress, bool ParamsOnly, std::unique_ptr<TIMMask>& Mask, bool NoMask,
                   TGifFrameIndex* Index = nullptr);

// Reads frame Frame of the GIF at the stream position, which Index
// describes, as GifReadStream reads it (the file's comments are added only
// with Comments), seeking to the frame instead of walking the ones before
// it: the cost of one frame.
void GifReadIndexedFrame(TStream& Stream, const TGifFrameIndex& Index, int32_t Frame, TIMBitmap& Bitmap,
                         TIOParamsVals& Params, ProgressRecord& Progress, bool ParamsOnly,
                         std::unique_ptr<TIMMask>& Mask, bool NoMask, bool Comments);

// The logical screen's size of the GIF at the stream's position; false when
// the data do not start with "GIF8". Its frames are read as 24-bit pictures
// with an 8-bit mask of their transparency: 32 bits a pixel. The position is
// restored.
bool ReadGifPictureSize(TStream& Stream, TIOPictureSize& Size);

// Writes Bitmap (im1g, im8p or im24RGB) as a single-frame GIF at
// Params.BitsPerSample (1..8) bits per pixel; an alpha channel reserves the
// last palette entry as the transparent one. An empty bitmap, another
// format or a short write sets the abort byte.
void GifWriteStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);

// The same into a file, which is replaced only once the whole image is
// written; false (with the abort byte set) when nothing was replaced.
bool GifWriteFile(const std::string& FileName, TIMBitmap& Bitmap, TIOParamsVals& Params,
                  ProgressRecord& Progress);
