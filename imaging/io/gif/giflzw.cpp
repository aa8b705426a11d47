#include "imaging/io/gif/giflzw.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/classes.h"

namespace giflzw_detail {

constexpr int32_t kMaxCodes = 4096;
// Zero bytes after the collected data: the bit reader loads 8 bytes at a
// time from any position up to the data's end.
constexpr size_t kPad = 8;
// Stream reads while collecting are at most this long, so a frame followed
// by much more data does not read far past its terminator.
constexpr size_t kMostPerRead = size_t{1} << 20;

// Moves `row`, in interlace pass `pass` (0 to 3), on to the next row of the
// interlaced sequence 0, 8, 16 ..., 4, 12 ..., 2, 6 ..., 1, 3, 5 ...; at
// `height` or past it once every pass is done.
template <typename TRow>
inline void NextInterlacedRow(TRow& row, int32_t& pass, TRow height) {
  static constexpr int32_t kStep[4] = {8, 8, 4, 2};
  static constexpr int32_t kNextStart[4] = {4, 2, 1, 0};
  row += kStep[pass];
  while (row >= height && pass < 3) {
    row = kNextStart[pass];
    ++pass;
  }
}

// Output cursor: rows in image order, or in the interlaced sequence. Each
// row is asked of the sink once and done once it is full; after the last
// row the bytes go to a scratch row that is never looked at (decoding goes
// on, as codes after the image may still fail the frame).
class TRowWriter {
 public:
  TRowWriter(TGifRowSink& sink, int32_t width, int32_t height, bool interlaced)
      : sink_(sink), width_(width), height_(height), interlaced_(interlaced) {
    dest_ = sink_.Row(0);
  }

  // Free bytes in the current row.
  int32_t Room() const { return width_ - column_; }
  // The next `count` bytes of the current row (count <= Room()).
  uint8_t* Take(int32_t count) {
    uint8_t* at = dest_ + column_;
    column_ += count;
    return at;
  }
  // Rows done so far, in the order of the code stream.
  int32_t RowsDone() const { return rowsDone_; }
  // Called when Room() has come to 0.
  void NextRow() {
    column_ = 0;
    if (finished_) return;
    sink_.Done(row_);
    ++rowsDone_;
    Advance();
    if (row_ < height_) {
      dest_ = sink_.Row(row_);
      return;
    }
    finished_ = true;
    discard_ = std::make_unique<uint8_t[]>(static_cast<size_t>(width_));
    dest_ = discard_.get();
  }
  // Bytes of a string that goes on into the rows after this one.
  void PutSpanning(const uint8_t* bytes, int32_t count) {
    while (count > 0) {
      const int32_t n = count < Room() ? count : Room();
      std::memcpy(Take(n), bytes, static_cast<size_t>(n));
      bytes += n;
      count -= n;
      if (Room() == 0) NextRow();
    }
  }
  // Index 0 from the cursor to the end of the image.
  void FillRest() {
    while (!finished_) {
      std::memset(dest_ + column_, 0, static_cast<size_t>(Room()));
      column_ = width_;
      NextRow();
    }
  }

 private:
  void Advance() {
    if (!interlaced_) {
      ++row_;
      return;
    }
    NextInterlacedRow(row_, pass_, height_);
  }

