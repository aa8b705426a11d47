// Resampling of TIMBitmaps: the dispatcher that picks an engine by filter and
// pixel format and carries the alpha channel along, and each engine on
// bitmaps. Every engine writes a Target the caller has allocated at the new
// size (a 1-bit source may change the Target's format).
#pragma once

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imdefs.h"
#include "imaging/model/transform/imresample_filters.h"

// The kernel and support of a filter that has one (rfTriangle .. rfLinear);
// false for the others.
bool ResampleKernelFor(TResampleFilter Filter, TResampleKernel& Kernel);

// Resamples Source into Target. A Source with an alpha channel first has its
// fully transparent im24RGB pixels set to mid-gray (GrayTransparentPixels,
// changing Source), and its alpha channel is resampled into Target's.
// Pairs of filter and format without an engine of their own are resampled
// through a 24-bit copy (im8g kernels and fast linear use the 8-bit engines),
// and a source of one pixel fills the target with it.
void ResampleBitmap(TIMBitmap& Source, TIMBitmap& Target, TResampleFilter Filter,
                    const TIMProgressEvent& OnProgress = {}, TObject* Sender = nullptr);

// The engine choice for the colour channels: bilinear and bicubic on 8/24 and
// 16/48-bit sources, then only im24RGB: fast linear, projection or a kernel.
// Other pairs write nothing. Filter is never rfNone here. Geometry is the
// kernel engines' (the others have their own).
void ResampleFiltered(TIMBitmap& Source, TIMBitmap& Target, TResampleFilter Filter,
                      const TIMProgressEvent& OnProgress = {}, TObject* Sender = nullptr,
                      TResampleGeometry Geometry = TResampleGeometry::Corners);

// Two-pass kernel engines: 3-byte pixels with progress, 8-bit pixels and
// 1-bit pixels read as 0 / 255 into an im24RGB gray Target. The 8-bit and
// 1-bit engines hand the non-kernel filters to the fast linear and
// projection engines.
void ResampleKernel24(TIMBitmap& Source, TIMBitmap& Target, TResampleFilter Filter,
                      const TIMProgressEvent& OnProgress = {}, TObject* Sender = nullptr,
                      TResampleGeometry Geometry = TResampleGeometry::Corners);
void ResampleKernel8(TIMBitmap& Source, TIMBitmap& Target, TResampleFilter Filter,
                     TResampleGeometry Geometry = TResampleGeometry::Corners);
void ResampleKernel1(TIMBitmap& Source, TIMBitmap& Target, TResampleFilter Filter);

// Nearest pixel, every format; Target must have Source's format.
void StretchNearest(TIMBitmap& Source, TIMBitmap& Target, TObject* Sender = nullptr,
                    const TIMProgressEvent& OnProgress = {});
void FastLinear24(TIMBitmap& Source, TIMBitmap& Target, TObject* Sender = nullptr,
                  const TIMProgressEvent& OnProgress = {});
void FastLinear8(TIMBitmap& Source, TIMBitmap& Target);
// im1g Source; Target becomes im24RGB gray (or an im1g copy at the same size).
void FastLinearMono(TIMBitmap& Source, TIMBitmap& Target);
// Rectangle X1..X2, Y1..Y2 (inclusive) of an im1g Source as im24RGB gray.
void MonoBoxToGray24(TIMBitmap& Source, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TIMBitmap& Target);
// Target becomes im1g.
void Project24(TIMBitmap& Source, TIMBitmap& Target, bool WhiteOnBlack, TObject* Sender = nullptr,
               const TIMProgressEvent& OnProgress = {});
void ProjectMono(TIMBitmap& Source, TIMBitmap& Target, bool WhiteOnBlack);
// Area-integrating engines: im8g / im24RGB and im16gray / imRGB48 sources
// (others leave Target untouched).
void InterpolateResample24(TIMBitmap& Source, TIMBitmap& Target, bool Bicubic, TObject* Sender = nullptr,
                           const TIMProgressEvent& OnProgress = {});
void InterpolateResample48(TIMBitmap& Source, TIMBitmap& Target, bool Bicubic, TObject* Sender = nullptr,
                           const TIMProgressEvent& OnProgress = {});

// Every pixel of an im24RGB Bitmap whose alpha value is 0 becomes Color.
void GrayTransparentPixels(TIMBitmap& Bitmap, const TIMRGB& Color);
