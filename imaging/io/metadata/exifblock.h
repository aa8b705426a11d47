// EXIF blocks (the APP1 payload "Exif", 0, 0 and a small TIFF structure),
// converted from and to the EXIF and GPS fields of the I/O parameters
// through the TIFF reader and writer; the embedded TIFF structures of camera
// raw files.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/io/ioparams.h"
#include "imaging/io/metadata/imtagshandler.h"
#include "platform/classes.h"

// The 6-byte prefix of an EXIF block.
constexpr int32_t kExifPrefixLength = 6;

// Copies the EXIF and GPS fields of Source into Target (the image
// description from Source's TIFF description, where the TIFF reader puts tag
// 270; orientation and resolutions through their setters, so Target's DPI
// follow; the maker note re-parsed). ExifHasExifData and the thumbnail stay.
void CopyExifFields(const TIOParamsVals& Source, TIOParamsVals& Target);

// Reads the EXIF and GPS fields and the thumbnail (the image of the second
// directory, turned by the orientation) of an EXIF block into Params and
// sets ExifHasExifData; false when Data is no EXIF block. A malformed TIFF
// structure is the TIFF reader's to report; the result is still true.
bool ParseExifBlock(const uint8_t* Data, int64_t Length, TIOParamsVals& Params);

// The EXIF block of Params' EXIF and GPS fields: "Exif", 0, 0 and a TIFF
// structure, with the thumbnail as a second directory (old-style JPEG) when
// WithThumbnail and Params holds one that can be written.
void BuildExifBlock(TIOParamsVals& Params, std::vector<uint8_t>& Buffer, bool WithThumbnail = true);

// Puts the EXIF block of Params into JpegMarkers, in place of the first EXIF
// APP1 marker or appended. A block that a marker cannot carry (its thumbnail
// too large) is built again without the thumbnail; false, with the list
// unchanged, when even that does not fit (the JPEG saver then refuses to
// write).
bool StoreExifMarker(TIOParamsVals& Params);

// The TIFF structure embedded in a camera raw file at the stream position:
// its EXIF fields into Params, its first directory's image (or, when that is
// all zero, the second's) as the thumbnail. Always true; the position is
// restored.
bool ReadEmbeddedTiffInfo(TStream& Stream, TIOParamsVals& Params);

// Offset, from the current position, of the first 8 bytes within the next
// 128 KiB that look like a TIFF header ("II" or "MM", magic 42, 0x4F52 or
// 0x5352, a first-directory offset inside the stream); -1 when none. The
// position is restored.
int64_t FindEmbeddedTiffHeader(TStream& Stream);
