// The TIFF reader: one image of a TIFF file (or of any TIFF structure, such
// as the EXIF block of a JPEG file) into a TIMBitmap, with its description,
// its metadata and an optional alpha mask. It reads in two phases: the
// directories (which image, its SubIFD, its EXIF and GPS directories and
// its tags), then the pixels through the strip and tile loops.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/io/tiff/tiffstruct.h"
#include "imaging/io/tiff/tiffvars.h"
#include "imaging/model/core/improgress.h"

class TIMBitmap;
class TIMMask;
class TStream;

// The most pixels ReadTiff accepts (the common budget, 2^28). Only test
// harnesses lower it, before any read starts.
extern int64_t TiffPixelBudget;

// What the reader takes from the caller besides the stream.
struct TTiffReadOptions {
  int32_t ImageIndex = 0;
  int32_t SubIndex = -1;  // SubIFD of the image, -1 for none
  TTiffLzwDecompressor LzwDecompressor = &TiffLzwDecompress;
  bool AdjustOrientation = false;
  bool NativePixelFormat = false;
  TIMRowIccProfiles IccProfiles{};
  // A small preview (the EXIF block's second image): decoded even without a
  // size in the parameters, refused above 400 pixels, cleared to 0 first.
  bool Thumbnail = false;
  bool NoAlpha = false;
  // Offsets count from the stream position at entry, else from position 0.
  bool Relative = false;
  bool ParamsOnly = false;
  // Images with more pixels are refused.
  int64_t MaxPixels = TiffPixelBudget;
};

// The directories of the image being read.
struct TTiffDirectories {
  TiffIfdContext Image;
  TiffIfdContext Exif;
  TiffIfdContext Gps;
  TTIFFVars Vars;
  int32_t ImageCount = 0;
  bool HasExif = false;
  bool HasGps = false;
  // The header's first-directory offset was 0: nothing to read, no failure.
  bool Empty = false;
};

// Phase one: header, directory chain, SubIFD, EXIF and GPS directories and
// the tags of the image. False (abort byte set) for a bad header, a
// directory index not in the chain or bits per sample that differ. Failures
// raise EIOReadFailure with a tag; the caller's guard sets the abort byte.
bool LoadTiffDirectories(TStream& Stream, const TTiffReadOptions& Options, TTiffDirectories& Dirs,
                         ProgressRecord& Progress);

// The pixel format the image is read into.
TIMPixelFormatKind TiffPixelFormat(const TTIFFVars& Vars, bool NativePixelFormat);

// Phase two: checks sizes against the stream and the pixel budget, then
// decodes the pixels into Bitmap (and alpha into AlphaMask, created when
// the image has alpha and none was given). Failures raise EIOReadFailure.
void DecodeTiffImage(TStream& Stream, TTiffDirectories& Dirs, const TTiffReadOptions& Options, TIMBitmap& Bitmap,
                     std::unique_ptr<TIMMask>& OwnedMask, TIMMask*& AlphaMask, ProgressRecord& Progress);


// Limits of the reader.
inline constexpr int32_t kTiffMaxSamples = 32;
inline constexpr int32_t kTiffMaxThumbnailSide = 400;
