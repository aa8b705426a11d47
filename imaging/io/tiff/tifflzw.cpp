#include "imaging/io/tiff/tifflzw.h"

#include <algorithm>
#include <memory>
#include <cstring>
#include <vector>

#include "platform/classes.h"

namespace detail {
namespace {

constexpr int32_t kClearCode = 256;
constexpr int32_t kEndCode = 257;
constexpr int32_t kFirstFree = 258;
constexpr int32_t kTableSize = 4097;

// Strings are kept as prefix code plus last byte, with the length and the
// first byte of each, so that no entry needs storage of its own.
struct LzwDecoder {
  const uint8_t* input = nullptr;
  int64_t inputBits = 0;
  int64_t bitPos = 0;
  int32_t rowLength = 0;
  int32_t width = 9;
  int32_t prev = -1;
  int32_t next = kFirstFree;
  int64_t outLen = 0;
  int64_t handedOut = 0;
  bool error = false;
  bool ended = false;
  std::vector<uint8_t> output;
  int32_t prefix[kTableSize] = {};
  uint8_t suffix[kTableSize] = {};
  uint8_t first[kTableSize] = {};
  int32_t length[kTableSize] = {};

  LzwDecoder(const uint8_t* data, int64_t dataLength, int32_t rowLen) : input(data), rowLength(rowLen) {
    inputBits = dataLength > 0 ? dataLength * 8 : 0;
    // A row plus the longest string always fits.
    output.assign(static_cast<size_t>(std::max(rowLen, 0)) + kTableSize + 8, 0);
    for (int32_t i = 0; i < 256; ++i) {
      suffix[i] = first[i] = static_cast<uint8_t>(i);
      length[i] = 1;
      prefix[i] = -1;
    }
  }

  int32_t GetCode() {
    if (bitPos + width > inputBits) return kEndCode;
    uint32_t window = 0;
    const int64_t byte = bitPos >> 3;
    if ((byte + 4) * 8 <= inputBits) {
      window = (uint32_t{input[byte]} << 24) | (uint32_t{input[byte + 1]} << 16) | (uint32_t{input[byte + 2]} << 8) |
               input[byte + 3];
    } else {
      // Bytes past the strip read as zeros.
      for (int i = 0; i < 4; ++i) {
        window <<= 8;
        if ((byte + i) * 8 < inputBits) window |= input[byte + i];
      }
    }
    window <<= (bitPos & 7);
    bitPos += width;
    return static_cast<int32_t>(window >> (32 - width));
  }

  void ResetTable() {
    next = kFirstFree;
    width = 9;
  }

  void AppendString(int32_t code) {
    if (error) return;
    if (code >= next) {
      error = true;
      return;
    }
    const int32_t len = length[code];
    uint8_t* dst = output.data() + outLen;
    for (int32_t i = len - 1, c = code; i >= 0; --i) {
      dst[i] = suffix[c];
      c = prefix[c];
    }
    outLen += len;
  }

  void AddString(int32_t code) {
    if (error) return;
    if (next >= kTableSize || prev >= next) {
      error = true;
      return;
    }
    uint8_t x;
    if (code < 256) {
      x = static_cast<uint8_t>(code);
    } else if (code >= next) {
      error = true;
      return;
    } else {
      x = first[code];
    }
    prefix[next] = prev;
    suffix[next] = x;
    first[next] = first[prev];
    length[next] = length[prev] + 1;
    ++next;
    if (next == 511) width = 10;
    if (next == 1023) width = 11;
    if (next == 2047) width = 12;
    if (next > 4096) error = true;
  }

  uint8_t* DecodeRow() {
    // Drop the row handed out before; the surplus moves to the front.
    const int64_t keep = std::max<int64_t>(0, outLen - handedOut);
    if (keep > 0 && handedOut > 0) std::memmove(output.data(), output.data() + handedOut, static_cast<size_t>(keep));
    outLen = keep;
    handedOut = rowLength;
    while (outLen < rowLength && !ended) {
      int32_t code = GetCode();
      if (prev == -1) prev = code;
      if (code == kClearCode) {
        ResetTable();
        code = GetCode();
        if (code == kEndCode) {
          ended = true;
          break;
        }
        AppendString(code);
        prev = code;
      } else if (code == kEndCode) {
        ended = true;
        break;
      } else if (code < next) {
        AppendString(code);
        AddString(code);
      } else {
        AddString(prev);
        AppendString(next - 1);
      }
      prev = code;
      if (error) return nullptr;
    }
    if (error) return nullptr;
    // A row cut short by the end of the data reads as zeros.
    if (outLen < rowLength) std::memset(output.data() + outLen, 0, static_cast<size_t>(rowLength - outLen));
    return output.data();
  }
};

constexpr int32_t kHashSize = 5003;
constexpr int32_t kBlockSize = 254;

struct LzwEncoder {
  TStream* stream = nullptr;
  uint32_t accumulator = 0;
  int32_t accBits = 0;
  int32_t nBits = 9;
  int32_t maxCode = 511;
  int32_t freeEnt = kFirstFree;
  bool clearFlag = false;
  int32_t hashTable[kHashSize];
  uint16_t codeTable[kHashSize] = {};
  int32_t hShift = 4;
  int32_t ent = -1;
  uint8_t block[kBlockSize];
  int32_t blockLen = 0;

