// One run per definition file at a time: a run holds an advisory lock
// (flock) on a lock file beside its definition file, and one on the
// definition file itself, so that a second run on the same gallery stops
// before it touches anything, whatever name it was given (the file's own, a
// symbolic link's, a hard link's). The kernel drops the locks when the
// process ends in any way, so a killed run never leaves a stale lock behind,
// only (at worst) the empty lock file, which the next run takes over.
#pragma once

#include <string>
#include <vector>

class TRunLock {
 public:
  // Tries once to take the locks of `definitionFile`; never waits.
  explicit TRunLock(const std::string& definitionFile);
  // Releases the locks and removes the lock file.
  ~TRunLock();
  TRunLock(const TRunLock&) = delete;
  TRunLock& operator=(const TRunLock&) = delete;

  // Another live process holds the lock.
  bool HeldElsewhere() const { return heldElsewhere_; }
  // This object holds a lock (false too when none could be taken at all,
  // say on a file system without locks: the run then goes on unguarded).
  bool Held() const { return fd_ >= 0 || !files_.empty(); }
  // Locks the file that now has the definition file's name as well: a
  // write-back replaces the file by a new one, to which a hard link may be
  // made while the run goes on. The files locked before stay locked.
  void HoldReplacedFile();

 private:
  // Takes the lock of the file the name names now; false when another
  // process holds it.
  bool LockFile();
  void Release();

  std::string definitionFile_;
  int fd_ = -1;
  // The lock file this object made and removes; "" when none could be made
  // beside the definition file (a folder that is not writable, so no run
  // can replace the file in it either).
  std::string lockFile_;
  // The definition files (device and inode) this object holds the lock of.
  std::vector<int> files_;
  bool heldElsewhere_ = false;
};

// The lock file of a definition file: ".<name>.lock" in its folder.
std::string RunLockFileName(const std::string& definitionFile);
