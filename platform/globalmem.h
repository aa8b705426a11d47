// Movable global memory blocks as the system hands them out for clipboard and
// DIB exchange: a handle that owns one block, is locked to reach the bytes and
// frees the block when it goes out of scope (or is given away with Release).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr uint32_t GMEM_FIXED = 0x0000;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;
constexpr uint32_t GMEM_DDESHARE = 0x2000;

class TGlobalHandle {
 public:
  TGlobalHandle() = default;
  // A block of `size` bytes, zero-filled when flags hold GMEM_ZEROINIT; an
  // empty handle when the memory cannot be had.
  static TGlobalHandle Alloc(uint32_t flags, size_t size);

  explicit operator bool() const { return data_ != nullptr; }
  size_t Size() const { return size_; }
  // Address of the bytes (nullptr for an empty handle). Lock counts are kept
  // so that code written against lock/unlock pairs can check its balance.
  uint8_t* Lock();
  bool Unlock();
  int LockCount() const { return locks_; }
  // Frees the block now; the handle becomes empty.
  void Free();

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  int locks_ = 0;
};
