// The memory budget of picture making: a process-wide amount of memory that
// the workers preparing pictures reserve a picture's decoded size from
// before they decode it, so that the peak never passes the budget however
// many threads run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class TMemoryBudget {
 public:
  explicit TMemoryBudget(int64_t limitBytes);
  int64_t Limit() const { return limit_; }

  // Waits until `bytes` fit beside what is reserved, in the order the
  // requests came, and reserves them. A request larger than the whole budget
  // waits until nothing else is reserved and then goes alone, so it is made
  // rather than waiting for ever. Returns `bytes` (at least 0).
  int64_t Reserve(int64_t bytes);
  void Release(int64_t bytes);

  int64_t Reserved() const;
  // The most that was reserved at once.
  int64_t PeakReserved() const;

  // The budget of this process: the setting QRCL_MEMORY (bytes, or a number
  // followed by K, M or G), else half of the physical memory (2 GiB when
  // the system does not say).
  static TMemoryBudget& Process();
  // The limit the setting asks for; `fallback` when it is missing or not a
  // positive amount.
  static int64_t LimitFromSetting(const std::string& setting, int64_t fallback);
  // Reads a limit as QRCL_MEMORY gives it: a whole number of bytes greater
  // than 0, or such a number followed by K, M or G (either letter case), in
  // decimal digits and nothing else. False, `bytes` untouched, for anything
  // else ("1GB", "1.5G", "abc", "0", "-1G", a number past 64 bits).
  static bool ReadLimit(const std::string& setting, int64_t& bytes);

 private:
  int64_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int64_t reserved_ = 0;
  int64_t peak_ = 0;
  uint64_t nextTicket_ = 0;
  uint64_t serving_ = 0;
};

// Reserves from a budget for the length of one scope.
class TMemoryReservation {
 public:
  TMemoryReservation(TMemoryBudget& budget, int64_t bytes) : budget_(budget), bytes_(budget.Reserve(bytes)) {}
  ~TMemoryReservation() { budget_.Release(bytes_); }
  TMemoryReservation(const TMemoryReservation&) = delete;
  TMemoryReservation& operator=(const TMemoryReservation&) = delete;

 private:
  TMemoryBudget& budget_;
  int64_t bytes_;
};
