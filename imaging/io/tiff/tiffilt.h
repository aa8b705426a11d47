// The TIFF codec's public entry points: the reader and writer with the I/O
// parameters, in the argument order of the codec (ReadTiff, WriteTiff) and
// in that of the I/O component's wrappers (ReadTiffStream,
// WriteTiffStream), and the content tests. Both readers take the caller's
// switches in one TTiffReadOptions.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/io/ioparams.h"
#include "imaging/io/tiff/tiffread.h"
#include "imaging/io/tiff/tiffstruct.h"
#include "imaging/model/core/improgress.h"

class TIMBitmap;
class TIMMask;
class TStream;

// Reads image TiffImageIndex (its SubIFD TiffSubIndex when 0 or more) into
// Bitmap (may be null with ParamsOnly) and fills Params with its
// description and metadata. ImageCount receives the number of images in
// the main chain. From Options the reader takes the caller's switches:
// Thumbnail, NoAlpha, Relative, ParamsOnly and MaxPixels; the image and
// SubIFD index, the LZW decoder, the orientation and pixel-format choices
// and the ICC profiles always come from Params, whatever Options holds.
// AlphaMask: in, the caller's mask or null; out, the mask that holds the
// alpha (made here when the image has alpha). Failures set the abort byte
// and keep a tag (LastIOErrorTag); nothing is raised.
void ReadTiff(TIMBitmap* Bitmap, TStream& Stream, int32_t& ImageCount, const TTiffReadOptions& Options,
              std::unique_ptr<TIMMask>& AlphaMask, ProgressRecord& Progress, TIOParamsVals& Params);

// The same in the wrappers' order.
inline void ReadTiffStream(TIMBitmap* Bitmap, TStream& Stream, int32_t& ImageCount, TIOParamsVals& Params,
                           ProgressRecord& Progress, std::unique_ptr<TIMMask>& Mask,
                           const TTiffReadOptions& Options) {
  ReadTiff(Bitmap, Stream, ImageCount, Options, Mask, Progress, Params);
}

// Writes Bitmap as a new little-endian TIFF at the stream position, or with
// Insert into the existing little-endian TIFF that starts at position 0, as
// image TiffImageIndex. Without a bitmap only the tag structure (the EXIF
// block's content) is written. Returns the number of images in the file
// afterwards; failures set the abort byte.
int32_t WriteTiff(TStream& Stream, bool Insert, TIMBitmap* Bitmap, ProgressRecord& Progress, TIOParamsVals& Params);

inline int32_t WriteTiffStream(TStream& Stream, bool Append, TIMBitmap* Bitmap, TIOParamsVals& Params,
                               ProgressRecord& Progress) {
  return WriteTiff(Stream, Append, Bitmap, Progress, Params);
}
