// The memory budget of picture making: a process-wide amount of memory that
// the workers preparing pictures reserve a picture's memory from (its
// decoded size and the file bytes its reader holds) before they decode it,
// and that a prepared picture keeps what it holds from until it is written,
// so that the peak never passes the budget however many threads run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

// Memory the process holds besides the reservations that it can give back
// at once: the freed pixel blocks kept for the next picture. It counts
// against the limit, and is given back whenever a reservation would not fit
// beside it.
struct TMemoryCache {
  std::function<int64_t()> Held;
  std::function<void()> Release;
};

class TMemoryBudget {
 public:
  explicit TMemoryBudget(int64_t limitBytes, TMemoryCache cache = {});
  int64_t Limit() const { return limit_; }

  // Waits until `bytes` fit beside what is reserved, in the order the
  // requests came, and reserves them; the cache is given back first when
  // they would not fit beside it. A request larger than the whole budget
  // waits until nothing else is reserved and then goes alone, so it is made
  // rather than waiting for ever. Returns `bytes` (at least 0).
  int64_t Reserve(int64_t bytes);
  // A place in that order, taken now and served in turn by Reserve(bytes,
  // turn), which every turn taken must come to exactly once: a caller that
  // takes its turns in the order of its own work (the pictures of a build)
  // is served in that order, whatever order its threads call in.
  uint64_t TakeTurn();
  int64_t Reserve(int64_t bytes, uint64_t turn);
  void Release(int64_t bytes);

  int64_t Reserved() const;
  // The most that was reserved at once.
  int64_t PeakReserved() const;

  // The budget of this process: the setting QRCL_MEMORY (bytes, or a number
  // followed by K, M or G), else half of the physical memory (2 GiB when
  // the system does not say). The freed pixel blocks kept for reuse are its
  // cache.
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
  TMemoryCache cache_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int64_t reserved_ = 0;
  int64_t peak_ = 0;
  uint64_t nextTicket_ = 0;
  uint64_t serving_ = 0;
};

// Reserves from a budget for as long as it lives.
class TMemoryReservation {
 public:
  TMemoryReservation(TMemoryBudget& budget, int64_t bytes) : budget_(budget), bytes_(budget.Reserve(bytes)) {}
  // Reserves at the turn taken before (TMemoryBudget::TakeTurn).
  TMemoryReservation(TMemoryBudget& budget, int64_t bytes, uint64_t turn)
      : budget_(budget), bytes_(budget.Reserve(bytes, turn)) {}
  ~TMemoryReservation() { budget_.Release(bytes_); }
  TMemoryReservation(const TMemoryReservation&) = delete;
  TMemoryReservation& operator=(const TMemoryReservation&) = delete;

  int64_t Bytes() const { return bytes_; }
  // Moves up to `bytes` of this reservation into a new one, which keeps
  // them for as long as it lives (a prepared picture keeps what it holds
  // until it is written, while the rest goes with this one).
  std::unique_ptr<TMemoryReservation> Split(int64_t bytes);

 private:
  // Takes over `bytes` already reserved.
  struct TAdopt {};
  TMemoryReservation(TMemoryBudget& budget, int64_t bytes, TAdopt) : budget_(budget), bytes_(bytes) {}

  TMemoryBudget& budget_;
  int64_t bytes_;
};
