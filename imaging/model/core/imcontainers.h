// Small general-purpose containers of the imaging library: a hash set of
// 32-bit keys (packed colours), a growable byte buffer, and arrays of
// fixed-size items with their double, integer and record variants.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classes.h"

// A chained hash set of int32 keys. Each slot is empty, holds one key
// directly, or heads a chain of items; the slot index is key and (SlotCount - 1).
class THash1Item {
 public:
  int32_t Key = 0;
  std::unique_ptr<THash1Item> Next;
  void* Value = nullptr;
};

class THash1 {
 public:
  // SlotCount = 2^hashBits (hashBits 0..30).
  explicit THash1(int32_t hashBits);

  int32_t HashBits() const { return hashBits_; }
  int32_t SlotCount() const { return slotCount_; }
  int32_t KeyCount() const { return keyCount_; }

  int32_t HashIndex(int32_t key) const { return key & (slotCount_ - 1); }
  // Adds `key` when new: true, `slot` its slot, `newItem` the chain item made
  // for it (nullptr when the key was stored directly in the slot). False when
  // the key is already there.
  bool Insert(int32_t key, int32_t& slot, THash1Item*& newItem);
  bool AddKey(int32_t key);

  // Slot state: 0 empty, 1 one key stored directly, 2 chain.
  uint8_t SlotState(int32_t slot) const { return states_[static_cast<size_t>(slot)]; }
  const THash1Item* SlotChain(int32_t slot) const { return chains_[static_cast<size_t>(slot)].get(); }

 private:
  int32_t hashBits_;
  int32_t slotCount_;
  int32_t keyCount_ = 0;
  std::vector<uint8_t> states_;
  std::vector<int32_t> keys_;
  std::vector<std::unique_ptr<THash1Item>> chains_;
  std::vector<void*> slotValues_;
};

// A growable byte buffer that reallocates to the needed size plus GrowthStep
// when it grows past its capacity and shrinks when the size drops more than
// GrowthStep below it. Invariant: Size <= Capacity.
class TIMByteArray {
 public:
  TIMByteArray();
  int32_t Size() const { return size_; }
  int32_t Capacity() const { return capacity_; }
  int32_t GrowthStep = 8192;
  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }

  // A reallocation keeps the first min(old size, n) bytes. Raises
  // EOutOfMemory for a negative size or one past the 32-bit range.
  void SetSize(int32_t n);
  void AppendByte(uint8_t b);
  // Reads up to `count` bytes from the stream's position onto the end;
  // returns the number actually read (the size grows by that much).
  int32_t AppendFromStream(TStream& stream, int32_t count);

 private:
  void Reallocate(int64_t capacity);
  int32_t size_ = 0;
  int32_t capacity_ = 0;
  std::unique_ptr<uint8_t[]> data_;
};

// An array of Count items of ItemSize bytes in one block. Changed bit 0 is
// set by every change.
class TIMList {
 public:
  explicit TIMList(int32_t itemSize = 0) : ItemSize(itemSize) {}
  virtual ~TIMList() = default;
  TIMList(const TIMList&) = delete;
  TIMList& operator=(const TIMList&) = delete;

  int32_t Count = 0;
  int32_t ItemSize = 0;
  uint8_t Changed = 0;
  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }

  // A new list of the same class (the virtual constructor).
  virtual std::unique_ptr<TIMList> NewInstance() const { return std::make_unique<TIMList>(ItemSize); }
  // A block of n items receives the first min(Count, n) items; the rest is
  // zero. Raises EOutOfMemory for a negative count or a block past 2^31 bytes.
  virtual void SetCount(int32_t n);
  // Ignored outside 0..Count-1.
  virtual void Delete(int32_t index);
  virtual void Clear();
  // Nothing for nullptr; else a copy of the source's items, item size and
  // Changed.
  virtual void AssignFrom(const TIMList* source);

  // Appends a copy of ItemSize bytes; returns the new item's index.
  int32_t AddItem(const void* item);
  // Address of item `index`; callers keep index below Count.
  uint8_t* ItemPointer(int32_t index) { return data_.get() + static_cast<int64_t>(index) * ItemSize; }

 protected:
  std::unique_ptr<uint8_t[]> data_;
};

// Items of one plain type T; the owner keeps four extra values of that type
// with the list (the scanner parameter lists keep their range and current
// values there). Clearing zeroes them; an assignment from a list of the same
// kind copies them.
template <class T>
class TIMValueList : public TIMList {
 public:
  TIMValueList() : TIMList(static_cast<int32_t>(sizeof(T))) {}
  std::array<T, 4> Extra{};
  std::unique_ptr<TIMList> NewInstance() const override { return std::make_unique<TIMValueList>(); }
  void Clear() override {
    TIMList::Clear();
    ItemSize = static_cast<int32_t>(sizeof(T));
    Extra.fill(T{});
  }
  void AssignFrom(const TIMList* source) override {
    TIMList::AssignFrom(source);
    if (const auto* same = dynamic_cast<const TIMValueList*>(source)) Extra = same->Extra;
  }
  T& Items(int32_t index) { return reinterpret_cast<T*>(data_.get())[index]; }
  int32_t Add(T v) { return AddItem(&v); }
};

using TIMDoubleList = TIMValueList<double>;
using TIMIntegerList = TIMValueList<int32_t>;

// Records of one size fixed at construction.
class TIMRecordList : public TIMList {
 public:
  explicit TIMRecordList(int32_t recordSize) : TIMList(recordSize) {}
  std::unique_ptr<TIMList> NewInstance() const override { return std::make_unique<TIMRecordList>(ItemSize); }
  uint8_t* RecordPointer(int32_t index) { return ItemPointer(index); }
  int32_t AddRecord(const void* record) { return AddItem(record); }
};
