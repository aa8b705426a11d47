// Windows and OS/2 bitmap files: the reader (also of the headerless bitmap
// inside an icon) over the DIB core's channels and run-length decoder, and
// the writer with 1, 4, 8, 24 or 32 bits per pixel, optional run-length
// coding and a choice of header.
// Neither raises: bad data sets the progress record's abort flag.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/io/common/iolimits.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// Reads a bitmap file from the stream's position (the info header when
// headerless) into Bitmap and the BMP fields of Params. DataSize is the
// number of bitmap bytes in the stream, 0 or less when unknown. A 32-bit
// image gives its fourth bytes as an 8-bit Mask (created when null) unless
// IgnoreAlpha; with ParamsOnly no pixels are read. The stream is left after
// the data read.
void ReadBmpStream(TStream& Stream, TIMBitmap& Bitmap, int32_t DataSize, bool IgnoreAlpha,
                   std::unique_ptr<TIMMask>& Mask, bool Headerless, bool ParamsOnly, ProgressRecord& Progress,
                   TIOParamsVals& Params);

// The picture's size from the file header and the info or core header at
// the stream's position, read as the reader reads them (bit count bits a
// pixel; a height below 0, for rows stored top-down, counts as its size);
// false when the data do not start with "BM". The position is restored.
bool ReadBmpPictureSize(TStream& Stream, TIOPictureSize& Size);

// Writes Bitmap as a bitmap file at the stream's position (bit count from
// BitsPerSample, SamplesPerPixel and the alpha channel; header by
// BmpVersion; RLE by BmpCompression) and leaves the stream after it.
void WriteBmpStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool SaveAlpha,
                    ProgressRecord& Progress);

// Encode one row of `width` indices (one per byte) ending with the
// end-of-line pair; `dest` needs BmpRleRowBound(width) bytes. Returns the
// bytes written.
int32_t EncodeBmpRle8Row(const uint8_t* indices, int32_t width, uint8_t* dest);
int32_t EncodeBmpRle4Row(const uint8_t* indices, int32_t width, uint8_t* dest);
constexpr int64_t BmpRleRowBound(int32_t width) { return 10 * static_cast<int64_t>(width) + 16; }

// Count entries of Params.Palette as blue, green, red, 0.
void WriteBmpPalette(TStream& Stream, const TIOParamsVals& Params, int32_t Count, uint8_t& Aborting);

// The reader's per-row progress: calls the event with `percent` when it
// differs from the last value reported (`last` starts at -1).
void BmpRowProgress(ProgressRecord& Progress, int32_t percent, int32_t& last);
