// JPEG 2000: JP2 files and raw code streams, read and written through
// OpenJPEG (the one file that wraps it is jp2codec.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// The JP2 signature box (12, "jP  ", 0D 0A 87 0A); the position is restored.
bool IsJp2File(TStream& Stream);
// FF4F FF51: start of code stream and image size segment; position restored.
bool IsJ2kCodeStream(TStream& Stream);

// Decodes the image at the stream's position: im1g for 1-bit gray, else
// im24RGB (gray, RGB or YCbCr, any precision and sampling; signed
// components shifted to unsigned). The size passes the pixel budget before
// decoding. Failure sets the abort byte; nothing is raised.
void ReadJ2k(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress, bool ParamsOnly);

// The encoder options: "rate=R" (R with a point on every locale), then
// " prg=lrcp" or " prg=rlcp" for progression 0 or 1.
std::string J2kOptionsText(const TIOParamsVals& Params);

// FormatId 0 writes a JP2 file, 1 a raw code stream: gray (J2kColorSpace 0,
// and every im1g image, which also sets BitsPerSample 1 and J2kColorSpace 0)
// or RGB with an alpha component when the alpha channel is not all opaque.
// Rate 0 < R < 1: one quality layer at compression 1/R, else lossless
// (reversible 5/3). Failure sets the abort byte.
void WriteJ2k(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress, int32_t FormatId);
