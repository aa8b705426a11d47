#include "gallery/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "gallery/GermanMessages.h"

namespace {

// What a file that is no regular file is, for the message.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "ein Verzeichnis";
  if (S_ISFIFO(mode)) return "eine benannte Pipe (FIFO)";
  if (S_ISSOCK(mode)) return "ein Socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "ein Gerät";
  return "kein gewöhnlicher Dateityp";
}

std::string NotRegular(mode_t mode) {
  return std::string("Das ist keine normale Datei, sondern ") + KindOf(mode) + "; sie wird nicht gelesen";
}

}  // namespace

std::string NonRegularFileKind(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return KindOf(st.st_mode);
}

TPictureFile::TPictureFile(const std::string& fileName) : name_(fileName) {
  // O_NONBLOCK: opening a FIFO would wait for a writer, a tape or terminal
  // for its device. O_NOCTTY: a terminal never becomes ours.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    struct stat st {};
    if (fileName.empty())
      problem_ = kNoFilenameText;
    else if (error == ENOENT || error == ENOTDIR)
      problem_ = "Die Datei existiert nicht";
    else if (::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
      problem_ = NotRegular(st.st_mode);  // a socket cannot be opened at all
    else
      problem_ = "Datei \"" + fileName + "\" lässt sich nicht öffnen: " + SystemErrorText(error);
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    problem_ = "Datei \"" + fileName + "\" lässt sich nicht öffnen: " + SystemErrorText(error);
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    problem_ = "Das ist ein Verzeichnis, keine Bilddatei";
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    problem_ = NotRegular(st.st_mode);
    return;
  }
  // A regular file never waits; the decoders read it as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  size_ = static_cast<int64_t>(st.st_size);
}

TPictureFile::~TPictureFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TPictureFile::RaiseUnlessOpen() const {
  if (!IsOpen()) throw EGalleryIOError(problem_);
}

std::string TPictureFile::OpenedName() const {
  // Without /proc (a chroot without it) the name itself is the best there is.
  static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
  if (fd_ < 0) return {};
  return procFds ? "/proc/self/fd/" + std::to_string(fd_) : name_;
}

std::string PictureFileProblem(const std::string& fileName) { return TPictureFile(fileName).Problem(); }
