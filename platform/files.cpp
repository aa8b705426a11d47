#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/encoding.h"

// ---- Path text ---------------------------------------------------------------

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  if (path.size() > 1 && path.back() == PathDelim) return path.substr(0, path.size() - 1);
  return path;
}

std::string ExtractFilePath(const std::string& path) {
  size_t p = path.rfind(PathDelim);
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileDir(const std::string& path) {
  size_t p = path.rfind(PathDelim);
  if (p == std::string::npos) return std::string();
  if (p == 0) return "/";
  return path.substr(0, p);
}

std::string ExtractFileName(const std::string& path) {
  size_t p = path.rfind(PathDelim);
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFileExt(const std::string& path) {
  size_t p = path.find_last_of("./");
  if (p == std::string::npos || path[p] != '.') return std::string();
  return path.substr(p);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  size_t p = path.find_last_of("./");
  if (p == std::string::npos || path[p] != '.') return path + ext;
  return path.substr(0, p) + ext;
}

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return path;
  std::string full = path;
  if (full[0] != PathDelim) {
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    full = IncludeTrailingPathDelimiter(cwd ? std::string(cwd.get()) : std::string("/")) + full;
  }
  bool trailing = full.back() == PathDelim;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < full.size()) {
    size_t j = full.find(PathDelim, i);
    if (j == std::string::npos) j = full.size();
    std::string comp = full.substr(i, j - i);
    if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(comp);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += PathDelim + p;
  if (out.empty()) return "/";
  if (trailing) out += PathDelim;
  return out;
}

// ---- Tests -------------------------------------------------------------------

bool PathExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSize64(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st {};
  return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

TFileStamp StampOf(const struct stat& st) {
  TFileStamp stamp;
  stamp.Device = static_cast<uint64_t>(st.st_dev);
  stamp.Inode = static_cast<uint64_t>(st.st_ino);
  stamp.Size = static_cast<int64_t>(st.st_size);
  stamp.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace

bool GetFileStamp(const std::string& path, TFileStamp& stamp) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  stamp = StampOf(st);
  return true;
}

bool GetOpenFileStamp(int fd, TFileStamp& stamp) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp = StampOf(st);
  return true;
}

bool SameFileName(const std::string& a, const std::string& b) { return ExpandFileName(a) == ExpandFileName(b); }

// ---- Letter case on disk -----------------------------------------------------

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

std::atomic<uint64_t> folderReads{0};

// Opens `folder` ("" for the working folder) to read its entries.
std::unique_ptr<DIR, DirCloser> OpenFolder(const std::string& folder) {
  folderReads.fetch_add(1, std::memory_order_relaxed);
  return std::unique_ptr<DIR, DirCloser>(opendir(folder.empty() ? "." : folder.c_str()));
}

}  // namespace

uint64_t FolderReadCount() { return folderReads.load(std::memory_order_relaxed); }

std::string FindDiskCaseName(const std::string& folder, const std::string& name) {
  if (name.empty()) return std::string();
  std::unique_ptr<DIR, DirCloser> dir = OpenFolder(folder);
  if (!dir) return std::string();
  std::string match;
  while (dirent* e = readdir(dir.get())) {
    std::string_view entry(e->d_name);
    if (entry == name) return name;
    // Of several spellings the smallest in byte order, so the answer does not
    // depend on the order in which the folder lists its entries.
    if (AnsiSameText(entry, name) && (match.empty() || entry < match)) match = std::string(entry);
  }
  return match;
}

bool RenameToOwnSpelling(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  const std::string name = ExtractFileName(path);
  std::string stored = FindDiskCaseName(folder, name);
  if (stored.empty()) return false;
  if (stored == name) return true;
  const std::string storedPath = folder + stored;
  // Only the same file under another spelling is renamed; on a file system
  // that tells letter case apart these are two files and both stay.
  if (!SameFile(storedPath, path)) return false;
  return rename(storedPath.c_str(), path.c_str()) == 0;
}

// Each folder's entries by their lower-case names, every spelling of a name
// kept in byte order.
struct TFolderSpellings::TFolder {
  std::unordered_map<std::string, std::vector<std::string>> Names;
};

TFolderSpellings::TFolderSpellings() = default;
TFolderSpellings::~TFolderSpellings() = default;

TFolderSpellings::TFolder& TFolderSpellings::Folder(const std::string& folder) {
  std::unique_ptr<TFolder>& slot = folders_[folder];
  if (slot) return *slot;
  slot = std::make_unique<TFolder>();
  // A folder that cannot be read counts as empty: every name is then taken
  // to be spelled as written, which is what a new folder holds.
  if (std::unique_ptr<DIR, DirCloser> dir = OpenFolder(folder)) {
    while (dirent* e = readdir(dir.get())) {
      const std::string_view entry(e->d_name);
      if (entry == "." || entry == "..") continue;
      slot->Names[AnsiLowerCase(entry)].emplace_back(entry);
    }
    for (auto& [key, spellings] : slot->Names) std::sort(spellings.begin(), spellings.end());
  }
  return *slot;
}

