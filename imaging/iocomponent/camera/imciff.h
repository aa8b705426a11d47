#pragma once
// Camera information from Canon CIFF heaps (CRW files): texts, image size,
// maker-note records and the smallest JPEG preview.

#include <cstdint>

class TStream;
class TIOParamsVals;

// Sub-heaps deeper than this are not walked.
inline constexpr int32_t kCiffMaxDepth = 8;

// Fills ExifImageDescription, ExifMake, ExifModel, ExifSoftware,
// ExifExifImageWidth/Height, ExifMakerNote and ExifThumbnail (the smallest
// JPEG preview) from the CIFF heap at the stream's start. A stream that is
// no CIFF file gathers nothing. Every heap must lie inside its parent and
// the stream; nothing raises.
void ReadCiffInfo(TStream& Stream, TIOParamsVals& Params);
