#include "viewer/viewersignals.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>

#include "platform/backend/sdl/sdlloop.h"

namespace {

// How long an orderly end may take before the process ends at once.
constexpr suseconds_t kGraceMicroseconds = 500000;

std::atomic<int> endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void EndNow(int signal) { _exit(128 + signal); }

void OnAlarm(int) { EndNow(endSignal.load()); }

void OnEndSignal(int signal) {
  int none = 0;
  if (!endSignal.compare_exchange_strong(none, signal)) EndNow(none);
  RequestMessageLoopEnd();
  // setitimer is not on the list of async-signal-safe calls, alarm is, but
  // counts whole seconds; Linux's setitimer is a plain system call.
  itimerval grace{};
  grace.it_value.tv_usec = kGraceMicroseconds;
  setitimer(ITIMER_REAL, &grace, nullptr);
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallViewerSignals() {
  Handle(SIGALRM, OnAlarm);
  Handle(SIGTERM, OnEndSignal);
  Handle(SIGINT, OnEndSignal);
}

void EndAsSignalled() {
  const int signal = endSignal.load();
  if (signal == 0) return;
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  Handle(signal, SIG_DFL);
  raise(signal);
  EndNow(signal);
}
