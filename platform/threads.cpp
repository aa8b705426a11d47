#include "platform/threads.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

void Sleep(uint32_t Milliseconds) {
  if (Milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
  }
}

TThread::~TThread() {
  // A thread that frees itself has let go of its handle already; one freed
  // by TThread::Free has been joined.
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

void TThread::Resume() {
  std::lock_guard<std::mutex> guard(startLock_);
  if (started_.load()) return;
  started_.store(true);
  thread_ = std::thread([this] { Run(); });
}

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    // An exception must not leave the thread: it would end the process.
  }
  if (FreeOnTerminate.load()) {
    std::unique_ptr<TThread> me;
    {
      // Resume may still be storing the handle of this very thread.
      std::lock_guard<std::mutex> guard(startLock_);
      thread_.detach();
      me = std::move(self_);
    }
    return;  // `me` frees the object here, on its own thread
  }
  std::lock_guard<std::mutex> guard(doneLock_);
  done_ = true;
  doneSignal_.notify_all();
}

void TThread::WaitFor() {
  Resume();
  std::unique_lock<std::mutex> lock(doneLock_);
  doneSignal_.wait(lock, [this] { return done_; });
}

void TThread::Free(TThread* Thread) {
  if (!Thread) return;
  if (Thread->started_.load()) {
    Thread->WaitFor();
    std::lock_guard<std::mutex> guard(Thread->startLock_);
    if (Thread->thread_.joinable()) Thread->thread_.join();
  }
  std::unique_ptr<TThread> me = std::move(Thread->self_);
}
