// Bounded byte cursors: the only way a reader takes bytes from a file. A
// cursor knows where its data ends; every read is checked against that end
// before it happens, and a read past it throws EIOTruncated naming the
// offset (or, in zero-padding mode, reads zeros). Offsets and counts taken
// from a file go through Seek, Skip and Take, never into a raw index.
// Multi-byte values use the cursor's byte order unless the name says LE or BE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes.h"

class TIOCursor {
 public:
  virtual ~TIOCursor() = default;

  // Offsets count from the cursor's start (0 .. Size()).
  virtual int64_t Size() const = 0;
  virtual int64_t Position() const = 0;
  int64_t Remaining() const { return Size() - Position(); }
  bool Has(int64_t count) const { return count >= 0 && count <= Remaining(); }
  bool AtEnd() const { return Position() >= Size(); }

  // Moves to `offset`; outside 0 .. Size() throws EIOTruncated.
  virtual void Seek(int64_t offset) = 0;
  // Moves on by `count` bytes (count >= 0 and inside the data, else throws;
  // in zero-padding mode a skip past the end stops at the end).
  void Skip(int64_t count);
  // Copies `count` bytes into `dest` and moves on, or throws without
  // reading anything when fewer are left (in zero-padding mode: copies what
  // is left, zeros the rest of `dest` and stops at the end).
  void Read(void* dest, int64_t count);
  // Read as in zero-padding mode, whatever the mode: the bytes that came
  // from the data (the rest of `dest`, up to `count`, is zero).
  int64_t ReadPadded(void* dest, int64_t count);
  std::vector<uint8_t> ReadBytes(int64_t count);
  // `count` bytes as text (zero bytes kept).
  std::string ReadString(int64_t count);

  bool LittleEndian = true;
  // Zero-padding mode, for the formats whose readers show what a short file
  // holds (the missing rest of the picture black): data past the end read as
  // zero bytes instead of throwing. Seek, negative counts, and ReadBytes,
  // ReadString and Take (whose buffers a count from the file would size) are
  // still checked; Position never passes Size.
  bool ZeroPadding = false;

  uint8_t U8();
  uint16_t U16() { return LittleEndian ? U16LE() : U16BE(); }
  uint32_t U32() { return LittleEndian ? U32LE() : U32BE(); }
  uint64_t U64() { return LittleEndian ? U64LE() : U64BE(); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint16_t U16LE();
  uint16_t U16BE();
  uint32_t U32LE();
  uint32_t U32BE();
  uint64_t U64LE();
  uint64_t U64BE();
  double F64();

 protected:
  // Copies exactly `count` bytes at the position (already checked) and
  // moves on.
  virtual void Fetch(void* dest, int64_t count) = 0;
  [[noreturn]] void Truncated(int64_t offset) const;
};

// A cursor over a block of memory the caller keeps alive.
class TIOBufferCursor : public TIOCursor {
 public:
  TIOBufferCursor(const void* data, int64_t size, bool littleEndian = true);
  explicit TIOBufferCursor(const std::vector<uint8_t>& data, bool littleEndian = true)
      : TIOBufferCursor(data.data(), static_cast<int64_t>(data.size()), littleEndian) {}

  int64_t Size() const override { return size_; }
  int64_t Position() const override { return pos_; }
  void Seek(int64_t offset) override;

  // The address of the next `count` bytes (checked), moving past them.
  const uint8_t* Take(int64_t count);
  // The address of the bytes at the position without moving; the caller may
  // look at Remaining() bytes there.
  const uint8_t* Here() const { return data_ + pos_; }
  // Byte at `offset` from the start (checked), without moving.
  uint8_t At(int64_t offset) const;
  // A cursor over the next `count` bytes (checked), with this byte order;
  // this cursor moves past them.
  TIOBufferCursor Sub(int64_t count);

 protected:
  void Fetch(void* dest, int64_t count) override;

 private:
  const uint8_t* data_;
  int64_t size_;
  int64_t pos_ = 0;
};

// A cursor over a stream, from its position when the cursor was made up to
// `limit` bytes further (or to the stream's end when limit is negative or
// reaches past it). Offsets count from that starting position; the stream is
// moved by the reads.
class TIOStreamCursor : public TIOCursor {
 public:
  explicit TIOStreamCursor(TStream& stream, int64_t limit = -1, bool littleEndian = true);

  int64_t Size() const override { return size_; }
  int64_t Position() const override { return pos_; }
  void Seek(int64_t offset) override;
  // The stream position at which the cursor starts.
  int64_t Base() const { return base_; }
  TStream& Stream() { return stream_; }

 protected:
  void Fetch(void* dest, int64_t count) override;

 private:
  TStream& stream_;
  int64_t base_;
  int64_t size_;
  int64_t pos_ = 0;
};
