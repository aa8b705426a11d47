// Kodak Photo-CD image packs: the content test and a reader of the base
// image (768 x 512, or 512 x 768 when the pack says it is turned), with the
// format's YCC to RGB conversion.
#pragma once

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// The pack's "PCD_IPI" signature at byte 2048; the position is restored.
bool IsPcdStream(TStream& Stream);

// Reads the base image of the pack at the stream's position into an im24RGB
// Bitmap. ParamsOnly fills Params (size, resolution) and leaves the pixels.
// Bad data sets the abort byte; nothing is raised.
void ReadPcd(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress, bool ParamsOnly);
