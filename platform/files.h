// File and path helpers with "/" as the path delimiter: path text, existence
// and size tests, the on-disk spelling of names, copying, folder creation,
// the temporary folder, the program's own path, and replacing a file whole
// (temporary file in the same folder, flushed, renamed over the old one) so
// that no reader ever sees a half-written file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

constexpr char PathDelim = '/';

// ---- Path text ---------------------------------------------------------------
std::string IncludeTrailingPathDelimiter(const std::string& path);
// Drops one final "/" except from the root "/".
std::string ExcludeTrailingPathDelimiter(const std::string& path);
// The folder part up to and including the last "/" ("" when there is none).
std::string ExtractFilePath(const std::string& path);
// The folder part without its final "/" ("/" for a file in the root).
std::string ExtractFileDir(const std::string& path);
// The part after the last "/".
std::string ExtractFileName(const std::string& path);
// The file name's text from its last "." on ("" when the name has no ".").
std::string ExtractFileExt(const std::string& path);
// Replaces the extension (or appends `ext` when there is none).
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// Absolute form of `path` (relative to the working folder), with "." and ".."
// resolved lexically and repeated "/" merged; symbolic links are not
// followed. A final "/" stays. An empty path stays empty.
std::string ExpandFileName(const std::string& path);

// ---- Tests -------------------------------------------------------------------
bool PathExists(const std::string& path);       // anything, links followed
bool FileExists(const std::string& path);       // a regular file
bool DirectoryExists(const std::string& path);  // a folder
// 64-bit size of whatever the path names (a folder too); -1 when missing.
int64_t FileSize64(const std::string& path);
// True when the file exists and may not be written: no write permission for
// the caller, or no write permission bit at all (the counterpart of a
// read-only attribute, honoured even for the superuser).
bool IsReadOnlyFile(const std::string& path);
// True when both paths name the same file (device and inode).
bool SameFile(const std::string& a, const std::string& b);
// True when the path itself is a symbolic link (dangling or not).
bool IsSymbolicLink(const std::string& path);

// What tells one state of a file from another: a file replaced, rewritten or
// touched since the stamp was taken has another stamp.
struct TFileStamp {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = -1;
  int64_t ModifiedNs = 0;  // modification time, nanoseconds since 1970
  bool operator==(const TFileStamp&) const = default;
};
// The stamp of the file the path names (links followed); false when missing.
bool GetFileStamp(const std::string& path, TFileStamp& stamp);
// The stamp of the regular file open at descriptor `fd`; false for
// anything else (a pipe, a terminal, a closed descriptor).
bool GetOpenFileStamp(int fd, TFileStamp& stamp);
// True when both names expand to the same absolute path text.
bool SameFileName(const std::string& a, const std::string& b);

// ---- Letter case on disk -----------------------------------------------------
// The entry of `folder` ("" means the working folder) that `name` stands for,
// spelled as stored: the exact entry when there is one, else of the entries
// that equal `name` without regard to letter case the smallest in byte
// order; "" when none does.
std::string FindDiskCaseName(const std::string& folder, const std::string& name);
// Makes the last component of `path` carry the spelling of `path` on a file
// system that ignores letter case (where a file written as "Foo.html" may keep
// the stored name "foo.html"). A different file that differs only in letter
// case (case-sensitive file systems) is left alone. True when the entry now
// has the wanted spelling.
bool RenameToOwnSpelling(const std::string& path);

// The spellings of the entries of folders, each folder read once (when first
// asked) and then kept up to date with the files given their spelling here,
// so that a writer of many files in one folder reads it once, not once per
// file. Entries made by others after the reading are not seen.
class TFolderSpellings {
 public:
  TFolderSpellings();
  ~TFolderSpellings();
  TFolderSpellings(const TFolderSpellings&) = delete;
  TFolderSpellings& operator=(const TFolderSpellings&) = delete;

  // RenameToOwnSpelling for a file just written at `path`: another
  // spelling of its name that is the same directory entry (a file system
  // that ignores letter case) is renamed to `path`'s; a different file (or
  // a symbolic link) under such a spelling is left alone. True when the
  // entry now has the wanted spelling.
  bool RenameToOwnSpelling(const std::string& path);
  // The last component of `path` as stored (an existing entry): the exact
  // name when it is there, else of the names that equal it without regard
  // to letter case the smallest in byte order, else the name as given.
  std::string DiskCaseName(const std::string& path);

 private:
  struct TFolder;
  TFolder& Folder(const std::string& folder);
  std::unordered_map<std::string, std::unique_ptr<TFolder>> folders_;
};

// How often this process has read the entries of a folder (for tests that
// a build reads each folder once).
uint64_t FolderReadCount();