namespace {

// True when both names are one directory entry (links not followed): the
// same entry under two spellings on a file system that ignores letter case.
bool SameEntry(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (lstat(a.c_str(), &sa) != 0 || lstat(b.c_str(), &sb) != 0 || S_ISLNK(sa.st_mode)) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool TFolderSpellings::RenameToOwnSpelling(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  const std::string name = ExtractFileName(path);
  if (name.empty()) return false;
  std::vector<std::string>& spellings = Folder(folder).Names[AnsiLowerCase(name)];
  if (std::binary_search(spellings.begin(), spellings.end(), name)) return true;
  for (std::string& other : spellings) {
    if (!SameEntry(folder + other, path)) continue;
    if (rename((folder + other).c_str(), path.c_str()) != 0) return false;
    other = name;
    std::sort(spellings.begin(), spellings.end());
    return true;
  }
  // A file new to the folder, stored as it was written.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  spellings.insert(std::upper_bound(spellings.begin(), spellings.end(), name), name);
  return true;
}

std::string TFolderSpellings::DiskCaseName(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const auto& names = Folder(ExtractFilePath(path)).Names;
  const auto it = names.find(AnsiLowerCase(name));
  if (it == names.end() || it->second.empty() || std::binary_search(it->second.begin(), it->second.end(), name))
    return name;
  return it->second.front();
}

// ---- Changing files ----------------------------------------------------------

bool RenameFile(const std::string& oldName, const std::string& newName) {
  return rename(oldName.c_str(), newName.c_str()) == 0;
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool ForceDirectories(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  std::string p = ExcludeTrailingPathDelimiter(path);
  if (DirectoryExists(p)) return true;
  std::string parent = ExtractFileDir(p);
  if (!parent.empty() && parent != p && !ForceDirectories(parent)) return false;
  if (mkdir(p.c_str(), 0777) == 0) return true;
  return errno == EEXIST && DirectoryExists(p);
}

namespace {

// A file descriptor closed on scope exit.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool Close() {
    if (fd_ < 0) return true;
    int r = close(fd_);
    fd_ = -1;
    return r == 0;
  }

 private:
  int fd_;
};

// Reads fd to its end, handing each chunk to take(data, size); false on a
// read error or when take refuses a chunk.
template <class Take>
bool ReadChunks(int fd, Take take) {
  char buf[65536];
  for (;;) {
    ssize_t r = read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;
    if (!take(buf, static_cast<size_t>(r))) return false;
  }
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The longest name an entry of `folder` may have.
size_t NameLimit(const std::string& folder) {
  const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : static_cast<size_t>(NAME_MAX);
}

// What a temporary name adds to the stem: "." before it and
// "." + 12 hexadecimal digits + ".tmp" after it, and with a marker the
// marker and "-" as well.
constexpr size_t kTempSuffixLength = 1 + 12 + 4;
size_t TempNameExtra(const std::string& marker) {
  return 1 + kTempSuffixLength + (marker.empty() ? 0 : marker.size() + 1);
}

// The part of a target's name that its temporary names carry: the whole
// name when the temporary name fits the folder's limit, else as much of
// its start as fits (never cutting a UTF-8 character in two), so that a
// file whose name fits can always be replaced. The random part keeps such
// names apart.
std::string TempStem(const std::string& name, size_t nameLimit, size_t extra) {
  if (name.size() + extra <= nameLimit || nameLimit <= extra) return name;
  size_t keep = nameLimit - extra;
  while (keep > 1 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep);
}

bool IsLowerHex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool IsPlainMarker(std::string_view marker) {
  if (marker.empty()) return false;
  for (char c : marker)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// The target's part of a temporary name with `marker`: "." + stem + "." +
// marker + "-" + 12 hex digits + ".tmp"; empty when `name` is no such name.
std::string_view MarkedTempStem(std::string_view name, std::string_view marker) {
  const size_t tail = 1 + marker.size() + 1 + kTempSuffixLength - 1;
  if (marker.empty() || name.size() < 2 + tail || name[0] != '.') return {};
  const std::string_view end = name.substr(name.size() - tail);
  if (end[0] != '.' || end.substr(1, marker.size()) != marker || end[1 + marker.size()] != '-') return {};
  const std::string_view random = end.substr(2 + marker.size(), 12);
  if (!IsLowerHex(random) || end.substr(2 + marker.size() + 12) != ".tmp") return {};
  return name.substr(1, name.size() - 1 - tail);
}

// Creates an exclusive temporary file beside `target` (umask applies to its
// permissions), its name carrying `marker` when that is not empty; returns
// its descriptor and name. The file is locked (flock) for as long as its
// open file lives, which tells a live replacement from the leftover of a
// process that died (RemoveStaleReplacementTemps).
int CreateSiblingTemp(const std::string& target, const std::string& marker, std::string& tempName) {
  if (!marker.empty() && !IsPlainMarker(marker)) {
    errno = EINVAL;
    return -1;
  }
  const std::string folder = ExtractFilePath(target);
  const std::string stem = TempStem(ExtractFileName(target), NameLimit(folder), TempNameExtra(marker));
  const std::string mark = marker.empty() ? std::string() : "." + marker;
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t r = 0;
    if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) r = static_cast<uint64_t>(getpid()) * 7919 + attempt;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%c%012llx", marker.empty() ? '.' : '-',
                  static_cast<unsigned long long>(r & 0xFFFFFFFFFFFFull));
    tempName = folder + "." + stem + mark + suffix + ".tmp";
    int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);  // a file system without locks still writes
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The file a replacement must land on: the target of a symbolic link when
// the link is followed, so that the link itself survives; else the name.
std::string ReplacementTarget(const std::string& path, TLinkAtName link) {
  if (link == TLinkAtName::Follow && IsSymbolicLink(path)) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (real) return std::string(real.get());
  }
  return path;
}

// Writes the temporary file through `fill` and renames it over `target`
// when the hooks' BeforeRename (if given) agrees. A link still at `target`
// is replaced itself: its own permissions, and those of what it names, are
// no file's to keep.
template <class Fill>
bool ReplaceThroughTemp(const std::string& target, Fill fill, const TReplaceHooks& hooks = {}) {
  const bool link = IsSymbolicLink(target);
  if (!link && IsReadOnlyFile(target)) {
    // The system's reason when it gives one (a read-only file system), else
    // the missing write permission.
    const int reason = access(target.c_str(), W_OK) != 0 ? errno : EACCES;
    errno = reason;
    return false;
  }
  std::string tempName;
  Fd fd(CreateSiblingTemp(target, hooks.TempMarker, tempName));
  if (fd.get() < 0) return false;
  // The lock lives with the open file, not the descriptor: this copy keeps
  // it past the close below until the temporary file has its final name.
  const Fd holdLock(dup(fd.get()));
  bool ok = fill(fd.get());
  TFileStamp written;
  if (ok) {
    struct stat old {};
    if (!link && stat(target.c_str(), &old) == 0) fchmod(fd.get(), old.st_mode & 07777);
    ok = fsync(fd.get()) == 0;
    // The new file's stamp, taken while the file is still only ours: once
    // it has the target's name, a change by someone else could be taken
    // for it.
    if (struct stat now {}; ok && hooks.Written != nullptr) {
      ok = fstat(fd.get(), &now) == 0;
      written = StampOf(now);
    }
  }
  ok = fd.Close() && ok;
  if (ok && hooks.BeforeRename && !hooks.BeforeRename()) {
    ok = false;
    errno = ECANCELED;
  }
  if (ok) ok = rename(tempName.c_str(), target.c_str()) == 0;
  if (!ok) {
    int err = errno;
    unlink(tempName.c_str());
    errno = err;
    return false;
  }
  if (hooks.Written != nullptr) *hooks.Written = written;
  if (hooks.AfterRename) hooks.AfterRename();
  return true;
}

}  // namespace

