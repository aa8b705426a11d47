#include "platform/classes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/encoding.h"

int64_t TStream::GetSize() {
  int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count < 0 || Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  constexpr int64_t kChunk = 1 << 16;
  std::vector<uint8_t> buf(static_cast<size_t>(std::min(count, kChunk)));
  int64_t done = 0;
  while (done < count) {
    int64_t n = std::min(count - done, kChunk);
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    done += n;
  }
  return done;
}

// ---- TMemoryStream -----------------------------------------------------------

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || pos_ >= GetSize()) return 0;
  int64_t n = std::min(count, GetSize() - pos_);
  std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end = pos_ + count;
  if (end > GetSize()) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
  pos_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : GetSize();
  int64_t np = base + offset;
  if (np < 0) np = 0;
  pos_ = np;
  return pos_;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) newSize = 0;
  data_.resize(static_cast<size_t>(newSize));
  if (pos_ > newSize) pos_ = newSize;
}

void TMemoryStream::Clear() {
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& s) {
  s.SetPosition(0);
  int64_t size = s.GetSize();
  SetSize(size);
  if (size > 0) s.ReadBuffer(data_.data(), size);
  pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

void TMemoryStream::SaveToStream(TStream& s) {
  if (!data_.empty()) s.WriteBuffer(data_.data(), GetSize());
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream f(fileName, fmCreate);
  SaveToStream(f);
}

// ---- THandleStream / TFileStream ----------------------------------------------

THandleStream::~THandleStream() {
  if (owns_ && fd_ >= 0) ::close(fd_);
}

namespace {

// Repeats a read or write call (at most 1 GiB each) until `count` bytes are
// done, the call fails or meets the end; returns the bytes done.
template <class Byte, class Call>
int64_t TransferAll(Byte* p, int64_t count, Call call) {
  int64_t done = 0;
  while (done < count) {
    ssize_t n = call(p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

}  // namespace

int64_t THandleStream::Read(void* buffer, int64_t count) {
  return TransferAll(static_cast<uint8_t*>(buffer), count,
                     [this](uint8_t* p, size_t n) { return ::read(fd_, p, n); });
}

int64_t THandleStream::Write(const void* buffer, int64_t count) {
  return TransferAll(static_cast<const uint8_t*>(buffer), count,
                     [this](const uint8_t* p, size_t n) { return ::write(fd_, p, n); });
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

void THandleStream::SetSize(int64_t newSize) {
  int64_t pos = GetPosition();
  if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) throw EStreamError("Stream size cannot be changed");
  if (pos > newSize) Seek(newSize, TSeekOrigin::soBeginning);
}

namespace {
int OpenForMode(const std::string& fileName, uint16_t mode) {
  if (mode == fmCreate || (mode & 0xFF00) == fmCreate)
    return ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  int access = mode & 0x3;
  int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  return ::open(fileName.c_str(), flags | O_CLOEXEC);
}
}  // namespace

TFileStream::TFileStream(const std::string& fileName, uint16_t mode)
    : THandleStream(OpenForMode(fileName, mode), true), fileName_(fileName) {
  if (fd_ < 0) {
    std::string reason = std::strerror(errno);
    if ((mode & 0xFF00) == fmCreate)
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
  }
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError("Cannot open file \"" + fileName + "\". Is a directory");
  }
}

// ---- TStringList --------------------------------------------------------------

int TStringList::Compare(const std::string& a, const std::string& b) const {
  return CaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

int TStringList::Add(const std::string& s) {
  if (!Sorted) {
    items_.push_back(s);
    return Count() - 1;
  }
  auto it = std::upper_bound(items_.begin(), items_.end(), s,
                             [this](const std::string& x, const std::string& y) { return Compare(x, y) < 0; });
  return static_cast<int>(items_.insert(it, s) - items_.begin());
}

void TStringList::Insert(int index, const std::string& s) {
  if (index < 0 || index > Count()) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
  items_.insert(items_.begin() + index, s);
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
  items_.erase(items_.begin() + index);
}

int TStringList::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (Compare(items_[i], s) == 0) return i;
  return -1;
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const std::string& x, const std::string& y) { return Compare(x, y) < 0; });
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& s : items_) {
    out += s;
    out += LineBreak;
  }
  return out;
}

void TStringList::SetText(const std::string& text) {
  items_.clear();
  size_t i = 0, n = text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    items_.push_back(text.substr(start, i - start));
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
  }
  if (Sorted) Sort();
}

std::string TStringList::Names(int i) const {
  const std::string& s = (*this)[i];
  size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int i) const {
  const std::string& s = (*this)[i];
  size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

int TStringList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    size_t eq = items_[i].find('=');
    if (eq != std::string::npos && Compare(items_[i].substr(0, eq), name) == 0) return i;
  }
  return -1;
}

std::string TStringList::Values(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::LoadFromStream(TStream& s) {
  int64_t size = s.GetSize() - s.GetPosition();
  std::string text(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
  if (size > 0) text.resize(static_cast<size_t>(s.Read(text.data(), size)));
  SetText(text);
}

void TStringList::SaveToStream(TStream& s) const {
  std::string text = Text();
  s.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStringList::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

void TStringList::SaveToFile(const std::string& fileName) const {
  TFileStream f(fileName, fmCreate);
  SaveToStream(f);
}
