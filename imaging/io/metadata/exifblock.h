// EXIF blocks (the APP1 payload "Exif", 0, 0 and a small TIFF structure) and
// XMP packets (the APP1 payload of the XMP namespace identifier and the
// packet text), converted from and to the EXIF, GPS and XMP fields of the
// I/O parameters.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/io/ioparams.h"
#include "imaging/io/metadata/imtagshandler.h"
#include "platform/classes.h"

// The 6-byte prefix of an EXIF block.
constexpr int32_t kExifPrefixLength = 6;
// The XMP namespace identifier for JPEG with its NUL: 29 bytes.
constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";
constexpr int32_t kXmpMarkerHeaderLength = sizeof(kXmpNamespace);

// Reads the EXIF and GPS fields and the thumbnail of an EXIF block into
// Params; false when Data is no EXIF block. A malformed TIFF structure is the
// TIFF reader's to report; the result is still true.
bool ParseExifBlock(const uint8_t* Data, int64_t Length, TIOParamsVals& Params);

// Offset, from the current position, of the first 8 bytes within the next
// 128 KiB that look like a TIFF header ("II" or "MM", magic 42, 0x4F52 or
// 0x5352, a first-directory offset inside the stream); -1 when none. The
// position is restored.
int64_t FindEmbeddedTiffHeader(TStream& Stream);

// Start of the packet text after the identifier and its NUL, or nullptr for
// payloads of 29 bytes or fewer, another identifier, or no NUL inside Length.
const uint8_t* XmpPacketStart(const uint8_t* Data, int64_t Length);
// XmpPacket := the packet of an XMP payload; false when Data is none.
bool ReadXmpMarker(const uint8_t* Data, int64_t Length, TIOParamsVals& Params);
// The identifier bytes followed by XmpPacket.
void BuildXmpMarker(const TIOParamsVals& Params, std::vector<uint8_t>& Buffer);
