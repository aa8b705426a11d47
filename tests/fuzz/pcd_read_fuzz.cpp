// fuzz-link: qrcl_imaging_io
// Photo-CD reading of arbitrary bytes: failures set the abort byte; a pack
// shorter than its base image is refused. The input is read as it is, and
// some inputs again repeated up to a whole pack so that the base image's
// rows come from them too.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/pcd/pcdcodec.h"

namespace {

// Through the end of the base image at 0x30000.
constexpr size_t kPackBytes = 0x30000 + 768 * 512 * 3 / 2;

void ReadOnce(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TIMBitmap bitmap;
  TIOParamsVals params;
  FuzzProgress progress;
  ReadPcd(stream, bitmap, params, progress.Record, false);
  CheckDecoded(progress.Record, bitmap, params);
  if (size < kPackBytes && !IsAborting(progress.Record)) __builtin_trap();
}

// Whether an input goes on to a whole pack: one in 32, by a hash of all
// its bytes. A whole pack (its 393,216 pixels converted one by one) costs
// far more than its header. A choice by the last byte alone sent most
// inputs there, since the seeds and most of what is made from them end in
// zeros, and held the search to some 20 runs a second; every input mutated
// anywhere draws anew here, so the pack's few branches (rotations, clamps)
// are still met many times a second.
bool GoesOnToAPack(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return (hash >> 27) == 0;
}

// The input repeated up to a whole pack, by doubling what is there.
std::vector<uint8_t> RepeatedToAPack(const uint8_t* data, size_t size) {
  std::vector<uint8_t> pack(kPackBytes);
  size_t filled = std::min(size, pack.size());
  std::memcpy(pack.data(), data, filled);
  while (filled < pack.size()) {
    const size_t n = std::min(filled, pack.size() - filled);
    std::memcpy(pack.data() + filled, pack.data(), n);
    filled += n;
  }
  return pack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  ReadOnce(data, size);
  if (size > 0 && size < kPackBytes && GoesOnToAPack(data, size)) {
    const std::vector<uint8_t> pack = RepeatedToAPack(data, size);
    ReadOnce(pack.data(), pack.size());
  }
  return 0;
}
