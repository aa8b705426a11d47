// Rotation of TIMBitmaps: the standard engine (exact quarter turns, three
// shears with antialiasing), the 1-bit and 8-bit nearest-pixel turns, the
// interpolating engines and the general nearest-pixel engine. Each turns the
// bitmap in place (RotateNearest writes a separate Target). A positive angle
// turns the picture counter-clockwise as seen on screen.
#pragma once

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imdefs.h"
#include "imaging/model/core/improgress.h"
#include "imaging/model/transform/imrotate_interp.h"

// True when the angle is a whole number of degrees divisible by 90.
bool IsMultipleOf90(double Angle);

// im24RGB: quarter turns and shears; im1g: RotateMono (BackgroundSet when all
// three background channels are non-zero). Other formats: exact turns for
// multiples of 90 degrees, else RotateGeneral with the background colour.
void RotateStandard(TIMBitmap& Bitmap, bool Antialias, TObject* Sender, const TIMProgressEvent& OnProgress,
                    const TIMRGB& Background, double Angle);
// The standard engine on one byte per pixel (im8g, im8p; others untouched).
void RotateStandard8(TIMBitmap& Bitmap, bool Antialias, uint8_t Background, TObject* Sender,
                     const TIMProgressEvent& OnProgress, double Angle);
// im1g nearest-pixel turn by four-decimal sine and cosine; multiples of 90
// degrees are exact turns. Outside bits are set when BackgroundSet.
// Progress after each target row of the general case.
void RotateMono(TIMBitmap& Bitmap, bool BackgroundSet, ProgressRecord& Progress, double Angle);
// The same on one byte per pixel (im8g, im8p; others untouched), no progress.
void RotateByte8(TIMBitmap& Bitmap, uint8_t Background, double Angle);

// Dest becomes Source turned a quarter (H x W, Source's format).
// Clockwise: Dest(x, y) = Source(y, H - 1 - x); counter-clockwise:
// Dest(x, y) = Source(W - 1 - y, x). The 24 and 8 variants take 3-byte and
// 1-byte formats; QuarterTurn turns any format, also 1-bit.
void QuarterTurnCW24(TIMBitmap& Source, TIMBitmap& Dest);
void QuarterTurnCCW24(TIMBitmap& Source, TIMBitmap& Dest);
void QuarterTurnCW8(TIMBitmap& Source, TIMBitmap& Dest);
void QuarterTurnCCW8(TIMBitmap& Source, TIMBitmap& Dest);
// Turns any format in place by a whole multiple of 90 degrees, exactly.
void RotateByQuarterTurns(TIMBitmap& Bitmap, double Angle);

// Bilinear or bicubic turn of an im24RGB bitmap with a 3-pixel frame.
void RotateInterpolated(TIMBitmap& Bitmap, TColor Background, TIMRotateQuality Mode, TObject* Sender,
                        const TIMProgressEvent& OnProgress, double Angle);
// The same on one byte per pixel (alpha channels), no progress.
void RotateInterpolated8(TIMBitmap& Bitmap, uint8_t Background, TIMRotateQuality Mode, double Angle);
// Nearest-pixel turn by truncated parts of any whole-byte format, with the
// same frame; the background is read per format as in FillWithValue.
void RotateGeneral(TIMBitmap& Bitmap, TColor Background, TObject* Sender, const TIMProgressEvent& OnProgress,
                   double Angle);
// Nearest-pixel turn of Source into Target (allocated here, Source's format),
// without a frame, for drawing turned layers: each target pixel takes the
// source pixel under its centre, so a quarter or half turn moves every pixel
// as baking the turn does.
void RotateNearest(TIMBitmap& Source, TIMBitmap& Target, TColor Background, double Angle,
                   const TIMProgressEvent& OnProgress = {}, TObject* Sender = nullptr);
