#include "imaging/model/core/imcontainers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/sysutils.h"

// ---- THash1 ---------------------------------------------------------------------------

THash1::THash1(int32_t hashBits) : hashBits_(std::clamp(hashBits, 0, 30)), slotCount_(1 << hashBits_) {
  size_t n = static_cast<size_t>(slotCount_);
  states_.assign(n, 0);
  keys_.assign(n, 0);
  chains_.resize(n);
  slotValues_.assign(n, nullptr);
}

bool THash1::Insert(int32_t key, int32_t& slot, THash1Item*& newItem) {
  slot = HashIndex(key);
  newItem = nullptr;
  auto s = static_cast<size_t>(slot);
  switch (states_[s]) {
    case 0:
      keys_[s] = key;
      states_[s] = 1;
      break;
    case 1: {
      if (keys_[s] == key) return false;
      // The directly stored key moves into a chain, followed by the new one.
      auto item = std::make_unique<THash1Item>();
      item->Key = key;
      newItem = item.get();
      auto old = std::make_unique<THash1Item>();
      old->Key = keys_[s];
      old->Value = slotValues_[s];
      old->Next = std::move(item);
      chains_[s] = std::move(old);
      states_[s] = 2;
      break;
    }
    default: {
      THash1Item* p = chains_[s].get();
      while (true) {
        if (p->Key == key) return false;
        if (!p->Next) break;
        p = p->Next.get();
      }
      p->Next = std::make_unique<THash1Item>();
      p->Next->Key = key;
      newItem = p->Next.get();
      break;
    }
  }
  ++keyCount_;
  return true;
}

bool THash1::AddKey(int32_t key) {
  int32_t slot;
  THash1Item* item;
  return Insert(key, slot, item);
}

// ---- TIMByteArray -------------------------------------------------------------------------

TIMByteArray::TIMByteArray() { Reallocate(GrowthStep); }

void TIMByteArray::Reallocate(int64_t capacity) {
  if (capacity < 0 || capacity > std::numeric_limits<int32_t>::max()) throw EOutOfMemory("Out of memory");
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(std::max<int64_t>(capacity, 1))]);
  if (!block) throw EOutOfMemory("Out of memory");
  if (data_) std::memcpy(block.get(), data_.get(), static_cast<size_t>(std::min<int64_t>(size_, capacity)));
  data_ = std::move(block);
  capacity_ = static_cast<int32_t>(capacity);
}

void TIMByteArray::SetSize(int32_t n) {
  if (n < 0) throw EOutOfMemory("Out of memory");
  const int64_t step = std::max(GrowthStep, 0);
  if (n > size_) {
    if (n > capacity_) Reallocate(static_cast<int64_t>(n) + step);
  } else if (n < static_cast<int64_t>(capacity_) - step) {
    Reallocate(static_cast<int64_t>(n) + step);
  }
  size_ = n;
}

void TIMByteArray::AppendByte(uint8_t b) {
  if (size_ == std::numeric_limits<int32_t>::max()) throw EOutOfMemory("Out of memory");
  SetSize(size_ + 1);
  data_[static_cast<size_t>(size_ - 1)] = b;
}

int32_t TIMByteArray::AppendFromStream(TStream& stream, int32_t count) {
  if (count <= 0) return 0;
  int32_t old = size_;
  if (static_cast<int64_t>(old) + count > std::numeric_limits<int32_t>::max()) throw EOutOfMemory("Out of memory");
  SetSize(old + count);
  int64_t got = stream.Read(data_.get() + old, count);
  if (got < 0) got = 0;
  SetSize(old + static_cast<int32_t>(got));
  return static_cast<int32_t>(got);
}

// ---- TIMList ---------------------------------------------------------------------------------

void TIMList::SetCount(int32_t n) {
  if (n < 0) throw EOutOfMemory("Out of memory");
  int64_t bytes = static_cast<int64_t>(n) * ItemSize;
  if (ItemSize < 0 || bytes > std::numeric_limits<int32_t>::max()) throw EOutOfMemory("Out of memory");
  std::unique_ptr<uint8_t[]> block;
  if (bytes > 0) {
    block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]());
    if (!block) throw EOutOfMemory("Out of memory");
    if (data_) std::memcpy(block.get(), data_.get(), static_cast<size_t>(std::min(n, Count)) * static_cast<size_t>(ItemSize));
  }
  data_ = std::move(block);
  Count = n;
  Changed |= 1;
}

void TIMList::Delete(int32_t index) {
  if (index < 0 || index >= Count) return;
  const auto item = static_cast<size_t>(ItemSize);
  std::unique_ptr<uint8_t[]> block;
  if (Count > 1) {
    block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(Count - 1) * item]);
    if (!block) throw EOutOfMemory("Out of memory");
    std::memcpy(block.get(), data_.get(), static_cast<size_t>(index) * item);
    std::memcpy(block.get() + static_cast<size_t>(index) * item, data_.get() + static_cast<size_t>(index + 1) * item,
                static_cast<size_t>(Count - 1 - index) * item);
  }
  data_ = std::move(block);
  --Count;
  Changed |= 1;
}

void TIMList::Clear() {
  Count = 0;
  data_.reset();
  Changed = 0;
}

void TIMList::AssignFrom(const TIMList* source) {
  if (!source || source == this) return;
  Count = source->Count;
  ItemSize = source->ItemSize;
  Changed = source->Changed;
  data_.reset();
  size_t bytes = static_cast<size_t>(source->Count) * static_cast<size_t>(source->ItemSize);
  if (bytes > 0 && source->data_) {
    data_.reset(new (std::nothrow) uint8_t[bytes]);
    if (!data_) throw EOutOfMemory("Out of memory");
    std::memcpy(data_.get(), source->data_.get(), bytes);
  }
}

int32_t TIMList::AddItem(const void* item) {
  SetCount(Count + 1);
  std::memcpy(ItemPointer(Count - 1), item, static_cast<size_t>(ItemSize));
  Changed |= 1;
  return Count - 1;
}
