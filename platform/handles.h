// Handles of system objects: a number that names an object in the table of
// its kind. The kind sits in the top byte and a serial below it, so a
// handle of one kind is never taken for another and a freed handle is never
// handed out again; looking up a freed, foreign or made-up handle gives
// nothing, never a crash. Tables are safe to use from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

using THandle = uint64_t;
using HGDIOBJ = THandle;
using HRGN = THandle;
using HDC = THandle;
using HPEN = THandle;
using HBRUSH = THandle;
using HFONT = THandle;
using HBITMAP = THandle;
using HMODULE = THandle;
using HGLOBAL = THandle;
// A window of the window system's own table (platform/ui/messages.h), 0 for
// no window, and the parameters and result of a message sent to one; here
// so that code without windows (the clipboard's owner, a display control's
// handle, the window a capture graph or a scanner notifies) can name them.
using HWND = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

enum class THandleKind : uint8_t { None, Window, DC, Pen, Brush, Font, Region, Bitmap, Module, GlobalMemory };

constexpr THandleKind HandleKind(THandle handle) { return static_cast<THandleKind>(handle >> 56); }

template <class T>
class THandleTable {
 public:
  explicit THandleTable(THandleKind kind) : kind_(kind) {}
  // A new handle for the object (0 for a null object).
  THandle Add(std::shared_ptr<T> object) {
    if (!object) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t serial = next_++;
    objects_.emplace(serial, std::move(object));
    return (static_cast<uint64_t>(kind_) << 56) | serial;
  }
  // The object, or null when the handle is not a live one of this table.
  std::shared_ptr<T> Get(THandle handle) const {
    if (HandleKind(handle) != kind_) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = objects_.find(handle & kSerialMask);
    return it == objects_.end() ? nullptr : it->second;
  }
  // Frees the handle; false when it was not a live one of this table.
  bool Remove(THandle handle) {
    if (HandleKind(handle) != kind_) return false;
    std::shared_ptr<T> gone;  // released outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = objects_.find(handle & kSerialMask);
    if (it == objects_.end()) return false;
    gone = std::move(it->second);
    objects_.erase(it);
    return true;
  }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return objects_.size();
  }

 private:
  static constexpr uint64_t kSerialMask = (uint64_t{1} << 56) - 1;
  const THandleKind kind_;
  mutable std::mutex mutex_;
  uint64_t next_ = 1;
  std::unordered_map<uint64_t, std::shared_ptr<T>> objects_;
};
