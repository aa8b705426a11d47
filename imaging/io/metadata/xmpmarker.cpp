#include <cstring>

#include "imaging/io/metadata/exifblock.h"

namespace {
// Identifiers are compared on their first 24 characters.
constexpr size_t kXmpCompareLength = 24;
constexpr int64_t kXmpMinimumLength = 30;
}  // namespace

const uint8_t* XmpPacketStart(const uint8_t* Data, int64_t Length) {
  if (Data == nullptr || Length < kXmpMinimumLength) return nullptr;
  if (std::memcmp(Data, kXmpNamespace, kXmpCompareLength) != 0) return nullptr;
  const void* zero = std::memchr(Data, 0, static_cast<size_t>(Length));
  if (zero == nullptr) return nullptr;
  return static_cast<const uint8_t*>(zero) + 1;
}

bool ReadXmpMarker(const uint8_t* Data, int64_t Length, TIOParamsVals& Params) {
  const uint8_t* start = XmpPacketStart(Data, Length);
  if (start == nullptr) return false;
  Params.XmpPacket.assign(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(Data + Length));
  return true;
}

void BuildXmpMarker(const TIOParamsVals& Params, std::vector<uint8_t>& Buffer) {
  Buffer.assign(kXmpNamespace, kXmpNamespace + kXmpMarkerHeaderLength);
  Buffer.insert(Buffer.end(), Params.XmpPacket.begin(), Params.XmpPacket.end());
}
