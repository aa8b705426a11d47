// Metafile content tests.
#include "imaging/io/metafile/metatest.h"

#include <cstdint>

#include "imaging/io/common/codec_support.h"

using namespace codec_detail;

namespace {
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int64_t kPlaceableHeaderSize = 22;
}  // namespace

bool IsEmfStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  uint8_t h[100];
  const bool ok = Stream.Read(h, 100) == 100 && GetLe32(h) == 1 && GetLe32(h + 40) == kEmfSignature;
  Stream.SetPosition(start);
  return ok;
}

bool IsWmfStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  uint8_t h[20];
  bool ok = Stream.Read(h, 20) == 20;
  if (ok) {
    Stream.SetPosition(GetLe32(h) == kPlaceableKey ? start + kPlaceableHeaderSize : start);
    uint8_t m[18];
    ok = Stream.Read(m, 18) == 18 && GetLe16(m) == 1 && GetLe16(m + 2) == 9 && GetLe16(m + 16) == 0;
  }
  Stream.SetPosition(start);
  return ok;
}
