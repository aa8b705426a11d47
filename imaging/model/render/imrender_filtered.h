// The resampled copy that the scaled rendering and the stretched copy draw
// from when a filter is asked for: the source rectangle is copied out and
// resampled to the destination size, its alpha channel alongside.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/model/bitmap/imbitmap.h"

// An im24RGB image of targetWidth x targetHeight whose every pixel is the
// share of set bits in its box of the im1g source rectangle (x, y, width,
// height) as a gray level. Null when the image cannot be allocated.
std::unique_ptr<TIMBitmap> MonoBoxRectangle(TIMBitmap& source, int32_t x, int32_t y, int32_t width, int32_t height,
                                            int32_t targetWidth, int32_t targetHeight);

// The source rectangle copied out (its alpha rectangle too when withAlpha
// and the source has an alpha channel) and resampled to targetWidth x
// targetHeight: im1g through the 1-bit engine into im24RGB grays (into im1g
// for the projection filters), im24RGB through the filtered dispatcher, the
// alpha channel through the 8-bit engine with its AllSet carried over. The
// kernels place the pixels as areas (TResampleGeometry::Areas): what is
// drawn lies where the picture's pixels lie, up to its last row and column,
// and a picture a JPEG decoder reduced by a power of two draws as the whole
// one does.
// Other formats give an im24RGB image whose pixels are left unwritten (only
// their alpha is resampled). Null when an image cannot be allocated.
std::unique_ptr<TIMBitmap> ResampleRectangle(TIMBitmap& source, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t targetWidth, int32_t targetHeight, TResampleFilter filter,
                                             bool withAlpha);

// The rendering's choice: box averaging for reductions of alpha-free 1-bit
// sources (projections excepted), else ResampleRectangle; the result takes
// the source's channel offsets, AdjustColors and Contrast.
std::unique_ptr<TIMBitmap> RenderFilteredCopy(TIMBitmap& source, int32_t x, int32_t y, int32_t width, int32_t height,
                                              int32_t targetWidth, int32_t targetHeight, TResampleFilter filter,
                                              bool enableAlpha);
