// DICOM files (PS3.10): the content test and a reader of one image: every
// data element into the parameters' DicomTags, the image attributes of
// group 0028, and pixel data that are native, RLE coded, lossless JPEG, or
// DCT JPEG of 8-bit samples (baseline, extended, spectral selection or
// progressive; 12-bit samples and other encapsulated codings set the abort
// byte with their reason). Gray images pass through rescale, window and a min-max
// stretch; MONOCHROME1 images come out inverted.
#pragma once

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// "DICM" after the 128-byte preamble; the position is restored.
bool IsDicomStream(TStream& Stream);

// Reads the image Params.TiffImageIndex (the frame of encapsulated data;
// native data give their first frame). Bad data set the abort byte;
// nothing is raised.
void ReadDicomStream(TStream& Stream, TIOParamsVals& Params, TIMBitmap& Bitmap, ProgressRecord& Progress,
                     bool ParamsOnly);
