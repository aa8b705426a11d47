// PNG files through libpng: the content test, a reader for every PNG layout
// (palettes, gray, alpha, 16 bits, Adam7, text chunks, background,
// resolution) and a writer for the layouts the parameters choose (1-bit
// gray, 8/16-bit gray, palette with an optional transparent entry, RGB,
// RGB with alpha).
#pragma once

#include "imaging/io/common/iolimits.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// The first 4 of 8 bytes are the PNG signature; the position is restored.
bool IsPngStream(TStream& Stream);

// The picture's size from the header chunk that follows the signature at
// the stream's position (bit depth x channels of the colour type bits a
// pixel); false when the data hold no signature and header chunk. The
// position is restored.
bool ReadPngPictureSize(TStream& Stream, TIOPictureSize& Size);

// Reads the PNG at the stream's position. Bad data sets the abort byte
// (rows already read stay); a stream that ends early ends the read quietly
// with the rows read so far. Nothing is raised.
void ReadPngStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                   bool ParamsOnly);

// Writes Bitmap with the layout Params asks for; Mask (may be null) gives
// the transparency. libpng's errors raise EInvalidGraphic "Error on creating
// PNG"; a short write sets the abort byte and leaves the file unfinished.
void WritePngStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                    TIMMask* Mask);
