#include "imaging/model/core/imparallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace imparallel_test {

namespace {

class TThreads {
 public:
  explicit TThreads(int32_t n) { SetProcessingThreads(n); }
  ~TThreads() { SetProcessingThreads(0); }
};

// A thread count as QRCL_THREADS gives it: a whole number from 1 (more
// than 256 counts as 256); anything else is no count.
TEST(ThreadCount, ReadFromText) {
  struct Case {
    const char* text;
    bool read;
    int32_t count;
  };
  const Case cases[] = {
      {"1", true, 1},      {"8", true, 8},        {"+2", true, 2},     {" 3", true, 3},
      {"256", true, 256},  {"1000", true, 256},   {"0", false, 0},     {"-1", false, 0},
      {"abc", false, 0},   {"2.5", false, 0},     {"4 ", false, 0},    {"", false, 0},
      {"99999999999999999999", false, 0},         {"4x", false, 0},
  };
  for (const Case& c : cases) {
    int32_t count = 0;
    EXPECT_EQ(ReadThreadCount(c.text, count), c.read) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
}

// Every band runs once; done() follows on the calling thread in band order,
// also when a later band finishes first (band 0 waits for band 1 here).
TEST(ParallelBands, DoneComesInOrderOnTheCallingThread) {
  TThreads threads(4);
  constexpr int32_t kBands = 40;
  std::vector<std::atomic<int>> runs(kBands);
  std::atomic<bool> secondDone{false};
  std::vector<int32_t> order;
  const std::thread::id caller = std::this_thread::get_id();
  bool otherThreadWorked = false;
  std::mutex m;
  ParallelBands(
      kBands,
      [&](int32_t band) {
        if (band == 0) {
          // Waits (bounded) until another thread has finished band 1.
          for (int i = 0; i < 20000 && !secondDone.load(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (band == 1) secondDone.store(true);
        if (std::this_thread::get_id() != caller) {
          std::lock_guard<std::mutex> lock(m);
          otherThreadWorked = true;
        }
        runs[static_cast<size_t>(band)].fetch_add(1);
      },
      [&](int32_t band) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        order.push_back(band);
      });
  for (int32_t b = 0; b < kBands; ++b) {
    EXPECT_EQ(runs[static_cast<size_t>(b)].load(), 1) << b;
    EXPECT_EQ(order[static_cast<size_t>(b)], b);
  }
  EXPECT_TRUE(secondDone.load());
  EXPECT_TRUE(otherThreadWorked);
}

TEST(ParallelBands, OneThreadRunsEverythingOnTheCaller) {
  TThreads threads(1);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int32_t> events;
  ParallelBands(
      5,
      [&](int32_t band) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        events.push_back(band);
      },
      [&](int32_t band) { events.push_back(100 + band); });
  EXPECT_EQ(events, (std::vector<int32_t>{0, 100, 1, 101, 2, 102, 3, 103, 4, 104}));
}

// A thread's band limit of 1 keeps its operations on that thread however
// many threads the process allows; the limit ends when it is set back to 0.
TEST(ParallelBands, ThreadBandLimitKeepsBandsOnTheCaller) {
  TThreads threads(8);
  const std::thread::id caller = std::this_thread::get_id();
  SetThreadBandLimit(1);
  std::atomic<int32_t> elsewhere{0};
  ParallelBands(64, [&](int32_t) {
    if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
  });
  SetThreadBandLimit(0);
  EXPECT_EQ(elsewhere.load(), 0);
}

// The first exception of a band reaches the caller after the others stopped;
// no done() follows the failed band.
TEST(ParallelBands, ExceptionOfABandReachesTheCaller) {
  TThreads threads(4);
  std::vector<int32_t> done;
  EXPECT_THROW(ParallelBands(
                   50,
                   [&](int32_t band) {
                     if (band == 7) throw std::runtime_error("band 7");
                   },
                   [&](int32_t band) { done.push_back(band); }),
               std::runtime_error);
  for (int32_t b : done) EXPECT_LT(b, 7);
  // The pool is usable afterwards.
  std::atomic<int> count{0};
  ParallelBands(10, [&](int32_t) { count.fetch_add(1); });
  EXPECT_EQ(count.load(), 10);
}

// Work started from inside a band runs on that thread and completes.
TEST(ParallelBands, NestedCallsRunInline) {
  TThreads threads(4);
  std::atomic<int> inner{0};
  ParallelBands(8, [&](int32_t) { ParallelBands(5, [&](int32_t) { inner.fetch_add(1); }); });
  EXPECT_EQ(inner.load(), 40);
}

TEST(ParallelBands, ThreadSettingOverridesTheEnvironment) {
  SetProcessingThreads(3);
  EXPECT_EQ(ProcessingThreads(), 3);
  SetProcessingThreads(0);
  EXPECT_GE(ProcessingThreads(), 1);
}

// A process pinned to fewer cores than the machine has (taskset, a
// container's CPU set) counts only the cores it may run on.
TEST(ParallelBands, UsableCoresFollowTheAffinity) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(UsableCores(), CPU_COUNT(&before));
  int32_t pinned = 0;
  std::thread t([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &before)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    if (sched_setaffinity(0, sizeof one, &one) == 0) pinned = UsableCores();
  });
  t.join();
  EXPECT_EQ(pinned, 1);
}

}  // namespace

}  // namespace imparallel_test
