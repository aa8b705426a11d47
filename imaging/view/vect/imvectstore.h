// The object table of the vector control: records indexed by handle, each
// held by its own owning pointer so that its address never changes while
// the table grows. Event handlers run in the middle of drawing, mouse and
// key handling, where callers hold references to records; a handler may
// append objects (the table grows) or clear them all. Records cleared while
// the control is handling something are kept aside until the outermost
// handling ends (TIMVTableUse), so that no reference held up the stack
// points at freed memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/view/vect/imvectrecord.h"

class TIMVObjectTable {
  using Slots = std::vector<std::unique_ptr<TIMVItemRecord>>;

 public:
  // Walks the records (not the pointers).
  template <class Base, class Record>
  class Iter {
   public:
    explicit Iter(Base it) : it_(it) {}
    Record& operator*() const { return **it_; }
    Record* operator->() const { return it_->get(); }
    Iter& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const Iter& o) const { return it_ == o.it_; }
    bool operator!=(const Iter& o) const { return it_ != o.it_; }

   private:
    Base it_;
  };
  using iterator = Iter<Slots::iterator, TIMVItemRecord>;
  using const_iterator = Iter<Slots::const_iterator, const TIMVItemRecord>;

  TIMVObjectTable() = default;
  TIMVObjectTable(const TIMVObjectTable&) = delete;
  TIMVObjectTable& operator=(const TIMVObjectTable&) = delete;

  size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  // Room for handles: the records themselves never move.
  size_t capacity() const { return slots_.capacity(); }
  void reserve(size_t n) { slots_.reserve(n); }
  TIMVItemRecord& operator[](size_t i) { return *slots_[i]; }
  const TIMVItemRecord& operator[](size_t i) const { return *slots_[i]; }
  TIMVItemRecord& back() { return *slots_.back(); }
  TIMVItemRecord& emplace_back() {
    slots_.push_back(std::make_unique<TIMVItemRecord>());
    return *slots_.back();
  }
  iterator begin() { return iterator(slots_.begin()); }
  iterator end() { return iterator(slots_.end()); }
  const_iterator begin() const { return const_iterator(slots_.cbegin()); }
  const_iterator end() const { return const_iterator(slots_.cend()); }

  // Empties the table. While the table is in use the records are set aside
  // (still allocated, their handles no longer valid) until the use ends.
  void clear() {
    if (uses_ > 0) {
      for (auto& s : slots_) retired_.push_back(std::move(s));
    }
    slots_.clear();
  }
  void shrink_to_fit() { slots_.shrink_to_fit(); }

  // Records set aside by a clear during a use (read by tests).
  size_t RetiredCount() const { return retired_.size(); }

 private:
  friend class TIMVTableUse;
  Slots slots_;
  Slots retired_;
  int32_t uses_ = 0;
};

// Marks the table in use for the life of the object: drawing, mouse, key and
// editing handlers open one before they take references to records.
class TIMVTableUse {
 public:
  explicit TIMVTableUse(TIMVObjectTable& Table) : table_(Table) { ++table_.uses_; }
  ~TIMVTableUse() {
    if (--table_.uses_ == 0) table_.retired_.clear();
  }
  TIMVTableUse(const TIMVTableUse&) = delete;
  TIMVTableUse& operator=(const TIMVTableUse&) = delete;

 private:
  TIMVObjectTable& table_;
};