  TGifRowSink& sink_;
  int32_t width_;
  int32_t height_;
  bool interlaced_;
  int32_t row_ = 0;
  int32_t column_ = 0;
  int32_t pass_ = 0;
  int32_t rowsDone_ = 0;
  bool finished_ = false;
  uint8_t* dest_ = nullptr;
  std::unique_ptr<uint8_t[]> discard_;
};

// Least-significant-bit-first reader over the collected data; bits past the
// end read as 0.
class TBitReader {
 public:
  TBitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Callers only read where a whole code is left (or the very first code,
  // when the data holds at least one byte), so the 8 bytes loaded lie
  // within the data and its zero padding.
  int32_t Code(int32_t width) {
    uint64_t word = 0;
    std::memcpy(&word, data_ + (bit_ >> 3), sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const auto code = static_cast<int32_t>((word >> (bit_ & 7)) & ((uint64_t{1} << width) - 1));
    bit_ += static_cast<uint64_t>(width);
    return code;
  }
  // No whole code of `width` bits is left in the data.
  bool UsedUp(int32_t width) const { return bit_ + static_cast<uint64_t>(width) > uint64_t{size_} * 8; }
  // Every byte of the data has been (at least partly) taken.
  bool AllBytesTaken() const { return (bit_ + 7) / 8 >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  uint64_t bit_ = 0;
};

// The string table: each code's previous code and last byte in one word
// (so a walk down a string loads once per byte), its first byte and its
// length.
struct TStringTable {
  std::array<uint32_t, kMaxCodes> Link;  // prefix | last byte << 16
  std::array<uint8_t, kMaxCodes> First;
  std::array<uint16_t, kMaxCodes> Length;
};

// Writes the string of `code` at the cursor: straight into the row when it
// fits, else by way of `spill`.
inline void PutString(const TStringTable& t, int32_t code, TRowWriter& out, uint8_t* spill) {
  const int32_t length = t.Length[code];
  if (length == 1) {
    *out.Take(1) = static_cast<uint8_t>(t.Link[code] >> 16);
    if (out.Room() == 0) out.NextRow();
    return;
  }
  const bool fits = length <= out.Room();
  uint8_t* const start = fits ? out.Take(length) : spill;
  uint8_t* p = start + length;
  uint32_t c = static_cast<uint32_t>(code);
  do {
    const uint32_t link = t.Link[c];
    *--p = static_cast<uint8_t>(link >> 16);
    c = link & 0xFFFF;
  } while (p != start);
  if (!fits) out.PutSpanning(spill, length);
  else if (out.Room() == 0) out.NextRow();
}

// Decodes; false on a failure that must put the stream back.
bool DecodeCodes(const TGifLzwData& data, TRowWriter& out) {
  const int32_t codeSize = data.CodeSize;
  const int32_t clear = 1 << codeSize;
  const int32_t end = clear + 1;
  auto table = std::make_unique<TStringTable>();
  TStringTable& t = *table;
  // Roots: one byte each (the low 8 bits of codes of a 9-bit code size).
  for (int32_t c = 0; c < clear; ++c) {
    t.Link[c] = static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16;
    t.First[c] = static_cast<uint8_t>(c);
    t.Length[c] = 1;
  }
  std::array<uint8_t, kMaxCodes> spill;

  TBitReader bits(data.Bytes.get(), data.Size);
  int32_t width = codeSize + 1;
  int32_t next = clear + 2;
  int32_t limit = 1 << width;
  int32_t old = 0;

  int32_t code = bits.Code(width);
  bool afterClear = true;  // the first code is taken like one after a Clear
  for (;;) {
    if (code == end) return true;
    if (code == clear || afterClear) {
      width = codeSize + 1;
      next = clear + 2;
      limit = 1 << width;
      while (code == clear) {
        if (bits.UsedUp(width)) return true;
        code = bits.Code(width);
      }
      if (code == end) return bits.AllBytesTaken();
      if (code >= next) code = 0;
      old = code;
      PutString(t, code, out, spill.data());
      afterClear = false;
    } else if (code <= next) {
      // A new entry: old's string and the first byte of this code's string
      // (which, for the code being defined, is old's first byte). The table
      // cannot be past its limit here: while next < 4,096 it stays at or
      // below the limit, and a code is at most 4,095. A full table takes no
      // more entries: the codes go on at 12 bits with the table as it is
      // until a Clear comes (encoders may put that off as long as they
      // like).
      if (next <= limit && next < kMaxCodes) {
        const uint8_t first = code < next ? t.First[code] : t.First[old];
        t.Link[next] = static_cast<uint32_t>(old) | (static_cast<uint32_t>(first) << 16);
        t.First[next] = t.First[old];
        t.Length[next] = static_cast<uint16_t>(t.Length[old] + 1);
        ++next;
        if (next >= limit && width < 12) {
          limit *= 2;
          ++width;
        }
      }
      PutString(t, code, out, spill.data());
      old = code;
    } else {
      return false;
    }
    if (bits.UsedUp(width)) return true;
    code = bits.Code(width);
  }
}

// The index buffer of GifLzwDecode as a sink.
class TBufferSink final : public TGifRowSink {
 public:
  TBufferSink(uint8_t* buffer, int32_t width) : buffer_(buffer), width_(width) {}
  uint8_t* Row(int32_t y) override { return buffer_ + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  void Done(int32_t) override {}

 private:
  uint8_t* buffer_;
  int32_t width_;
};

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
        NextInterlacedRow(Row, Pass, Height);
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

bool GifLzwCollect(TStream& Stream, int64_t ExpectedPixels, TGifLzwData& Data) {
  const int64_t start = Stream.GetPosition();
  uint8_t codeSize = 0;
  if (Stream.Read(&codeSize, 1) != 1 || codeSize < 2 || codeSize > 9) {
    Stream.SetPosition(start);
    return false;
  }
  Data.CodeSize = codeSize;
  // One buffer for the whole frame: as long as the stream has left, but no
  // longer than the pixels need at 12 bits each (and the sub-blocks' length
  // bytes); data that does not fit (long runs of Clear codes) grows it.
  const int64_t left = Stream.GetSize() - Stream.GetPosition();
  const int64_t pixels = ExpectedPixels > 0 ? ExpectedPixels : 0;
  const int64_t needed = pixels / 2 * 3 + pixels / 128 + 4096;
  size_t capacity = static_cast<size_t>(left < needed ? (left > 0 ? left : 0) : needed) + kPad;
  Data.Bytes.reset(new uint8_t[capacity]);
  size_t size = 0;     // data bytes kept
  size_t pending = 0;  // bytes still to come in the current sub-block
  for (;;) {
    if (capacity - kPad - size < 256) {
      capacity = capacity * 2 + 256;
      std::unique_ptr<uint8_t[]> grown(new uint8_t[capacity]);
      std::memcpy(grown.get(), Data.Bytes.get(), size);
      Data.Bytes = std::move(grown);
    }
    // Read raw bytes after the kept data and squeeze the length bytes out.
    const size_t room = capacity - kPad - size;
    const size_t want = room < kMostPerRead ? room : kMostPerRead;
    uint8_t* const buf = Data.Bytes.get();
    const int64_t got = Stream.Read(buf + size, static_cast<int64_t>(want));
    if (got <= 0) break;
    size_t at = size;
    const size_t stop = size + static_cast<size_t>(got);
    bool terminated = false;
    while (at < stop) {
      if (pending == 0) {
        pending = buf[at++];
        if (pending == 0) {
          terminated = true;
          break;
        }
        continue;
      }
      const size_t n = pending < stop - at ? pending : stop - at;
      std::memmove(buf + size, buf + at, n);
      size += n;
      at += n;
      pending -= n;
    }
    if (terminated) {
      // Back to just after the terminator.
      if (at < stop) Stream.Seek(-static_cast<int64_t>(stop - at), TSeekOrigin::soCurrent);
      break;
    }
    if (static_cast<size_t>(got) < want) break;  // the stream has ended
  }
  std::memset(Data.Bytes.get() + size, 0, kPad);
  Data.Size = size;
  return true;
}

bool GifLzwDecodeRows(const TGifLzwData& Data, int32_t Height, int32_t Width, bool Interlaced, TGifRowSink& Sink,
                      bool FillRest, int32_t* RowsDecoded) {
  TRowWriter out(Sink, Width, Height, Interlaced);
  if (Data.Size > 0 && !DecodeCodes(Data, out)) return false;
  if (RowsDecoded != nullptr) *RowsDecoded = out.RowsDone();
  if (FillRest) out.FillRest();
  return true;
}

void GifLzwDecode(TStream& Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer) {
  const int64_t start = Stream.GetPosition();
  if (Height < 1 || Width < 1 || Buffer == nullptr) return;
  TGifLzwData data;
  if (!GifLzwCollect(Stream, int64_t{Width} * Height, data)) return;
  TBufferSink sink(Buffer, Width);
  if (!GifLzwDecodeRows(data, Height, Width, Interlaced, sink, false)) Stream.SetPosition(start);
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
