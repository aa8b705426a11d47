// Paint Shop Pro images: the content test and a reader of the composite
// image (file versions 3 to 7 and later; uncompressed, run-length and LZ77
// channels; 1, 4 and 8-bit palette, 8 and 16-bit gray, 24 and 48-bit colour).
#pragma once

#include <memory>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "imaging/model/mask/immask.h"
#include "platform/classes.h"

// The "Paint Shop Pro Image File" signature; the position is restored.
bool IsPspStream(TStream& Stream);

// Reads the composite image at the stream's position into Bitmap as im24RGB:
// the stored composite when the file has one of the canvas size, else the
// visible raster layers laid over each other on a clear white canvas
// (normal blending whatever the layer's mode, with its opacity and
// transparency mask). Params keep the file's depth and palette. An image
// with transparency leaves an 8-bit AlphaMask (created when null); an opaque
// one resets it. ParamsOnly fills Params and leaves the pixels. Bad data sets
// the abort byte; nothing is raised.
void ReadPsp(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress, bool ParamsOnly,
             std::unique_ptr<TIMMask>& AlphaMask);
