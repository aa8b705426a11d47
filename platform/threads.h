// Worker threads in the class library's manner: a thread object is created
// suspended, resumed once, runs Execute on its own thread and, when asked
// (FreeOnTerminate), frees itself when Execute returns. Beside it a
// re-entrant critical section, the current thread's id and Sleep.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/tobject.h"

// The kernel's id of the calling thread (never 0).
uint32_t GetCurrentThreadId();

// Gives up the processor for at least `Milliseconds`; 0 only yields.
void Sleep(uint32_t Milliseconds);

// A re-entrant lock, as the system's critical sections are: the thread that
// holds it may enter again and must leave as often. Usable with
// std::lock_guard.
class TCriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex mutex_;
};

class TThread : public TObject {
 public:
  ~TThread() override;

  // Creates a suspended thread object of class T. The object owns itself:
  // it is freed either by its own thread (FreeOnTerminate set when Execute
  // returns) or by TThread::Free.
  template <class T, class... Args>
  static T* CreateSuspended(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = object.get();
    raw->self_ = std::move(object);
    return raw;
  }

  // Starts a suspended thread; later calls (from any thread) do nothing.
  void Resume();
  bool Suspended() const { return !started_.load(); }
  // Set to make the object free itself when Execute returns. Read by the
  // thread after Execute, so Execute itself may set it.
  std::atomic<bool> FreeOnTerminate{false};
  // Waits until Execute has returned (a suspended thread is started first).
  // Not for threads that free themselves.
  void WaitFor();
  // Frees a thread that does not free itself: waits for it, then destroys it.
  static void Free(TThread* Thread);

 protected:
  TThread() = default;
  virtual void Execute() = 0;

 private:
  void Run();

  std::unique_ptr<TThread> self_;
  std::thread thread_;
  std::mutex startLock_;
  std::atomic<bool> started_{false};
  std::mutex doneLock_;
  std::condition_variable doneSignal_;
  bool done_ = false;
};
