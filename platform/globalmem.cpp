#include "platform/globalmem.h"

#include <cstdint>
#include <cstring>
#include <new>

TGlobalHandle TGlobalHandle::Alloc(uint32_t flags, size_t size) {
  TGlobalHandle h;
  // The system gives a zero-size block a valid handle; keep one byte so the
  // handle is not empty.
  if (size > static_cast<size_t>(PTRDIFF_MAX)) return TGlobalHandle();
  size_t n = size == 0 ? 1 : size;
  h.data_.reset(new (std::nothrow) uint8_t[n]);
  if (!h.data_) return TGlobalHandle();
  if (flags & GMEM_ZEROINIT) std::memset(h.data_.get(), 0, n);
  h.size_ = size;
  return h;
}

uint8_t* TGlobalHandle::Lock() {
  if (!data_) return nullptr;
  ++locks_;
  return data_.get();
}

bool TGlobalHandle::Unlock() {
  if (locks_ > 0) --locks_;
  return locks_ > 0;
}

void TGlobalHandle::Free() {
  data_.reset();
  size_ = 0;
  locks_ = 0;
}
