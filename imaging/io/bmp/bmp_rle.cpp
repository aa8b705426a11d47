// Run-length encoding of 4- and 8-bit bitmap rows (the decoder is the
// DIB core's, platform/codecs/dibcore.h).
#include <cstring>

#include "imaging/io/bmp/bmpfilt.h"
#include "imaging/io/common/codec_support.h"
#include "platform/sysutils.h"

namespace {

// Literal pixels s .. e-1 in chunks of at most 255.
template <bool Four>
uint8_t* FlushLiterals(const uint8_t* idx, int32_t s, int32_t e, uint8_t* d) {
  while (s < e) {
    const int32_t n = e - s < 255 ? e - s : 255;
    const uint8_t* q = idx + s;
    if (n == 1) {
      *d++ = 1;
      *d++ = Four ? static_cast<uint8_t>(q[0] << 4) : q[0];
    } else if (n == 2) {
      if (Four) {
        *d++ = 2;
        *d++ = static_cast<uint8_t>((q[0] << 4) | (q[1] & 0x0F));
      } else {
        *d++ = 1;
        *d++ = q[0];
        *d++ = 1;
        *d++ = q[1];
      }
    } else {
      *d++ = 0;
      *d++ = static_cast<uint8_t>(n);
      int32_t bytes = 0;
      if (Four) {
        for (int32_t i = 0; i < n; i += 2) {
          const uint8_t lo = i + 1 < n ? static_cast<uint8_t>(q[i + 1] & 0x0F) : 0;
          *d++ = static_cast<uint8_t>((q[i] << 4) | lo);
          ++bytes;
        }
      } else {
        std::memcpy(d, q, static_cast<size_t>(n));
        d += n;
        bytes = n;
      }
      if (bytes & 1) *d++ = 0;
    }
    s += n;
  }
  return d;
}

template <bool Four>
int32_t EncodeRow(const uint8_t* idx, int32_t width, uint8_t* dest) {
  uint8_t* d = dest;
  int32_t p = 0;
  int32_t s = 0;
  while (p < width) {
    if (p - s > 255) {
      d = FlushLiterals<Four>(idx, s, p, d);
      s = p;
    }
    if (p + 1 < width && idx[p] == idx[p + 1]) {
      d = FlushLiterals<Four>(idx, s, p, d);
      int32_t run = 1;
      while (p + run < width && run < 255 && idx[p + run] == idx[p]) ++run;
      *d++ = static_cast<uint8_t>(run);
      *d++ = Four ? static_cast<uint8_t>((idx[p] << 4) | (idx[p] & 0x0F)) : idx[p];
      p += run;
      s = p;
    } else {
      ++p;
    }
  }
  d = FlushLiterals<Four>(idx, s, width, d);
  *d++ = 0;
  *d++ = 0;
  return static_cast<int32_t>(d - dest);
}

}  // namespace

int32_t EncodeBmpRle8Row(const uint8_t* indices, int32_t width, uint8_t* dest) {
  return EncodeRow<false>(indices, width, dest);
}

int32_t EncodeBmpRle4Row(const uint8_t* indices, int32_t width, uint8_t* dest) {
  return EncodeRow<true>(indices, width, dest);
}
