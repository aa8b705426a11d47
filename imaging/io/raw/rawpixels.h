// Headerless raw pixel data: fills an image whose size and pixel format the
// caller has set from bare rows or planes laid out as the parameters
// RawHeaderSize, RawRowAlign, RawDataPlanar and RawDataBgr describe.
#pragma once

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// Rows run from the top; 16-bit and float samples are little-endian. A row
// alignment of 0 or less, or a negative header size, sets the abort flag.
void ReadRawPixelStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);
