#include "imaging/io/common/imencode.h"

#include <cstring>

void WriteWithErrorFlag(TStream& stream, uint8_t& aborting, const void* buffer, int32_t count) {
  if (count <= 0) return;
  if (stream.Write(buffer, count) < count) aborting = 1;
}

void WriteLineToStream(TStream& stream, const std::string& text) {
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  stream.WriteBuffer("\r\n", 2);
}

bool SameBytes16(const void* a, const void* b) { return std::memcmp(a, b, 16) == 0; }

int32_t Ascii85EncodeGroup(const uint8_t*& source, int32_t count, uint8_t*& dest) {
  if (count < 1 || count > 4) return 0;
  uint32_t v = 0;
  for (int32_t i = 0; i < 4; ++i) {
    v <<= 8;
    if (i < count) v |= *source++;
  }
  if (v == 0 && count == 4) {
    *dest++ = 'z';
    return 1;
  }
  uint8_t digits[5];
  for (int i = 4; i >= 0; --i) {
    digits[i] = static_cast<uint8_t>(v % 85);
    v /= 85;
  }
  for (int32_t i = 0; i <= count; ++i) *dest++ = static_cast<uint8_t>(33 + digits[i]);
  return count + 1;
}

int32_t Ascii85Encode(const uint8_t*& source, int32_t count, uint8_t*& dest, int32_t& written) {
  int32_t total = 0;
  int32_t line = 0;
  // An empty buffer has no group at all: a lone one-character group would
  // not decode.
  int32_t left = count < 0 ? 0 : count;
  while (left > 0) {
    int32_t n = left < 4 ? left : 4;
    int32_t out = Ascii85EncodeGroup(source, n, dest);
    left -= n;
    written += out;
    total += out;
    line += out;
    if (line > 74) {
      *dest++ = '\r';
      *dest++ = '\n';
      total += 2;
      line = 0;
    }
  }
  std::memcpy(dest, "~>\r\n", 4);
  dest += 4;
  return total + 4;
}

int32_t RunLengthEncode(const uint8_t* source, int32_t count, uint8_t* dest) {
  int32_t out = 0;
  int32_t j = 0;
  while (j < count) {
    int32_t run = 1;
    while (j + run < count && run < 128 && source[j + run] == source[j]) ++run;
    if (run >= 2) {
      dest[out++] = static_cast<uint8_t>(257 - run);
      dest[out++] = source[j];
      j += run;
      continue;
    }
    // A literal grows while each next byte differs from the one before it,
    // so it ends with the first byte of a following pair.
    int32_t len = 1;
    while (j + len < count && len < 128 && source[j + len] != source[j + len - 1]) ++len;
    dest[out++] = static_cast<uint8_t>(len - 1);
    std::memcpy(dest + out, source + j, static_cast<size_t>(len));
    out += len;
    j += len;
  }
  dest[out++] = 128;
  return out;
}
