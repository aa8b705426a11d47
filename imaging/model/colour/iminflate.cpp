// zlib inflation of a whole buffer and zlib result checking.
#include "imaging/model/colour/iminflate.h"

#include <zlib.h>

#include <algorithm>

const char* ZLibErrorText(int Code) {
  switch (Code) {
    case 2: return "need dictionary";
    case 1: return "stream end";
    case 0: return "";
    case -1: return "file error";
    case -2: return "stream error";
    case -3: return "data error";
    case -4: return "insufficient memory";
    case -5: return "buffer error";
    case -6: return "incompatible version";
    default: return "";
  }
}

int CheckCompressResult(int Code) {
  if (Code < 0) throw EZCompressionError(ZLibErrorText(Code));
  return Code;
}

int CheckDecompressResult(int Code) {
  if (Code < 0) throw EZDecompressionError(ZLibErrorText(Code));
  return Code;
}

std::vector<uint8_t> InflateBuffer(const void* Data, int64_t Size, int64_t InitialSize,
                                   int64_t MaxOutput) {
  if (Size < 0) Size = 0;
  // zlib counts input in 32-bit units; larger inputs are fed in slices.
  constexpr int64_t kMaxChunk = int64_t{1} << 30;
  const int64_t step = std::max<int64_t>(256, (Size + 255) & ~int64_t{255});
  int64_t outSize = InitialSize > 0 ? InitialSize : step;
  outSize = std::min(outSize, std::max<int64_t>(MaxOutput, 1));
  std::vector<uint8_t> out(static_cast<size_t>(outSize));

  z_stream z{};
  const auto* in = static_cast<const uint8_t*>(Data);
  int64_t inLeft = Size;
  CheckDecompressResult(inflateInit(&z));
  try {
    int64_t produced = 0;
    auto feed = [&] {
      if (z.avail_in == 0 && inLeft > 0) {
        const int64_t n = std::min(inLeft, kMaxChunk);
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = static_cast<uInt>(n);
        in += n;
        inLeft -= n;
      }
    };
    for (;;) {
      feed();
      z.next_out = out.data() + produced;
      const int64_t room = std::min<int64_t>(static_cast<int64_t>(out.size()) - produced, kMaxChunk);
      z.avail_out = static_cast<uInt>(room);
      const int r = CheckDecompressResult(inflate(&z, Z_NO_FLUSH));
      produced += room - z.avail_out;
      // No dictionary is ever given: a stream asking for one cannot go on
      // (inflate would answer the same forever).
      if (r == Z_NEED_DICT) throw EZDecompressionError(ZLibErrorText(Z_NEED_DICT));
      if (r == Z_STREAM_END) break;
      if (static_cast<int64_t>(out.size()) - produced == 0) {
        if (static_cast<int64_t>(out.size()) >= MaxOutput)
          throw EZDecompressionError("output larger than allowed");
        const int64_t grown = std::min<int64_t>(static_cast<int64_t>(out.size()) + step, MaxOutput);
        out.resize(static_cast<size_t>(grown));
      }
    }
    CheckDecompressResult(inflateEnd(&z));
    out.resize(static_cast<size_t>(produced));
    out.shrink_to_fit();
  } catch (...) {
    inflateEnd(&z);
    throw;
  }
  return out;
}
