#include "gallery/MemoryBudget.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/gdi/canvas/pixelmemory.h"
#include "platform/sysinfo.h"

TMemoryBudget::TMemoryBudget(int64_t limitBytes, TMemoryCache cache)
    : limit_(std::max<int64_t>(limitBytes, 1)), cache_(std::move(cache)) {}

int64_t TMemoryBudget::Reserve(int64_t bytes) { return Reserve(bytes, TakeTurn()); }

uint64_t TMemoryBudget::TakeTurn() {
  std::lock_guard<std::mutex> lock(mutex_);
  return nextTicket_++;
}

int64_t TMemoryBudget::Reserve(int64_t bytes, uint64_t ticket) {
  bytes = std::max<int64_t>(bytes, 0);
  std::unique_lock<std::mutex> lock(mutex_);
  // First come, first served: a large picture is not passed over for ever
  // by small ones that keep fitting beside the others.
  changed_.wait(lock, [&] {
    return ticket == serving_ && (reserved_ == 0 || bytes <= limit_ - reserved_);
  });
  // The cache is memory held as well: what does not fit beside it goes, so
  // that reservations and cache together stay within the limit.
  if (cache_.Held && cache_.Release && cache_.Held() > limit_ - reserved_ - bytes) cache_.Release();
  reserved_ += bytes;
  peak_ = std::max(peak_, reserved_);
  ++serving_;
  lock.unlock();
  changed_.notify_all();
  return bytes;
}

void TMemoryBudget::Release(int64_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reserved_ -= std::max<int64_t>(bytes, 0);
  }
  changed_.notify_all();
}

int64_t TMemoryBudget::Reserved() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reserved_;
}

int64_t TMemoryBudget::PeakReserved() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peak_;
}

bool TMemoryBudget::ReadLimit(const std::string& setting, int64_t& bytes) {
  if (setting.empty() || !std::isdigit(static_cast<unsigned char>(setting[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(setting.c_str(), &end, 10);
  if (errno == ERANGE) return false;
  int shift = 0;
  const std::string unit(end);
  if (unit == "K" || unit == "k") shift = 10;
  else if (unit == "M" || unit == "m") shift = 20;
  else if (unit == "G" || unit == "g") shift = 30;
  else if (!unit.empty()) return false;
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
  if (n == 0 || n > (kMax >> shift)) return false;
  bytes = static_cast<int64_t>(n << shift);
  return true;
}

int64_t TMemoryBudget::LimitFromSetting(const std::string& setting, int64_t fallback) {
  int64_t bytes = fallback;
  ReadLimit(setting, bytes);
  return bytes;
}

TMemoryBudget& TMemoryBudget::Process() {
  static TMemoryBudget budget(
      [] {
        const int64_t physical = PhysicalMemorySize();
        const int64_t fallback = physical > 0 ? physical / 2 : int64_t{2} << 30;
        const char* setting = std::getenv("QRCL_MEMORY");
        return LimitFromSetting(setting != nullptr ? setting : "", fallback);
      }(),
      TMemoryCache{[] { return static_cast<int64_t>(CachedPixelMemory()); }, [] { ReleaseCachedPixelMemory(); }});
  return budget;
}

std::unique_ptr<TMemoryReservation> TMemoryReservation::Split(int64_t bytes) {
  bytes = std::clamp<int64_t>(bytes, 0, bytes_);
  std::unique_ptr<TMemoryReservation> part(new TMemoryReservation(budget_, bytes, TAdopt{}));
  bytes_ -= bytes;
  return part;
}