bool AtomicReplaceFile(const std::string& path, std::string_view data) {
  return AtomicReplaceFile(path, data, TReplaceHooks{});
}

bool AtomicReplaceFile(const std::string& path, std::string_view data, const std::function<bool()>& beforeRename) {
  TReplaceHooks hooks;
  hooks.BeforeRename = beforeRename;
  return AtomicReplaceFile(path, data, hooks);
}

bool AtomicReplaceFile(const std::string& path, std::string_view data, const TReplaceHooks& hooks) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  return ReplaceThroughTemp(
      ReplacementTarget(path, hooks.Link), [&](int fd) { return WriteAll(fd, data.data(), data.size()); }, hooks);
}

bool IsReplacementTempName(std::string_view name) {
  // "." + at least one character + "." + 12 hex digits + ".tmp", or
  // "." + at least one character + "." + marker + "-" + 12 hex digits +
  // ".tmp", as CreateSiblingTemp makes them (the character part may be the
  // start of the target's name only).
  constexpr size_t kSuffix = kTempSuffixLength;
  if (name.size() < 2 + kSuffix || name[0] != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kSuffix);
  if (suffix.substr(13) != ".tmp" || !IsLowerHex(suffix.substr(1, 12))) return false;
  if (suffix[0] == '.') return true;
  if (suffix[0] != '-') return false;
  const std::string_view before = name.substr(0, name.size() - kSuffix);
  const size_t dot = before.rfind('.');
  return dot != std::string_view::npos && dot >= 2 && IsPlainMarker(before.substr(dot + 1));
}

