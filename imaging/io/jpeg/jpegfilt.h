// The imaging library's JPEG codec over libjpeg-turbo: the content test and
// stream length walk, the reader (every colour space, DCT scaling,
// progressive and arithmetic coding, markers, ICC, IPTC, EXIF, XMP, EXIF
// thumbnail) and the writer.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/io/common/iolimits.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"
#include "platform/sysutils.h"

QRCL_DECLARE_EXCEPTION(EIMJpegException, Exception)

// Whether a marker starts a frame header (SOF0..SOF15 but DHT, JPG and DAC).
inline bool IsJpegFrameMarker(int32_t Marker) {
  return Marker >= 0xC0 && Marker <= 0xCF && Marker != 0xC4 && Marker != 0xC8 && Marker != 0xCC;
}

// Position of a JPEG datastream start (FF D8 FF) at the current position or
// up to 99 bytes after it, or -1; the position is restored.
int64_t FindJpegStart(TStream& Stream);

// Bytes from the current position to just after the end-of-image marker, or
// to where the marker walk ends (end of data, or a segment length below 2);
// the position is restored.
int32_t JpegStreamLength(TStream& Stream);

// The picture's size from the first frame header after the start of image
// at the stream's position (precision x components bits a pixel); false
// when the data do not start a JPEG datastream, or scan data, the end of
// the image or a segment that is not well-formed come before any frame.
// The position is restored.
bool ReadJpegPictureSize(TStream& Stream, TIOPictureSize& Size);

// Joins the ICC profile carried in APP2 "ICC_PROFILE" chunks before the frame
// header and loads it into Params' input profile; the position is restored.
void ReadJpegIccProfile(TStream& Stream, TIOParamsVals& Params);

// Whether an APP2 payload is an "ICC_PROFILE" chunk.
bool IsJpegIccChunk(const uint8_t* Data, int64_t Length);
// The APP2 payloads that carry Profile: the signature, sequence number
// (from 1), chunk count and at most 65519 profile bytes each. Empty when
// the profile is empty or needs more than 255 chunks.
std::vector<std::vector<uint8_t>> JpegIccChunks(const uint8_t* Profile, int64_t Length);

// What the reader takes from the caller besides the stream, the image and
// the parameters. The defaults read the whole image, converted to RGB, with
// no metadata and no profile.
struct TJpegReadOptions {
  // An abbreviated tables datastream read before the image (TIFF's
  // JPEGTables); null for none.
  TStream* Tables = nullptr;
  // The header only: the size and colour space reach the parameters, no
  // pixel is decoded.
  bool ParamsOnly = false;
  // Three components as stored, whichever of RGB or YCbCr the library
  // guesses (TIFF data whose photometric interpretation is RGB).
  bool NoColorConversion = false;
  // IPTC, EXIF (and with it the orientation) and XMP from the saved markers.
  bool ReadMetadata = false;
  // CMYK samples without Adobe's marker are ink amounts and are complemented
  // (TIFF's JPEG strips).
  bool InvertCmyk = false;
  // The APP2 markers are dropped from the parameters once their profile has
  // been applied to the pixels.
  bool DiscardIccMarkers = false;
  // The embedded ICC profile is loaded into the parameters' input profile.
  bool ReadIcc = false;
  // Rows to decode at most; negative: every row. A picture with fewer rows
  // is read whole.
  int32_t MaxRows = -1;
  // Grey stays 8-bit grey and CMYK stays CMYK instead of becoming RGB.
  bool NativePixelFormat = false;
  // The JPEG is the file being read, not a part of another format's: data
  // that end inside the image ("the data end after row 96 of 192") and other
  // damage the library reads past are noted for the caller
  // (NoteDamagedData). A container notes its own.
  bool NoteDamage = false;
};

// Decodes one JPEG datastream of Stream into Bitmap and fills Params; returns
// the rows decoded, also when the read fails after some (a container may
// keep what a damaged datastream gave). Failure only sets the abort flag of
// Progress (LastIOErrorTag names it: "no-jpeg", "jpeg-error" with the
// library's message, "budget", "colour-space", "too-few-rows", ...);
// nothing is raised. A read that fails carries no damage note.
int32_t ReadJpegStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                       const TJpegReadOptions& Options = {});

// Encodes Bitmap as a JPEG datastream at the stream's position with the JPEG
// settings, resolution and markers of Params (the marker list is sorted in
// place). A write shortfall sets the abort flag; a library error raises
// EIMJpegException.
void WriteJpegStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);
