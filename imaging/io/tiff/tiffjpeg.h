// JPEG inside TIFF: JPEG-compressed strips and tiles (Compression 7),
// old-style JPEG images (Compression 6 and interchange-format streams, as in
// EXIF thumbnails), and their writers, all through the JPEG codec.
#pragma once

#include <cstdint>

#include "imaging/io/tiff/tiffread.h"
#include "imaging/io/tiff/tiffvars.h"
#include "imaging/io/tiff/tiffwritestrips.h"
#include "imaging/model/core/improgress.h"

class TIMBitmap;
class TStream;

// Decodes one JPEG strip or tile into Bitmap at (XPixel, FirstRow).
void ReadJpegStrip(TTIFFVars& Vars, TIMBitmap& Bitmap, int32_t FirstRow, ProgressRecord& Progress, int32_t Rows,
                   int32_t Width, const uint8_t* StripData, int64_t StripSize, int32_t XPixel, bool SingleStrip);
// Decodes an old-style JPEG image into Bitmap.
void ReadOldJpeg(TStream& Stream, TTiffDirectories& Dirs, TIMBitmap& Bitmap, ProgressRecord& Progress);
// Writes Bitmap as one JPEG strip (Compression 7) or as an interchange
// stream (Compression 6) with their tags. Short writes set Aborting.
void WriteJpegStrip(TStream& Stream, TIMBitmap& Bitmap, const TiffWriterState& State, TiffTagList& Tags,
                    ProgressRecord& Progress, uint8_t& Aborting);
