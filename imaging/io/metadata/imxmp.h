// XMP packets in JPEG files: an APP1 marker holding the XMP namespace
// identifier for JPEG (28 characters and a zero byte, 29 bytes) followed by
// the packet text.
#pragma once

#include <cstdint>
#include <vector>

class TIOParamsVals;

inline constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";  // 28 characters
inline constexpr int32_t kXmpHeaderSize = 29;

// The address just after the identifier's zero byte, or nullptr: the data
// must be at least 30 bytes, begin with the first 24 characters of the
// identifier, and hold a zero byte inside Length.
const uint8_t* XmpPacketStart(const void* Data, int64_t Length);
// XmpPacket := the bytes from XmpPacketStart to the end; false (Params
// unchanged) when the data are not an XMP payload.
bool ReadXmpMarker(const void* Data, int64_t Length, TIOParamsVals& Params);
// The identifier, its zero byte, then XmpPacket.
std::vector<uint8_t> BuildXmpMarker(const TIOParamsVals& Params);
