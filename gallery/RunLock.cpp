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

TRunLock::TRunLock(const std::string& definitionFile) : definitionFile_(definitionFile) {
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
    if (taken < 0) break;
    if (StillNamed(fd, path)) {
      fd_ = fd;
      lockFile_ = path;
      break;
    }
    ::close(fd);
  }
  // The lock file goes with the name; the file itself is one gallery under
  // every name a hard link gives it, and carries the lock alone where no
  // lock file can be made.
  if (!LockFile()) {
    heldElsewhere_ = true;
    Release();
  }
}

bool TRunLock::LockFile() {
  for (int round = 0; round < 8; ++round) {
    constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // Opened for writing where it may be (a file system that emulates
    // flock by record locks locks only such a file), else for reading.
    int fd = ::open(definitionFile_.c_str(), O_RDWR | kFlags);
    if (fd < 0) fd = ::open(definitionFile_.c_str(), O_RDONLY | kFlags);
    if (fd < 0) return true;
    const int taken = TryLock(fd);
    if (taken == 0) return false;
    if (taken < 0) return true;
    // A file replaced meanwhile (its holder wrote it back and ended) is no
    // longer the gallery's: the lock goes to the one that has the name now.
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(definitionFile_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      files_.push_back(fd);
      return true;
    }
    ::close(fd);
  }
  return true;
}

void TRunLock::HoldReplacedFile() {
  if (!Held()) return;
  struct stat named {};
  if (::stat(definitionFile_.c_str(), &named) != 0) return;
  for (int fd : files_) {
    struct stat held {};
    if (::fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) return;
  }
  // Held by another only when a run on a hard link of the new file began
  // in the moment since the write-back: that run then holds it.
  LockFile();
}

void TRunLock::Release() {
  for (int fd : files_) ::close(fd);
  files_.clear();
  if (fd_ < 0) return;
  // Removed while still held: a run that opened it meanwhile sees that it is
  // gone once it has the lock, and makes a new one. Only the empty file a
  // run makes is removed, and only while it is the one at the name: a file
  // of that name that holds something is another program's.
  struct stat held {};
  if (!lockFile_.empty() && ::fstat(fd_, &held) == 0 && held.st_size == 0 && StillNamed(fd_, lockFile_))
    ::unlink(lockFile_.c_str());
  ::close(fd_);
  fd_ = -1;
}

TRunLock::~TRunLock() { Release(); }
