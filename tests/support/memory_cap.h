// A memory cap for the tests of safety limits: while a ScopedMemoryCap lives,
// the process may grow its address space by at most the given headroom
// (setrlimit RLIMIT_AS), so a limit that stops holding makes an allocation
// fail at once (std::bad_alloc, a failed test) instead of letting the test
// grow to gigabytes until the time-out. The previous limit comes back when
// the cap ends, also when the test fails with an exception.
//
// Sanitizer builds reserve terabytes of shadow memory up front, so there the
// cap stays off (Active() is false) and the time-out alone bounds the test.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace test_support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// Bytes of address space the process has mapped now (VmSize), 0 when unknown.
inline uint64_t AddressSpaceInUse() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 7, "VmSize:") == 0) {
      try {
        return std::stoull(line.substr(7)) * 1024;  // the value is in kB
      } catch (...) {
        return 0;
      }
    }
  }
  return 0;
}

// The default headroom: far more than any limit lets a test use, far less
// than what an unbounded expansion or allocation would take.
inline constexpr uint64_t kDefaultCapHeadroom = uint64_t{512} << 20;

class ScopedMemoryCap {
 public:
  explicit ScopedMemoryCap(uint64_t headroomBytes = kDefaultCapHeadroom) {
    if (kSanitizedBuild || getrlimit(RLIMIT_AS, &saved_) != 0) return;
    const uint64_t inUse = AddressSpaceInUse();
    if (inUse == 0) return;
    const uint64_t cap = inUse + headroomBytes;
    if (saved_.rlim_cur != RLIM_INFINITY && saved_.rlim_cur <= cap) return;  // already tighter
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(cap);
    active_ = setrlimit(RLIMIT_AS, &lowered) == 0;
  }
  ~ScopedMemoryCap() {
    if (active_) setrlimit(RLIMIT_AS, &saved_);
  }
  ScopedMemoryCap(const ScopedMemoryCap&) = delete;
  ScopedMemoryCap& operator=(const ScopedMemoryCap&) = delete;

  bool Active() const { return active_; }

 private:
  rlimit saved_{};
  bool active_ = false;
};

}  // namespace test_support