int RemoveStaleReplacementTemps(const std::string& folder, int64_t beforeNs, const std::string& marker,
                                const std::vector<std::string>& targets) {
  if (!IsPlainMarker(marker) || targets.empty()) return 0;
  std::unique_ptr<DIR, DirCloser> dir = OpenFolder(folder);
  if (!dir) return 0;
  // The stems the temporary files of these targets carry in this folder.
  const size_t limit = NameLimit(folder);
  std::set<std::string, std::less<>> stems;
  for (const std::string& target : targets)
    if (!target.empty()) stems.insert(TempStem(target, limit, TempNameExtra(marker)));
  // A file made since `beforeNs` may be a live one between its creation and
  // its lock, and is dated at most now (plus the clock difference a network
  // file system's server may have). One dated later than that was made
  // under a clock that ran ahead (set back since, or another machine's) and
  // is a leftover like one dated before.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t latestLiveNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec + kLiveTempClockMarginNs;
  const std::string prefix = folder.empty() ? std::string() : IncludeTrailingPathDelimiter(folder);
  int removed = 0;
  while (dirent* e = readdir(dir.get())) {
    const std::string_view stem = MarkedTempStem(e->d_name, marker);
    if (stem.empty() || stems.find(stem) == stems.end()) continue;
    const std::string path = prefix + e->d_name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const int64_t modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (modified >= beforeNs && modified <= latestLiveNs) continue;
    // A file whose writer still lives is locked: another run is writing it.
    const Fd probe(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (probe.get() >= 0 && flock(probe.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
    if (unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

TReadResult ReadRegularFile(const std::string& path, size_t maxSize, std::string& data) {
  data.clear();
  // Without O_NONBLOCK opening a FIFO waits for a writer.
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return errno == ENOENT || errno == ENOTDIR ? TReadResult::rrMissing : TReadResult::rrFailed;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return TReadResult::rrFailed;
  if (!S_ISREG(st.st_mode)) return TReadResult::rrNotRegular;
  if (static_cast<uint64_t>(st.st_size) > maxSize) return TReadResult::rrTooLarge;
  // A regular file never blocks; the flag only mattered for the open.
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  data.reserve(static_cast<size_t>(st.st_size));
  bool tooLarge = false;
  const bool ok = ReadChunks(fd.get(), [&](const char* p, size_t n) {
    if (data.size() + n > maxSize) {
      tooLarge = true;  // the file grew while it was read
      return false;
    }
    data.append(p, n);
    return true;
  });
  if (tooLarge) return TReadResult::rrTooLarge;
  return ok ? TReadResult::rrOk : TReadResult::rrFailed;
}

bool CopyFileOverwrite(const std::string& source, const std::string& dest, TLinkAtName link,
                       const std::string& tempMarker) {
  Fd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return false;
  struct stat st {};
  if (fstat(in.get(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const std::string target = ReplacementTarget(dest, link);
  // A link at `dest` that is replaced is no copy of the source, even when it
  // names it.
  if (!IsSymbolicLink(target) && SameFile(source, target)) return true;
  TReplaceHooks hooks;
  hooks.TempMarker = tempMarker;
  return ReplaceThroughTemp(
      target, [&](int fd) { return ReadChunks(in.get(), [fd](const char* p, size_t n) { return WriteAll(fd, p, n); }); },
      hooks);
}

bool FileHoldsExactly(const std::string& path, std::string_view data) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return false;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != data.size())
    return false;
  size_t at = 0;
  const bool read = ReadChunks(fd.get(), [&](const char* p, size_t n) {
    // A file that grew since fstat differs.
    if (n > data.size() - at || std::memcmp(p, data.data() + at, n) != 0) return false;
    at += n;
    return true;
  });
  return read && at == data.size();
}

bool ReadFileToString(const std::string& path, std::string& data) {
  data.clear();
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  return ReadChunks(fd.get(), [&data](const char* p, size_t n) {
    data.append(p, n);
    return true;
  });
}

// ---- Places ------------------------------------------------------------------

std::string GetTempDirectory() {
  const char* t = std::getenv("TMPDIR");
  return IncludeTrailingPathDelimiter(t && *t ? std::string(t) : std::string("/tmp"));
}

std::string GetExecutablePath() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    if (buf.size() >= (1u << 20)) return std::string();
    buf.resize(buf.size() * 2);
  }
}

std::string SysErrorMessage(int error) {
  char buf[256];
  // GNU strerror_r returns the message pointer (which may not be buf).
  const char* msg = strerror_r(error, buf, sizeof buf);
  return msg ? std::string(msg) : std::string();
}
