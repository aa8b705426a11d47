#include "imaging/io/gif/giflzw.h"

#include <array>
#include <memory>
#include <vector>

#include "platform/classes.h"

namespace giflzw_detail {

constexpr int32_t kMaxCodes = 4096;

// Output cursor over the index buffer: rows in image order, with the
// interlaced row sequence 0, 8, 16 ..., 4, 12 ..., 2, 6 ..., 1, 3, 5 ...
// Each row is visited once; after the last one nothing more is stored.
struct TRowCursor {
  uint8_t* Buffer;
  int64_t Width;
  int64_t Height;
  bool Interlaced;
  int64_t Row = 0;
  int64_t Column = 0;
  int32_t Pass = 0;
  int64_t Step = 8;

  void Put(uint8_t value) {
    if (Row >= Height) return;
    Buffer[Row * Width + Column] = value;
    if (++Column < Width) return;
    Column = 0;
    if (!Interlaced) {
      ++Row;
      return;
    }
    Row += Step;
    while (Row >= Height) {
      if (Pass > 0) Step /= 2;
      ++Pass;
      if (Pass > 3) {
        Row = Height;  // every pass done
        return;
      }
      Row = Step / 2;
    }
  }
};

// Least-significant-bit-first reader over the collected data; bits past the
// end read as 0.
struct TBitReader {
  const std::vector<uint8_t>& Data;
  size_t Pos = 0;
  uint32_t Acc = 0;
  int32_t Bits = 0;
  int64_t Consumed = 0;  // bits taken as codes

  int32_t Code(int32_t width) {
    while (Bits < width) {
      const uint32_t b = Pos < Data.size() ? Data[Pos] : 0;
      ++Pos;
      Acc |= b << Bits;
      Bits += 8;
    }
    const int32_t code = static_cast<int32_t>(Acc & ((1u << width) - 1));
    Acc >>= width;
    Bits -= width;
    Consumed += width;
    return code;
  }
  // No whole code of `width` bits is left in the data.
  bool UsedUp(int32_t width) const { return Consumed + width > static_cast<int64_t>(Data.size()) * 8; }
};

// Reads the code-size byte and the sub-blocks; false when no code size can
// be read.
bool CollectData(TStream& stream, int32_t& codeSize, std::vector<uint8_t>& data) {
  uint8_t b = 0;
  if (stream.Read(&b, 1) != 1) return false;
  codeSize = b;
  for (;;) {
    uint8_t len = 0;
    if (stream.Read(&len, 1) != 1 || len == 0) break;
    const size_t old = data.size();
    data.resize(old + len);
    const int64_t got = stream.Read(data.data() + old, len);
    data.resize(old + static_cast<size_t>(got < 0 ? 0 : got));
    if (got != len) break;
  }
  return true;
}

// Decodes; false on a failure that must put the stream back.
bool DecodeCodes(const std::vector<uint8_t>& data, int32_t codeSize, TRowCursor& out) {
  const int32_t clear = 1 << codeSize;
  const int32_t end = clear + 1;
  std::array<uint16_t, kMaxCodes + 1> prefix{};
  std::array<uint8_t, kMaxCodes + 1> suffix{};
  std::array<uint8_t, kMaxCodes + 1> stack{};
  int32_t depth = 0;
  // Pushes the string of `code` (last byte first); returns its first byte.
  auto pushString = [&](int32_t code) -> uint8_t {
    while (code >= clear && depth < kMaxCodes) {
      stack[depth++] = suffix[code];
      code = prefix[code];
    }
    const uint8_t root = static_cast<uint8_t>(code);
    stack[depth++] = root;
    return root;
  };
  auto flush = [&] {
    while (depth > 0) out.Put(stack[--depth]);
  };

  TBitReader bits{data};
  int32_t width = codeSize + 1;
  int32_t next = clear + 2;
  int32_t limit = 1 << width;
  bool full = false;
  int32_t old = 0;
  auto grow = [&] {
    if (next < limit) return;
    if (width == 12) {
      full = true;
    } else {
      limit *= 2;
      ++width;
    }
  };
  auto addEntry = [&](uint8_t first) {
    if (next > limit || next >= kMaxCodes) return;
    suffix[next] = first;
    prefix[next] = static_cast<uint16_t>(old);
    ++next;
    grow();
  };

  int32_t code = bits.Code(width);
  bool afterClear = true;  // the first code is taken like one after a Clear
  for (;;) {
    if (code == end) return true;
    if (code == clear || afterClear) {
      width = codeSize + 1;
      next = clear + 2;
      limit = 1 << width;
      full = false;
      while (code == clear) {
        if (bits.UsedUp(width)) return true;
        code = bits.Code(width);
      }
      if (code == end) return bits.Pos >= data.size();
      if (code >= next) code = 0;
      old = code;
      stack[depth++] = static_cast<uint8_t>(code);
      afterClear = false;
    } else if (code < next) {
      const uint8_t first = pushString(code);
      addEntry(first);
      old = code;
    } else if (code == next) {
      int32_t c = old;
      while (c >= clear) c = prefix[c];
      addEntry(static_cast<uint8_t>(c));
      pushString(code);
      old = code;
    } else {
      return false;
    }
    flush();
    if (bits.UsedUp(width)) return true;
    code = bits.Code(width);
    if (full) {
      if (code != clear) return false;
      full = false;
    }
  }
}

// Input order of the encoder: rows top down, or the four interlace passes.
struct TPixelSource {
  const uint8_t* Data;
  int64_t Width;
  int64_t Height;
  bool Interlaced;
  int64_t Row = 0;
  int64_t Column = 0;
  int32_t Pass = 0;
  int64_t Left = 0;

