// fuzz-link: qrcl_imaging_io
// The zlib decompression stream reads vector-object and layer files: any
// bytes must inflate or raise EZDecompressionError, nothing else. Under it
// the one inflater: the whole-buffer call and piecewise feeding end with
// the same status and bytes, within the cap.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/io/imzlib.h"
#include "fuzz_support.h"
#include "platform/codecs/inflate.h"

namespace {

void CheckInflater(const uint8_t* data, size_t size) {
  TInflateOptions options;
  options.MaxOutput = int64_t{1} << 20;
  options.Trailing = size % 2 == 0 ? TInflateTrailing::Ignore : TInflateTrailing::Refuse;
  std::vector<uint8_t> whole;
  const TInflateStatus status = InflateAll(data, static_cast<int64_t>(size), whole, options);
  if (static_cast<int64_t>(whole.size()) > options.MaxOutput) __builtin_trap();
  TInflater inflater(options);
  std::vector<uint8_t> pieces;
  uint8_t room[97];
  size_t at = 0;
  for (;;) {
    int64_t got = 0;
    const TInflateStatus s = inflater.Inflate(room, sizeof room, got);
    pieces.insert(pieces.end(), room, room + got);
    if (s != TInflateStatus::Running) {
      // What follows the end is trailing data, however it was cut.
      if (s == TInflateStatus::StreamEnd && inflater.InputLeft() == 0 && at < size)
        inflater.Input(data + at, static_cast<int64_t>(size - at));
      break;
    }
    if (got == static_cast<int64_t>(sizeof room)) continue;
    if (at == size) {
      inflater.Finish();
      break;
    }
    const size_t n = std::min<size_t>(13, size - at);
    inflater.Input(data + at, static_cast<int64_t>(n));
    at += n;
  }
  if (inflater.Status() != status) __builtin_trap();
  // Corrupt data may be noticed after more or less output, by the room given.
  if (status != TInflateStatus::DataError && pieces != whole) __builtin_trap();
}

}  // namespace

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
  CheckInflater(data, size);
  return 0;
}
