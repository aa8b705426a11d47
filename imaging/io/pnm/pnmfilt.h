// The portable bitmap, graymap and pixmap family (P1 to P6) and the
// wireless bitmap (WBMP type 0): content test, readers and writers. PNM
// comment lines travel in the parameters' PxmComments.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// Longest number a PNM header or sample may have; a longer run of digits
// (or one past the int32 range) is not a number.
inline constexpr size_t kPnmMaxDigits = 20;

// The next header token: "#" and the trimmed rest of a comment line, or a
// run of letters and digits (the byte ending it is consumed; runs longer
// than kPnmMaxDigits + 1 characters are cut there, the rest consumed).
// Empty at the end of the stream.
void ReadPnmToken(TStream& Stream, std::string& Text);
// A token as a non-negative number; -1 when it is not one.
int64_t PnmTokenValue(const std::string& Text);

// True for a P1..P6 header with a positive width and height; looks at a
// bounded number of bytes and restores the position.
bool IsPnmStream(TStream& Stream);
void ReadPnmStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                   ProgressRecord& Progress);
// Writes P4, P5 or P6 by the parameters and the image; sets the abort flag
// when no rule applies and nothing is written.
void WritePnmStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);

int32_t ReadWbmpInteger(TStream& Stream);
void ReadWbmpStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                    ProgressRecord& Progress);
// Writes the image as a 1-bit WBMP; sides above 255 are cut to the
// top-left corner. The caller's image is never changed.
void WriteWbmpStream(TStream& Stream, TIMBitmap& Bitmap, ProgressRecord& Progress);
