#include "imaging/io/common/iocursor.h"

#include <algorithm>
#include <cstring>

#include "imaging/io/common/ioerrors.h"

void TIOCursor::Truncated(int64_t offset) const { throw EIOTruncated(offset); }

void TIOCursor::Skip(int64_t count) {
  if (ZeroPadding && count > Remaining()) count = Remaining();
  if (!Has(count)) Truncated(count < 0 ? Position() : Size());
  Seek(Position() + count);
}

void TIOCursor::Read(void* dest, int64_t count) {
  if (count == 0) return;
  if (ZeroPadding) {
    ReadPadded(dest, count);
    return;
  }
  if (!Has(count)) Truncated(count < 0 ? Position() : Size());
  Fetch(dest, count);
}

int64_t TIOCursor::ReadPadded(void* dest, int64_t count) {
  if (count < 0) Truncated(Position());
  const int64_t have = std::clamp<int64_t>(Remaining(), 0, count);
  if (have > 0) Fetch(dest, have);
  if (have < count) std::memset(static_cast<uint8_t*>(dest) + have, 0, static_cast<size_t>(count - have));
  return have;
}

std::vector<uint8_t> TIOCursor::ReadBytes(int64_t count) {
  if (!Has(count)) Truncated(count < 0 ? Position() : Size());
  std::vector<uint8_t> v(static_cast<size_t>(count));
  Read(v.data(), count);
  return v;
}

std::string TIOCursor::ReadString(int64_t count) {
  if (!Has(count)) Truncated(count < 0 ? Position() : Size());
  std::string s(static_cast<size_t>(count), '\0');
  Read(s.data(), count);
  return s;
}

uint8_t TIOCursor::U8() {
  uint8_t b;
  Read(&b, 1);
  return b;
}

uint16_t TIOCursor::U16LE() {
  uint8_t b[2];
  Read(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint16_t TIOCursor::U16BE() {
  uint8_t b[2];
  Read(b, 2);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t TIOCursor::U32LE() {
  uint8_t b[4];
  Read(b, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

uint32_t TIOCursor::U32BE() {
  uint8_t b[4];
  Read(b, 4);
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
         (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

uint64_t TIOCursor::U64LE() {
  const uint64_t lo = U32LE();
  return lo | (static_cast<uint64_t>(U32LE()) << 32);
}

uint64_t TIOCursor::U64BE() {
  const uint64_t hi = U32BE();
  return (hi << 32) | U32BE();
}

double TIOCursor::F64() {
  const uint64_t v = U64();
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

TIOBufferCursor::TIOBufferCursor(const void* data, int64_t size, bool littleEndian)
    : data_(static_cast<const uint8_t*>(data)), size_(data == nullptr || size < 0 ? 0 : size) {
  LittleEndian = littleEndian;
}

void TIOBufferCursor::Seek(int64_t offset) {
  if (offset < 0 || offset > size_) Truncated(offset < 0 ? pos_ : size_);
  pos_ = offset;
}

const uint8_t* TIOBufferCursor::Take(int64_t count) {
  if (!Has(count)) Truncated(count < 0 ? pos_ : size_);
  const uint8_t* p = data_ + pos_;
  pos_ += count;
  return p;
}

uint8_t TIOBufferCursor::At(int64_t offset) const {
  if (offset < 0 || offset >= size_) Truncated(offset < 0 ? pos_ : size_);
  return data_[offset];
}

TIOBufferCursor TIOBufferCursor::Sub(int64_t count) {
  const uint8_t* p = Take(count);
  return TIOBufferCursor(p, count, LittleEndian);
}

void TIOBufferCursor::Fetch(void* dest, int64_t count) {
  std::memcpy(dest, data_ + pos_, static_cast<size_t>(count));
  pos_ += count;
}

TIOStreamCursor::TIOStreamCursor(TStream& stream, int64_t limit, bool littleEndian)
    : stream_(stream), base_(stream.GetPosition()) {
  LittleEndian = littleEndian;
  const int64_t left = stream.GetSize() - base_;
  size_ = left < 0 ? 0 : left;
  if (limit >= 0 && limit < size_) size_ = limit;
}

void TIOStreamCursor::Seek(int64_t offset) {
  if (offset < 0 || offset > size_) Truncated(offset < 0 ? pos_ : size_);
  stream_.SetPosition(base_ + offset);
  pos_ = offset;
}

void TIOStreamCursor::Fetch(void* dest, int64_t count) {
  if (stream_.GetPosition() != base_ + pos_) stream_.SetPosition(base_ + pos_);
  const int64_t got = stream_.Read(dest, count);
  if (got != count) {
    // The stream delivered less than its size promised (a shrinking file).
    pos_ += got < 0 ? 0 : got;
    Truncated(pos_);
  }
  pos_ += count;
}
