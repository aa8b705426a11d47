#include "platform/globalmem.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace {
struct TGlobalBlock {
  std::unique_ptr<uint8_t[]> Data;
  size_t Size = 0;
  std::mutex Mutex;  // guards Locks
  int Locks = 0;
};

THandleTable<TGlobalBlock>& Blocks() {
  static THandleTable<TGlobalBlock> table(THandleKind::GlobalMemory);
  return table;
}
}  // namespace

HGLOBAL GlobalAlloc(uint32_t flags, size_t size) {
  if (size > static_cast<size_t>(PTRDIFF_MAX)) return 0;
  // The system gives a zero-size block a valid handle; keep one byte so the
  // block has an address.
  const size_t n = size == 0 ? 1 : size;
  auto block = std::make_shared<TGlobalBlock>();
  block->Data.reset(new (std::nothrow) uint8_t[n]);
  if (!block->Data) return 0;
  if (flags & GMEM_ZEROINIT) std::memset(block->Data.get(), 0, n);
  block->Size = size;
  return Blocks().Add(std::move(block));
}

uint8_t* GlobalLock(HGLOBAL memory) {
  const std::shared_ptr<TGlobalBlock> block = Blocks().Get(memory);
  if (!block) return nullptr;
  std::lock_guard<std::mutex> lock(block->Mutex);
  ++block->Locks;
  return block->Data.get();
}

bool GlobalUnlock(HGLOBAL memory) {
  const std::shared_ptr<TGlobalBlock> block = Blocks().Get(memory);
  if (!block) return false;
  std::lock_guard<std::mutex> lock(block->Mutex);
  if (block->Locks > 0) --block->Locks;
  return block->Locks > 0;
}

size_t GlobalSize(HGLOBAL memory) {
  const std::shared_ptr<TGlobalBlock> block = Blocks().Get(memory);
  return block ? block->Size : 0;
}

int GlobalLockCount(HGLOBAL memory) {
  const std::shared_ptr<TGlobalBlock> block = Blocks().Get(memory);
  if (!block) return 0;
  std::lock_guard<std::mutex> lock(block->Mutex);
  return block->Locks;
}

HGLOBAL GlobalFree(HGLOBAL memory) { return Blocks().Remove(memory) ? 0 : memory; }

TGlobalHandle& TGlobalHandle::operator=(TGlobalHandle&& other) noexcept {
  if (this != &other) {
    Free();
    handle_ = std::exchange(other.handle_, 0);
  }
  return *this;
}

TGlobalHandle::operator bool() const { return Blocks().Get(handle_) != nullptr; }

void TGlobalHandle::Free() {
  if (handle_ != 0) GlobalFree(handle_);
  handle_ = 0;
}

HGLOBAL TGlobalHandle::Release() { return std::exchange(handle_, 0); }
