#include "gallery/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace {

// Takes the lock on `fd` without waiting: 1 taken, 0 held by another, -1
// not possible here (no lock support); the descriptor is closed unless taken.
int TryLock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
  const int error = errno;
  ::close(fd);
  return error == EWOULDBLOCK ? 0 : -1;
}

// True when `fd` is the file `path` names now (the last holder removes the
// lock file while it still holds it, so a file opened just before is stale).
bool StillNamed(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

std::string RunLockFileName(const std::string& definitionFile) {
  return ExtractFilePath(definitionFile) + "." + ExtractFileName(definitionFile) + ".lock";
}

TRunLock::TRunLock(const std::string& definitionFile) {
  const std::string path = RunLockFileName(definitionFile);
  // A few rounds at most: each one lost means another run just ended.
  for (int round = 0; round < 8; ++round) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    // Another user's lock file, or one in a folder that became read-only,
    // still locks when it is only read.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0) break;
    const int taken = TryLock(fd);
    if (taken == 0) {
      heldElsewhere_ = true;
      return;
    }
    if (taken < 0) return;
    if (StillNamed(fd, path)) {
      fd_ = fd;
      lockFile_ = path;
      return;
    }
    ::close(fd);
  }
  // No lock file can be made beside the definition file (a folder that is
  // not writable, so no run can replace the file in it either): the file
  // itself carries the lock.
  const int fd = ::open(definitionFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  const int taken = TryLock(fd);
  if (taken == 1) fd_ = fd;
  heldElsewhere_ = taken == 0;
}

TRunLock::~TRunLock() {
  if (fd_ < 0) return;
  // Removed while still held: a run that opened it meanwhile sees that it is
  // gone once it has the lock, and makes a new one.
  if (!lockFile_.empty()) ::unlink(lockFile_.c_str());
  ::close(fd_);
}
