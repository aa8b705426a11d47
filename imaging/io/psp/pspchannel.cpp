// Paint Shop Pro channel decoding: uncompressed, run-length and LZ77 (zlib)
// planes into one byte per pixel.
#include "imaging/io/psp/pspchannel.h"

#include <algorithm>
#include <cstring>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/psp/pspformat.h"
#include "imaging/model/colour/iminflate.h"

namespace pspchannel {

int64_t UnpackRunLength(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t outLength) {
  int64_t i = 0, o = 0;
  while (i < inLength && o < outLength) {
    const int32_t count = in[i++];
    if (count > 128) {
      if (i >= inLength) break;
      const int64_t n = std::min<int64_t>(count - 128, outLength - o);
      std::memset(out + o, in[i++], static_cast<size_t>(n));
      o += n;
    } else {
      const int64_t n = std::min<int64_t>({count, outLength - o, inLength - i});
      std::memcpy(out + o, in + i, static_cast<size_t>(n));
      o += n;
      i += n;
    }
  }
  return o;
}

std::vector<uint8_t> DecodeChannel(const TChannelData& Channel, int32_t Compression, int64_t Width, int64_t Height,
                                   int32_t SampleBits, const ProgressRecord& Progress) {
  const int64_t rowBytes = CheckedRowBytes(Width, SampleBits);
  const int64_t paddedRow = CheckedRowBytes(Width, SampleBits, 4);
  const int64_t most = CheckedMul(paddedRow, Height);
  CheckAborting(Progress);
  std::vector<uint8_t> stored;
  int64_t produced = 0;
  switch (Compression) {
    case pspformat::kCompNone: {
      // Packed rows at the least must be in the file, near enough; a
      // tolerable shortfall reads as blank rows.
      const int64_t packed = CheckedMul(rowBytes, Height);
      CheckRawDataPresent(packed, Channel.Length);
      stored.assign(Channel.Bytes, Channel.Bytes + std::min(Channel.Length, most));
      if (static_cast<int64_t>(stored.size()) < packed) stored.resize(static_cast<size_t>(packed), 0);
      produced = static_cast<int64_t>(stored.size());
      break;
    }
    case pspformat::kCompRle:
      stored = ZeroBuffer(most);
      produced = UnpackRunLength(Channel.Bytes, Channel.Length, stored.data(), most);
      break;
    case pspformat::kCompLz77:
      try {
        // One byte of room past the padded plane lets the stream's end be seen.
        stored = InflateBuffer(Channel.Bytes, Channel.Length, most + 1, most + 1);
      } catch (const EZLibError&) {
        FailRead("bad-lz77");
      }
      produced = static_cast<int64_t>(stored.size());
      break;
    default: FailRead("bad-compression");
  }
  // Padded rows when the data hold them, else packed rows.
  const int64_t stride = produced >= most ? paddedRow : rowBytes;
  if (produced < CheckedMul(stride, Height)) FailRead(kIOTagTruncated);
  std::vector<uint8_t> plane = ZeroBuffer(CheckedMul(Width, Height));
  for (int64_t y = 0; y < Height; ++y) {
    if ((y & 255) == 0) CheckAborting(Progress);
    const uint8_t* src = stored.data() + y * stride;
    uint8_t* dst = plane.data() + y * Width;
    if (SampleBits == 8) {
      std::memcpy(dst, src, static_cast<size_t>(Width));
    } else if (SampleBits == 16) {
      // The high byte of each little-endian sample.
      for (int64_t x = 0; x < Width; ++x) dst[x] = src[2 * x + 1];
    } else {
      const int32_t perByte = 8 / SampleBits;
      const int32_t maskBits = (1 << SampleBits) - 1;
      for (int64_t x = 0; x < Width; ++x) {
        const int32_t shift = 8 - SampleBits * static_cast<int32_t>(x % perByte + 1);
        dst[x] = static_cast<uint8_t>((src[x / perByte] >> shift) & maskBits);
      }
    }
  }
  return plane;
}

}  // namespace pspchannel
