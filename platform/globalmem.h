// Movable global memory blocks as the system hands them out for clipboard and
// DIB exchange. Each block lives in the global-memory handle table under its
// HGLOBAL: the Global* calls reach it by handle and fail (null, 0 or false)
// for a freed, foreign or made-up one. TGlobalHandle owns one such handle,
// is locked to reach the bytes and frees the block when it goes out of scope
// (or gives the handle away with Release).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/handles.h"

constexpr uint32_t GMEM_FIXED = 0x0000;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;
constexpr uint32_t GMEM_DDESHARE = 0x2000;

// A block of `size` bytes, zero-filled when flags hold GMEM_ZEROINIT; 0 when
// the memory cannot be had.
HGLOBAL GlobalAlloc(uint32_t flags, size_t size);
// Address of the bytes and one lock more; null for a bad handle.
uint8_t* GlobalLock(HGLOBAL memory);
// One lock less; true while locks remain, false when none do or the handle
// is bad.
bool GlobalUnlock(HGLOBAL memory);
// The block's size; 0 for a bad handle.
size_t GlobalSize(HGLOBAL memory);
// The block's lock count; 0 for a bad handle.
int GlobalLockCount(HGLOBAL memory);
// Frees the block: 0 when done, the handle itself when it was no live one.
HGLOBAL GlobalFree(HGLOBAL memory);

class TGlobalHandle {
 public:
  TGlobalHandle() = default;
  // Takes ownership of a handle (0 makes an empty one).
  explicit TGlobalHandle(HGLOBAL handle) : handle_(handle) {}
  TGlobalHandle(TGlobalHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
  TGlobalHandle& operator=(TGlobalHandle&& other) noexcept;
  TGlobalHandle(const TGlobalHandle&) = delete;
  TGlobalHandle& operator=(const TGlobalHandle&) = delete;
  ~TGlobalHandle() { Free(); }

  // A block of `size` bytes, zero-filled when flags hold GMEM_ZEROINIT; an
  // empty handle when the memory cannot be had.
  static TGlobalHandle Alloc(uint32_t flags, size_t size) { return TGlobalHandle(GlobalAlloc(flags, size)); }

  // False when empty, and when the block was freed behind the owner's back.
  explicit operator bool() const;
  HGLOBAL Handle() const { return handle_; }
  size_t Size() const { return GlobalSize(handle_); }
  // Address of the bytes (nullptr for an empty handle). Lock counts are kept
  // so that code written against lock/unlock pairs can check its balance.
  uint8_t* Lock() { return GlobalLock(handle_); }
  bool Unlock() { return GlobalUnlock(handle_); }
  int LockCount() const { return GlobalLockCount(handle_); }
  // Frees the block now; the handle becomes empty.
  void Free();
  // Gives the handle away (the caller frees it); the owner becomes empty.
  HGLOBAL Release();

 private:
  HGLOBAL handle_ = 0;
};
