#include "imaging/io/tiff/tifflzw.h"

#include <algorithm>
#include <memory>
#include <cstring>
#include <vector>

#include "platform/classes.h"

// The coder's states are named outside this file (the opaque structs of
// iocoders.h derive from it), so it lives in a named namespace of its own,
// not in an anonymous one.
namespace detail {
namespace tifflzw {

constexpr int32_t kClearCode = 256;
constexpr int32_t kEndCode = 257;
constexpr int32_t kFirstFree = 258;
constexpr int32_t kTableSize = 4097;

// Strings are kept as prefix code plus last byte, with the length and the
// first byte of each, so that no entry needs storage of its own. A string is
// written backwards from its last byte straight into the output.
struct LzwEntry {
  uint16_t prefix;
  uint16_t length;
  uint8_t suffix;
  uint8_t first;
};

struct LzwDecoder {
  const uint8_t* input = nullptr;
  int64_t inputBytes = 0;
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
  LzwEntry table[kTableSize] = {};

  LzwDecoder(const uint8_t* data, int64_t dataLength, int32_t rowLen) : input(data), rowLength(rowLen) {
    inputBytes = dataLength > 0 ? dataLength : 0;
    inputBits = inputBytes * 8;
    // A row plus the longest string always fits.
    output.assign(static_cast<size_t>(std::max(rowLen, 0)) + kTableSize + 8, 0);
    for (int32_t i = 0; i < 256; ++i) table[i] = {0, 1, static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
  }

  uint8_t* DecodeRow() {
    // Drop the row handed out before; the surplus moves to the front.
    const int64_t keep = std::max<int64_t>(0, outLen - handedOut);
    if (keep > 0 && handedOut > 0) std::memmove(output.data(), output.data() + handedOut, static_cast<size_t>(keep));
    outLen = keep;
    handedOut = rowLength;
    if (!ended && !error) Run();
    if (error) return nullptr;
    // A row cut short by the end of the data reads as zeros.
    if (outLen < rowLength) std::memset(output.data() + outLen, 0, static_cast<size_t>(rowLength - outLen));
    return output.data();
  }

 private:
  // Decodes until the row is full, the data ends or a fault; the state lives
  // in locals meanwhile so that writes to the output cannot force reloads.
  void Run() {
    const uint8_t* const in = input;
    const int64_t bytes = inputBytes;
    const int64_t totalBits = inputBits;
    uint8_t* const out = output.data();
    LzwEntry* const t = table;
    const int64_t want = rowLength;
    int64_t bp = bitPos;
    int64_t o = outLen;
    int32_t w = width;
    int32_t p = prev;
    int32_t nx = next;
    bool fault = false;
    bool end = false;

    // The end of the data reads as the end code; bytes past it as zeros.
    auto getCode = [&]() -> int32_t {
      const int64_t byte = bp >> 3;
      uint64_t window;
      if (byte + 8 <= bytes) {
        std::memcpy(&window, in + byte, 8);
        window = __builtin_bswap64(window);
      } else {
        if (bp + w > totalBits) return kEndCode;
        window = 0;
        for (int i = 0; i < 8; ++i) {
          window <<= 8;
          if (byte + i < bytes) window |= in[byte + i];
        }
      }
      const int32_t code = static_cast<int32_t>((window << (bp & 7)) >> (64 - w));
      bp += w;
      return code;
    };
    // False when the code names no string yet.
    auto append = [&](int32_t code) -> bool {
      if (code >= nx) return false;
      const int32_t len = t[code].length;
      uint8_t* dst = out + o + len;
      for (int32_t i = len, c = code; i > 0; --i) {
        *--dst = t[c].suffix;
        c = t[c].prefix;
      }
      o += len;
      return true;
    };
    // Adds the string of the previous code plus the first byte of `code`.
    auto add = [&](int32_t code) -> bool {
      if (nx >= kTableSize || p >= nx || code >= nx) return false;
      const LzwEntry& before = t[p];
      t[nx] = {static_cast<uint16_t>(p), static_cast<uint16_t>(before.length + 1), t[code].first, before.first};
      ++nx;
      if (nx == 511) w = 10;
      if (nx == 1023) w = 11;
      if (nx == 2047) w = 12;
      return nx <= 4096;
    };

    while (o < want) {
      int32_t code = getCode();
      if (p == -1) p = code;
      if (code == kClearCode) {
        nx = kFirstFree;
        w = 9;
        code = getCode();
        if (code == kEndCode) {
          end = true;
          break;
        }
        if (!append(code)) {
          fault = true;
          break;
        }
      } else if (code == kEndCode) {
        end = true;
        break;
      } else if (code < nx) {
        append(code);
        if (!add(code)) {
          fault = true;
          break;
        }
      } else {
        if (!add(p) || !append(nx - 1)) {
          fault = true;
          break;
        }
      }
      p = code;
    }
    bitPos = bp;
    outLen = o;
    width = w;
    prev = p;
    next = nx;
    error = fault;
    ended = end;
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

}  // namespace tifflzw
}  // namespace detail

struct TiffLzwDecoder : detail::tifflzw::LzwDecoder {
  using LzwDecoder::LzwDecoder;
};
struct TiffLzwEncoder : detail::tifflzw::LzwEncoder {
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
