#include "imaging/io/metadata/imxmp.h"

#include <cstring>

#include "imaging/io/ioparams.h"

const uint8_t* XmpPacketStart(const void* Data, int64_t Length) {
  const auto* p = static_cast<const uint8_t*>(Data);
  if (p == nullptr || Length < 30 || std::memcmp(p, kXmpNamespace, 24) != 0) return nullptr;
  const void* zero = std::memchr(p, 0, static_cast<size_t>(Length));
  return zero != nullptr ? static_cast<const uint8_t*>(zero) + 1 : nullptr;
}

bool ReadXmpMarker(const void* Data, int64_t Length, TIOParamsVals& Params) {
  const uint8_t* start = XmpPacketStart(Data, Length);
  if (start == nullptr) return false;
  const uint8_t* end = static_cast<const uint8_t*>(Data) + Length;
  Params.XmpPacket.assign(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(end));
  return true;
}

std::vector<uint8_t> BuildXmpMarker(const TIOParamsVals& Params) {
  std::vector<uint8_t> out(kXmpHeaderSize + Params.XmpPacket.size(), 0);
  std::memcpy(out.data(), kXmpNamespace, kXmpHeaderSize - 1);
  std::memcpy(out.data() + kXmpHeaderSize, Params.XmpPacket.data(), Params.XmpPacket.size());
  return out;
}