  int32_t Next() {
    if (Left <= 0) return -1;
    --Left;
    const int32_t value = Data[Row * Width + Column];
    if (++Column == Width) {
      Column = 0;
      if (!Interlaced) {
        ++Row;
      } else {
        static constexpr int64_t kAdd[4] = {8, 8, 4, 2};
        static constexpr int64_t kStart[4] = {4, 2, 1, 0};
        Row += kAdd[Pass];
        while (Row >= Height && Pass < 3) {
          Row = kStart[Pass];
          ++Pass;
        }
      }
    }
    return value;
  }
};

constexpr int32_t kHashSize = 5003;

class TEncoder {
 public:
  TEncoder(TStream& stream, int32_t codeSize) : stream_(stream), initBits_(codeSize + 1) {
    clear_ = 1 << codeSize;
    end_ = clear_ + 1;
    width_ = initBits_;
    maxCode_ = (1 << width_) - 1;
    next_ = clear_ + 2;
    keys_.fill(-1);
  }

  void Run(TPixelSource& src) {
    int32_t prefix = src.Next();
    Output(clear_);
    for (int32_t c = src.Next(); c >= 0; c = src.Next()) {
      const int32_t key = (c << 12) + prefix;
      int32_t i = (c << 4) ^ prefix;
      if (keys_[i] == key) {
        prefix = codes_[i];
        continue;
      }
      bool found = false;
      if (keys_[i] >= 0) {
        const int32_t disp = i == 0 ? 1 : kHashSize - i;
        do {
          i -= disp;
          if (i < 0) i += kHashSize;
          if (keys_[i] == key) {
            prefix = codes_[i];
            found = true;
            break;
          }
        } while (keys_[i] > 0);
      }
      if (found) continue;
      Output(prefix);
      if (next_ < kMaxCodes) {
        codes_[i] = static_cast<uint16_t>(next_++);
        keys_[i] = key;
      } else {
        keys_.fill(-1);
        next_ = clear_ + 2;
        clearFlag_ = true;
        Output(clear_);
      }
      prefix = c;
    }
    if (prefix >= 0) Output(prefix);
    Output(end_);
    const uint8_t terminator = 0;
    stream_.WriteBuffer(&terminator, 1);
  }

 private:
  void Output(int32_t code) {
    acc_ = bits_ > 0 ? (acc_ & ((1u << bits_) - 1)) | (static_cast<uint32_t>(code) << bits_)
                     : static_cast<uint32_t>(code);
    bits_ += width_;
    while (bits_ >= 8) {
      Emit(static_cast<uint8_t>(acc_ & 0xFF));
      acc_ >>= 8;
      bits_ -= 8;
    }
    if (next_ > maxCode_ || clearFlag_) {
      if (clearFlag_) {
        width_ = initBits_;
        maxCode_ = (1 << width_) - 1;
        clearFlag_ = false;
      } else {
        ++width_;
        maxCode_ = width_ == 12 ? kMaxCodes : (1 << width_) - 1;
      }
    }
    if (code == end_) {
      while (bits_ > 0) {
        Emit(static_cast<uint8_t>(acc_ & 0xFF));
        acc_ >>= 8;
        bits_ -= 8;
      }
      bits_ = 0;
      FlushPacket();
    }
  }
  void Emit(uint8_t b) {
    packet_[packetLength_++] = b;
    if (packetLength_ == 254) FlushPacket();
  }
  void FlushPacket() {
    if (packetLength_ == 0) return;
    const auto len = static_cast<uint8_t>(packetLength_);
    stream_.WriteBuffer(&len, 1);
    stream_.WriteBuffer(packet_.data(), packetLength_);
    packetLength_ = 0;
  }

  TStream& stream_;
  int32_t initBits_;
  int32_t width_ = 0;
  int32_t maxCode_ = 0;
  int32_t clear_ = 0;
  int32_t end_ = 0;
  int32_t next_ = 0;
  bool clearFlag_ = false;
  uint32_t acc_ = 0;
  int32_t bits_ = 0;
  std::array<int32_t, kHashSize> keys_{};
  std::array<uint16_t, kHashSize> codes_{};
  std::array<uint8_t, 256> packet_{};
  int32_t packetLength_ = 0;
};

}  // namespace giflzw_detail

using namespace giflzw_detail;

void GifLzwDecode(TStream& Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer) {
  const int64_t start = Stream.GetPosition();
  auto fail = [&] { Stream.SetPosition(start); };
  if (Height < 1 || Width < 1 || Buffer == nullptr) return fail();
  int32_t codeSize = 0;
  std::vector<uint8_t> data;
  if (!CollectData(Stream, codeSize, data) || codeSize < 2 || codeSize > 9) return fail();
  if (data.empty()) return;
  TRowCursor out{Buffer, Width, Height, Interlaced};
  if (!DecodeCodes(data, codeSize, out)) fail();
}

void GifLzwEncode(TStream& Stream, int32_t Height, int32_t Width, bool Interlaced, const uint8_t* Data,
                  int32_t BitsPerPixel) {
  const int32_t codeSize = BitsPerPixel < 2 ? 2 : (BitsPerPixel > 8 ? 8 : BitsPerPixel);
  const auto s = static_cast<uint8_t>(codeSize);
  Stream.WriteBuffer(&s, 1);
  const int64_t pixels = Width > 0 && Height > 0 ? int64_t{Width} * Height : 0;
  TPixelSource src{Data, Width, Height, Interlaced};
  src.Left = pixels;
  auto encoder = std::make_unique<TEncoder>(Stream, codeSize);
  encoder->Run(src);
}
