// Rasterising a Windows metafile (WMF or EMF) into the working bitmap: the
// metafile is drawn on the background colour at the size asked for (or its
// own), capped so that neither side exceeds MetafileMaxSize, and an alpha
// channel can come from a second drawing on the key colour RGB(3, 2, 1):
// pixels still in that exact colour are transparent.
#pragma once

#include <cstdint>

#include "imaging/io/iodefaults.h"  // MetafileMaxSize
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/metafile/metafile.h"

// The key colour of the transparency pass.
constexpr TColor kMetafileKeyColor = 0x010203;

// Draws `metafile` into `workBitmap` (im24RGB). Width and Height: 0 in
// either imports nothing (AbortFlag 0); a negative one follows the other
// with the metafile's aspect; both negative take the metafile's own size.
// A size that comes out 0 sets AbortFlag to 1. Params get the metafile's
// kind, 8 x 3 samples, the raster size and the default resolution.
void RasterizeMetafile(TMetafile& metafile, int32_t Width, int32_t Height, bool WithAlpha, TColor Background,
                       TIMBitmap& workBitmap, TIOParamsVals& Params, int32_t& AbortFlag);

// Loads a metafile from `stream` (raising EInvalidGraphic for bytes that are
// neither kind) and rasterises it as above.
void ImportMetafileStream(TStream& stream, int32_t Width, int32_t Height, bool WithAlpha, TColor Background,
                          TIMBitmap& workBitmap, TIOParamsVals& Params, int32_t& AbortFlag);