  explicit LzwEncoder(TStream* s) : stream(s) {
    std::fill(std::begin(hashTable), std::end(hashTable), -1);
  }

  void FlushBlock() {
    if (blockLen > 0 && stream != nullptr) stream->WriteBuffer(block, blockLen);
    blockLen = 0;
  }
  void PutByte(uint8_t b) {
    block[blockLen++] = b;
    if (blockLen == kBlockSize) FlushBlock();
  }

  void OutputCode(int32_t code) {
    accumulator |= static_cast<uint32_t>(code) << (32 - accBits - nBits);
    accBits += nBits;
    while (accBits > 7) {
      PutByte(static_cast<uint8_t>(accumulator >> 24));
      accumulator <<= 8;
      accBits -= 8;
    }
    if (freeEnt > maxCode - 1 || clearFlag) {
      if (clearFlag) {
        nBits = 9;
        maxCode = 511;
        clearFlag = false;
      } else {
        ++nBits;
        maxCode = nBits == 12 ? 4095 : (1 << nBits) - 1;
      }
    }
    if (code == kEndCode) {
      while (accBits > 0) {
        PutByte(static_cast<uint8_t>(accumulator >> 24));
        accumulator <<= 8;
        accBits -= 8;
      }
      accBits = 0;
      FlushBlock();
    }
  }

  void Encode(const uint8_t* row, int32_t count) {
    int32_t pos = 0;
    if (ent < 0) {
      if (count <= 0) return;
      ent = row[pos++];
      OutputCode(kClearCode);
    }
    for (; pos < count; ++pos) {
      const int32_t b = row[pos];
      const int32_t f = (b << 12) + ent;
      int32_t i = (b << hShift) ^ ent;
      if (hashTable[i] == f) {
        ent = codeTable[i];
        continue;
      }
      bool found = false;
      if (hashTable[i] >= 0) {
        const int32_t d = i == 0 ? 1 : kHashSize - i;
        do {
          i -= d;
          if (i < 0) i += kHashSize;
          if (hashTable[i] == f) {
            found = true;
            break;
          }
        } while (hashTable[i] > 0);
      }
      if (found) {
        ent = codeTable[i];
        continue;
      }
      OutputCode(ent);
      ent = b;
      if (freeEnt > 4093) {
        std::fill(std::begin(hashTable), std::end(hashTable), -1);
        freeEnt = kFirstFree;
        clearFlag = true;
        OutputCode(kClearCode);
      } else {
        codeTable[i] = static_cast<uint16_t>(freeEnt++);
        hashTable[i] = f;
      }
    }
  }

  void Finish() {
    if (ent >= 0) OutputCode(ent);
    else OutputCode(kClearCode);
    OutputCode(kEndCode);
  }
};

}  // namespace
}  // namespace detail

struct TiffLzwDecoder : detail::LzwDecoder {
  using LzwDecoder::LzwDecoder;
};
struct TiffLzwEncoder : detail::LzwEncoder {
  using LzwEncoder::LzwEncoder;
};

uint8_t* TiffLzwDecompress(const uint8_t* Data, int64_t DataLength, int32_t RowLength, TiffLzwDecoder*& State) {
  if (Data == nullptr) {
    std::unique_ptr<TiffLzwDecoder> drop(State);
    State = nullptr;
    return nullptr;
  }
  if (State == nullptr) {
    if (RowLength < 0) return nullptr;
    State = std::make_unique<TiffLzwDecoder>(Data, DataLength, RowLength).release();
  }
  if (State->rowLength != RowLength) return nullptr;
  return State->DecodeRow();
}

void TiffLzwCompress(const uint8_t* Row, int32_t Length, TStream& Stream, TiffLzwEncoder*& State) {
  if (State == nullptr) {
    if (Row == nullptr) return;
    State = std::make_unique<TiffLzwEncoder>(&Stream).release();
  }
  if (Row == nullptr) {
    std::unique_ptr<TiffLzwEncoder> finish(State);
    State = nullptr;
    finish->stream = &Stream;
    finish->Finish();
    return;
  }
  State->stream = &Stream;
  State->Encode(Row, Length);
}
