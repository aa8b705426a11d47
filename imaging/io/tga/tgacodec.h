// Truevision Targa files: the content test, a reader for colour-mapped,
// true-colour and gray images (raw or run-length coded, 1 to 32 bits, alpha
// as a mask, the extension area's author, date, job, key colour, aspect
// ratio and gamma) and a writer of 8-bit gray or colour-mapped, 24- or 32-bit
// files (two-level and 16-colour images a byte per pixel) that always ends
// with an extension area and the Targa 2.0 footer.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// The 18-byte header names a known image type and depth, a colour map type
// of 0 or 1 and a size above 0; the position is restored.
bool IsTargaStream(TStream& Stream);

// Reads the Targa image at the stream's position. Unless IgnoreAlpha, an
// image with alpha leaves an 8-bit AlphaMask (created when null); alpha 0
// everywhere counts as opaque (AlphaMask null). Bad data sets the abort
// byte; nothing is raised.
void ReadTga(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
             bool ParamsOnly, std::unique_ptr<TIMMask>& AlphaMask, bool IgnoreAlpha);

// Writes an im24RGB or im1g Bitmap; Mask (may be null) gives a 32-bit image
// its alpha. Other formats, an empty image and short writes set the abort
// byte.
void WriteTga(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
              TIMMask* Mask);
