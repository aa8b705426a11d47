// fuzz-link: qrcl_imaging_io
// Photo-CD reading of arbitrary bytes: failures set the abort byte; a pack
// shorter than its base image is refused. The input is read as it is, and
// some inputs again repeated up to a whole pack so that the base image's
// rows come from them too.
#include <atomic>
#include <cstdint>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  ReadOnce(data, size);
  // A whole pack costs far more than its header; one input in eight (by its
  // last byte) goes on to it, so the header's cases keep their pace.
  if (size > 0 && size < kPackBytes && data[size - 1] % 8 == 0) {
    std::vector<uint8_t> pack(kPackBytes);
    for (size_t i = 0; i < pack.size(); ++i) pack[i] = data[i % size];
    ReadOnce(pack.data(), pack.size());
  }
  return 0;
}
