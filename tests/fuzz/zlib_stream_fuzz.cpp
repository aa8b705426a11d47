// fuzz-link: qrcl_imaging_io
// The zlib decompression stream reads vector-object and layer files: any
// bytes must inflate or raise EZDecompressionError, nothing else.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/io/imzlib.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream source;
  InputToStream(source, data, size);
  try {
    TZDecompressionStream z(source);
    std::vector<uint8_t> out(4096);
    int64_t total = 0;
    // A few MiB at most: a small input may claim a huge expansion.
    while (total < (int64_t{1} << 22)) {
      const int64_t n = z.Read(out.data(), static_cast<int64_t>(out.size()));
      if (n <= 0) break;
      total += n;
    }
    if (z.Seek(0, TSeekOrigin::soCurrent) != total) __builtin_trap();
  } catch (const EZLibError&) {
  }
  return 0;
}
