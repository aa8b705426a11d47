// zlib inflation of a whole buffer and zlib result checking.
#include "imaging/model/colour/iminflate.h"

#include "platform/codecs/inflate.h"

namespace {
// zlib's result codes for a dictionary request and for data that stop
// before their end.
constexpr int kZNeedDict = 2;
constexpr int kZBufError = -5;
}  // namespace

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
  TInflateOptions options;
  options.MaxOutput = MaxOutput;
  std::vector<uint8_t> out;
  int code = 0;
  switch (InflateAll(Data, Size, out, options, InitialSize, &code)) {
    case TInflateStatus::StreamEnd: return out;
    case TInflateStatus::NeedDictionary: throw EZDecompressionError(ZLibErrorText(kZNeedDict));
    case TInflateStatus::OutputCap: throw EZDecompressionError("output larger than allowed");
    case TInflateStatus::Truncated: throw EZDecompressionError(ZLibErrorText(kZBufError));
    default: throw EZDecompressionError(ZLibErrorText(code));
  }
}
