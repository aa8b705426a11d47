// PCX images (128-byte header, optional run-length coding, 16-entry header
// palette or 256-entry end palette) and DCX files (a table of page offsets
// in front of several PCX pages): reading into im1g or im24RGB, writing at
// 1, 4, 8 or 24 bits per pixel, and inserting a page into a DCX stream.
#pragma once

#include <cstdint>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

inline constexpr uint32_t kDcxMagic = 987654321;  // 0x3ADE68B1
// A DCX page table holds at most this many offsets (a zero offset ends it).
inline constexpr int32_t kDcxMaxPages = 1024;

// Reads the PCX image of Size bytes at the stream's position. Bad data sets
// the abort byte; nothing is raised.
void PcxReadStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, int64_t Size,
                   ProgressRecord& Progress, bool ParamsOnly);
// Writes Bitmap (im1g or im24RGB; other formats are converted) at
// BitsPerSample x SamplesPerPixel bits (1, 4, 8 or 24). Unsupported depths,
// an empty image and short writes set the abort byte.
void PcxWriteStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);

// Run-length encodes Count values Source[Offset + Stride x k] into Dest
// (room for 2 x Count + 1 bytes): runs of up to 63 as 192 + count and the
// value, single values of 192 or more as 193 and the value, others as
// themselves; an odd Count ends with a literal 0. Returns the bytes made.
int32_t PcxEncodeLine(uint8_t* Dest, const uint8_t* Source, int32_t Count, int32_t Stride, int32_t Offset);

// The magic and a page table whose offsets all lie inside the stream; the
// position is restored.
bool IsDcxStream(TStream& Stream);
// Reads page DcxImageIndex (held to the pages there).
void DcxReadStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                   bool ParamsOnly);
// Inserts Bitmap as page DcxImageIndex into the DCX file the stream holds
// (an empty stream is a DCX without pages) and rewrites the stream. A
// stream that is not a DCX, or one whose table is already full, is left
// alone with the abort byte set.
void DcxInsertPage(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);
