#include "imaging/model/core/imparallel.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

int32_t UsableCores() {
  // The cores this process may run on: a process pinned with taskset or
  // limited by its container sees fewer than the machine has, and more
  // threads than cores only cost memory and switching.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n >= 1) return n;
  }
  const unsigned hw = std::thread::hardware_concurrency();
  return hw == 0 ? 1 : static_cast<int32_t>(std::min<unsigned>(hw, 1024));
}

bool ReadThreadCount(const char* text, int32_t& count) {
  if (text == nullptr || text[0] == 0) return false;
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || n < 1 || errno == ERANGE) return false;
  count = static_cast<int32_t>(std::min<long>(n, 256));
  return true;
}

namespace {

// -1: not decided yet (read from the environment on first use).
std::atomic<int32_t> fastOverride{-1};
std::atomic<int32_t> simdOverride{-1};
std::atomic<int32_t> threadOverride{0};
std::atomic<int64_t> fastRuns{0};

bool EnvFlag(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != 0 && std::strcmp(v, "0") != 0;
}

int32_t EnvThreads() {
  int32_t n = 0;
  if (const char* v = std::getenv("QRCL_THREADS"); v != nullptr && ReadThreadCount(v, n)) return n;
  return std::min<int32_t>(UsableCores(), 256);
}

// One ParallelBands call as the workers see it.
struct TJob {
  const std::function<void(int32_t)>* Work = nullptr;
  int32_t BandCount = 0;
  int32_t MaxHelpers = 0;
  int32_t Helpers = 0;  // workers that joined (guarded by the pool's mutex)
  int32_t Active = 0;   // workers still inside the job (same mutex)
  std::atomic<int32_t> Next{0};
  std::atomic<bool> Failed{false};
  std::unique_ptr<std::atomic<uint8_t>[]> Finished;
  std::mutex ErrorMutex;
  std::exception_ptr Error;

  void Fail(std::exception_ptr e) {
    std::lock_guard<std::mutex> lock(ErrorMutex);
    if (!Error) Error = e;
    Failed.store(true);
  }
};

thread_local bool insideBand = false;
thread_local int32_t bandLimit = 0;

class TPool {
 public:
  ~TPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // The calling thread owns `run_` while it runs a job.
  std::mutex& RunMutex() { return run_; }

  void Run(TJob& job, const std::function<void(int32_t)>& done) {
    EnsureWorkers(job.MaxHelpers);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      ++generation_;
    }
    wake_.notify_all();

    int32_t reported = 0;
    for (;;) {
      while (reported < job.BandCount && job.Finished[static_cast<size_t>(reported)].load()) {
        if (done && !job.Failed.load()) {
          try {
            done(reported);
          } catch (...) {
            job.Fail(std::current_exception());
          }
        }
        ++reported;
      }
      if (reported == job.BandCount) break;
      const int32_t band = job.Next.fetch_add(1);
      if (band < job.BandCount) {
        RunBand(job, band);
        continue;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      finished_.wait(lock, [&] { return job.Finished[static_cast<size_t>(reported)].load(); });
    }

    std::unique_lock<std::mutex> lock(mutex_);
    job_ = nullptr;
    finished_.wait(lock, [&] { return job.Active == 0; });
  }

 private:
  void EnsureWorkers(int32_t count) {
    while (static_cast<int32_t>(workers_.size()) < count) workers_.emplace_back([this] { WorkerLoop(); });
  }

  void RunBand(TJob& job, int32_t band) {
    if (!job.Failed.load()) {
      insideBand = true;
      try {
        (*job.Work)(band);
      } catch (...) {
        job.Fail(std::current_exception());
      }
      insideBand = false;
    }
    job.Finished[static_cast<size_t>(band)].store(1);
  }