// ---- Changing files ----------------------------------------------------------
// These return false on failure and leave errno set.
bool RenameFile(const std::string& oldName, const std::string& newName);
bool DeleteFile(const std::string& path);
// What a replacement does with a symbolic link that stands at the name it
// replaces: follow it (the file the link names is replaced, the link stays)
// or replace the link itself (the new file takes the link's place in its
// folder, and whatever the link named is left as it was).
enum class TLinkAtName : uint8_t { Follow, Replace };
// Copies `source` over `dest` (replaced whole, through a temporary file
// whose name carries `tempMarker`, as TReplaceHooks::TempMarker says).
// A read-only `dest` is not replaced (EACCES).
bool CopyFileOverwrite(const std::string& source, const std::string& dest, TLinkAtName link = TLinkAtName::Follow,
                       const std::string& tempMarker = {});
// Creates the folder and every missing parent; true when it exists after.
bool ForceDirectories(const std::string& path);
// Replaces `path` with `data`: writes a temporary file in the same folder,
// flushes it to disk, gives it the old file's permissions and renames it over
// the old file. A symbolic link is followed, so the link stays (unless the
// hooks below say otherwise). A read-only file is not replaced (EACCES),
// although the rename alone would allow it.
bool AtomicReplaceFile(const std::string& path, std::string_view data);
// The same; `beforeRename` is asked once the new text is safely on disk,
// right before it replaces the old file: when it returns false nothing is
// replaced, the temporary file is removed and the result is false (ECANCELED).
bool AtomicReplaceFile(const std::string& path, std::string_view data, const std::function<bool()>& beforeRename);
// What a replacement may do besides writing the bytes.
struct TReplaceHooks {
  // As `beforeRename` above.
  std::function<bool()> BeforeRename;
  // Called right after the new file has taken the target's name.
  std::function<void()> AfterRename;
  // When set, receives the new file's stamp after a replacement. It is taken
  // from the temporary file before the rename, so a change that someone
  // makes right after the rename is never taken for this one.
  TFileStamp* Written = nullptr;
  // A symbolic link at the name: followed, or replaced itself (then the
  // temporary file lies beside the link, the new file gets the permissions
  // of a new file, and the permissions of what the link names do not count).
  TLinkAtName Link = TLinkAtName::Follow;
  // When not empty (letters and digits), the temporary file's name carries
  // it: "." + the target's name + "." + marker + "-" + 12 hexadecimal
  // digits + ".tmp". A program that removes leftovers of its own
  // (RemoveStaleReplacementTemps) can tell them from any other program's by
  // it; without one the name is that of every replacement.
  std::string TempMarker;
};
bool AtomicReplaceFile(const std::string& path, std::string_view data, const TReplaceHooks& hooks);
// True for the names of the temporary files that the replacements above
// create: "." + the target's name + "." + 12 hexadecimal digits + ".tmp",
// or with a marker "." + the target's name + "." + marker + "-" + 12
// hexadecimal digits + ".tmp", where a name too long for that is cut to the
// start that fits the folder's name limit (at least one character), so that
// any file whose name fits can be replaced.
bool IsReplacementTempName(std::string_view name);
// Removes from `folder` the leftovers of replacements made with `marker`
// (not empty) of one of the files named `targets` in that folder: regular
// files with such a temporary name, last modified before `beforeNs`
// (nanoseconds since 1970), or more than kLiveTempClockMarginNs after the
// moment of the call, left by a run that was stopped between writing and
// renaming. One that a live process is still writing (it holds the file's
// lock until the rename) stays, and so does every file of another name: a
// temporary file without the marker, or of another target, may be another
// program's. Returns how many were removed.
int RemoveStaleReplacementTemps(const std::string& folder, int64_t beforeNs, const std::string& marker,
                                const std::vector<std::string>& targets);
// How far ahead of this machine's clock a file system may date a file just
// written (the clock of a network file system's server): 10 minutes.
inline constexpr int64_t kLiveTempClockMarginNs = int64_t{600} * 1000000000;

// Outcome of ReadRegularFile.
enum class TReadResult : uint8_t { rrOk, rrMissing, rrNotRegular, rrTooLarge, rrFailed };
// Reads a regular file whole, at most `maxSize` bytes. A FIFO, device or
// folder is never read (and opening one never blocks): rrNotRegular. rrFailed
// leaves errno set.
TReadResult ReadRegularFile(const std::string& path, size_t maxSize, std::string& data);
// Reads a whole file; false (errno set) when it cannot be read.
bool ReadFileToString(const std::string& path, std::string& data);
// True when `path` is a regular file (links followed) holding exactly the
// bytes of `data`; false when it differs, is missing or cannot be read.
bool FileHoldsExactly(const std::string& path, std::string_view data);

// ---- Places ------------------------------------------------------------------
// $TMPDIR when set and not empty, else "/tmp"; with a final "/".
std::string GetTempDirectory();
// Full path of the running program (/proc/self/exe); "" when unknown.
std::string GetExecutablePath();
// The message of a system error number.
std::string SysErrorMessage(int error);
