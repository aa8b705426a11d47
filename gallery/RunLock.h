// One run per definition file at a time: a run holds an advisory lock
// (flock) on a lock file beside its definition file, so that a second run
// on the same gallery stops before it touches anything. The kernel drops
// the lock when the process ends in any way, so a killed run never leaves a
// stale lock behind, only (at worst) the empty lock file, which the next
// run takes over.
#pragma once

#include <string>

class TRunLock {
 public:
  // Tries once to take the lock of `definitionFile`; never waits.
  explicit TRunLock(const std::string& definitionFile);
  // Releases the lock and removes the lock file.
  ~TRunLock();
  TRunLock(const TRunLock&) = delete;
  TRunLock& operator=(const TRunLock&) = delete;

  // Another live process holds the lock.
  bool HeldElsewhere() const { return heldElsewhere_; }
  // This object holds the lock (false too when none could be taken at all,
  // say on a file system without locks: the run then goes on unguarded).
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  // The lock file this object made and removes; "" when it locks the
  // definition file itself (its folder is not writable, so no run can
  // replace the file either).
  std::string lockFile_;
  bool heldElsewhere_ = false;
};

// The lock file of a definition file: ".<name>.lock" in its folder.
std::string RunLockFileName(const std::string& definitionFile);