  void WorkerLoop() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (generation_ != seen && job_ != nullptr); });
      if (stop_) return;
      seen = generation_;
      TJob& job = *job_;
      if (job.Helpers >= job.MaxHelpers) continue;
      ++job.Helpers;
      ++job.Active;
      lock.unlock();
      for (;;) {
        const int32_t band = job.Next.fetch_add(1);
        if (band >= job.BandCount) break;
        RunBand(job, band);
        // Taking the mutex orders the flag before the caller's wake-up test.
        { std::lock_guard<std::mutex> g(mutex_); }
        finished_.notify_all();
      }
      lock.lock();
      --job.Active;
      finished_.notify_all();
    }
  }

  std::mutex run_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> workers_;
  TJob* job_ = nullptr;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

TPool& Pool() {
  static TPool pool;
  return pool;
}

void RunInline(int32_t bandCount, const std::function<void(int32_t)>& work, const std::function<void(int32_t)>& done) {
  for (int32_t b = 0; b < bandCount; ++b) {
    work(b);
    if (done) done(b);
  }
}

}  // namespace

bool FastPathsEnabled() {
  int32_t v = fastOverride.load();
  if (v < 0) {
    v = EnvFlag("QRCL_REFERENCE") ? 0 : 1;
    int32_t expected = -1;
    fastOverride.compare_exchange_strong(expected, v);
    v = fastOverride.load();
  }
  return v != 0;
}

void SetFastPathsEnabled(bool Enabled) { fastOverride.store(Enabled ? 1 : 0); }

int32_t SimdLevel() {
  int32_t v = simdOverride.load();
  if (v < 0) {
    const char* env = std::getenv("QRCL_SIMD");
    v = (env != nullptr && std::strcmp(env, "0") == 0) ? 0 : 1;
    int32_t expected = -1;
    simdOverride.compare_exchange_strong(expected, v);
    v = simdOverride.load();
  }
  return v;
}

void SetSimdLevel(int32_t Level) { simdOverride.store(Level <= 0 ? 0 : 1); }

bool UseAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool supported = __builtin_cpu_supports("avx2") != 0;
  return supported && SimdLevel() >= 1;
#else
  return false;
#endif
}

int64_t FastEngineRuns() { return fastRuns.load(); }
void CountFastEngineRun() { fastRuns.fetch_add(1); }

int32_t ProcessingThreads() {
  const int32_t v = threadOverride.load();
  if (v >= 1) return v;
  static const int32_t fromEnv = EnvThreads();
  return fromEnv;
}

void SetProcessingThreads(int32_t Count) { threadOverride.store(Count < 0 ? 0 : std::min(Count, 256)); }

void SetThreadBandLimit(int32_t Count) { bandLimit = Count < 0 ? 0 : Count; }

int32_t BandThreads() {
  if (insideBand) return 1;
  return std::max(1, bandLimit > 0 ? std::min(bandLimit, ProcessingThreads()) : ProcessingThreads());
}

void ParallelBands(int32_t bandCount, const std::function<void(int32_t band)>& work,
                   const std::function<void(int32_t band)>& done) {
  if (bandCount <= 0) return;
  const int32_t threads = bandLimit > 0 ? std::min(bandLimit, ProcessingThreads()) : ProcessingThreads();
  if (threads <= 1 || bandCount == 1 || insideBand) {
    RunInline(bandCount, work, done);
    return;
  }
  TPool& pool = Pool();
  std::unique_lock<std::mutex> running(pool.RunMutex(), std::try_to_lock);
  if (!running.owns_lock()) {
    RunInline(bandCount, work, done);
    return;
  }
  TJob job;
  job.Work = &work;
  job.BandCount = bandCount;
  job.MaxHelpers = std::min(threads - 1, bandCount - 1);
  job.Finished = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(bandCount));
  for (int32_t b = 0; b < bandCount; ++b) job.Finished[static_cast<size_t>(b)].store(0);
  pool.Run(job, done);
  if (job.Error) std::rethrow_exception(job.Error);
}
