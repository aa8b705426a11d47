#include "imaging/io/common/imstreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/encoding.h"
#include "platform/sysutils.h"

// ---- TNulStream -------------------------------------------------------------------------

int64_t TNulStream::Read(void*, int64_t count) {
  position_ += count;
  if (position_ >= size_) size_ = position_;
  return count;
}

int64_t TNulStream::Write(const void*, int64_t count) {
  position_ += count;
  if (position_ >= size_) size_ = position_;
  return count;
}

int64_t TNulStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning:
      position_ = offset;
      if (position_ >= size_) size_ = position_;
      break;
    case TSeekOrigin::soCurrent:
      position_ += offset;
      if (position_ >= size_) size_ = position_;
      break;
    case TSeekOrigin::soEnd: position_ = size_ - offset; break;
  }
  return position_;
}

// ---- TIMWideFileStream --------------------------------------------------------------------

int WideFileCreate(const std::string& fileName) {
  return ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int WideFileOpen(const std::string& fileName, uint16_t mode) {
  if ((mode & 3) > 2 || (mode & 0xF0) > 0x40) return -1;
  int access = mode & 3;
  int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  return ::open(fileName.c_str(), flags | O_CLOEXEC);
}

namespace {
std::string Utf16ToUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate names no character
    }
    AppendUtf8(out, c);
  }
  return out;
}

int OpenWide(const std::string& name, uint16_t mode) {
  int fd = mode == kWideFileCreateMode ? WideFileCreate(name) : WideFileOpen(name, mode);
  if (fd >= 0) return fd;
  std::string reason = errno != 0 ? std::strerror(errno) : "Invalid access mode";
  std::string full = name;
  try {
    full = std::filesystem::absolute(name).lexically_normal().string();
  } catch (const std::exception&) {
  }
  if (mode == kWideFileCreateMode) throw EFCreateError("Cannot create file \"" + full + "\". " + reason);
  throw EFOpenError("Cannot open file \"" + full + "\". " + reason);
}
}  // namespace

TIMWideFileStream::TIMWideFileStream(const std::u16string& fileName, uint16_t mode)
    : TIMWideFileStream(Utf16ToUtf8(fileName), mode) {}

TIMWideFileStream::TIMWideFileStream(const std::string& fileNameUtf8, uint16_t mode)
    : THandleStream((errno = 0, OpenWide(fileNameUtf8, mode)), true) {}

// ---- Strings on streams -----------------------------------------------------------------

void WriteStringToStream(TStream& stream, const std::string& s) {
  if (s.size() > 0x7FFFFFFF) throw EWriteError("Stream write error");
  auto n = static_cast<uint32_t>(s.size());
  uint8_t len[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                    static_cast<uint8_t>(n >> 24)};
  stream.WriteBuffer(len, 4);
  if (n > 0) stream.WriteBuffer(s.data(), n);
}

void ReadStringFromStream(TStream& stream, std::string& s) {
  s.clear();
  uint8_t len[4];
  stream.ReadBuffer(len, 4);
  auto n = static_cast<int32_t>(static_cast<uint32_t>(len[0]) | (static_cast<uint32_t>(len[1]) << 8) |
                                (static_cast<uint32_t>(len[2]) << 16) | (static_cast<uint32_t>(len[3]) << 24));
  // The stored length is checked against the bytes that are there before
  // anything is allocated for it.
  int64_t left = stream.GetSize() - stream.GetPosition();
  if (n < 0 || n > left) throw EReadError("Stream read error");
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0) stream.ReadBuffer(out.data(), n);
  s.swap(out);
}

// ---- TIMBufferedReadStream -----------------------------------------------------------------

TIMBufferedReadStream::TIMBufferedReadStream(TStream& source, int32_t bufferSize, bool relative) : source_(source) {
  int64_t pos = source.GetPosition();
  base_ = relative ? pos : 0;
  sourceSize_ = source.GetSize();
  position_ = pos;
  SetBufferSize(std::max<int64_t>(bufferSize, 1));
}

void TIMBufferedReadStream::SetBufferSize(int64_t size) {
  buffer_.reset();
  buffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
  if (!buffer_) throw EOutOfMemory("Out of memory");
  bufferSize_ = size;
  Refill();
}

void TIMBufferedReadStream::Refill() {
  source_.Seek(position_, TSeekOrigin::soBeginning);
  source_.Read(buffer_.get(), bufferSize_);
  bufferOffset_ = 0;
}

int64_t TIMBufferedReadStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0 || position_ >= sourceSize_) return 0;
  int64_t n = std::min(count, sourceSize_ - position_);
  if (bufferSize_ < n) SetBufferSize(n);
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t remaining = n;
  while (remaining > 0) {
    int64_t chunk = std::min(remaining, bufferSize_ - bufferOffset_);
    if (chunk > 0) {
      std::memcpy(out, buffer_.get() + bufferOffset_, static_cast<size_t>(chunk));
      out += chunk;
      bufferOffset_ += chunk;
      position_ += chunk;
      remaining -= chunk;
    }
    if (remaining > 0) Refill();
  }
  return n;
}

int64_t TIMBufferedReadStream::Write(const void*, int64_t) { throw Exception("TIMBufferedReadStream cannot write!"); }

int64_t TIMBufferedReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t np = position_;
  switch (origin) {
    case TSeekOrigin::soBeginning: np = base_ + offset; break;
    case TSeekOrigin::soCurrent: np = position_ + offset; break;
    case TSeekOrigin::soEnd: np = sourceSize_ - offset; break;
  }
  if (np != position_) {
    position_ = np;
    Refill();
  }
  return position_ - base_;
}

// ---- TIMMemStream --------------------------------------------------------------------------

int64_t TIMStreamWindow::GetSize() { return std::min(end_, source_.GetSize()); }

int64_t TIMStreamWindow::Read(void* buffer, int64_t count) {
  const int64_t left = GetSize() - source_.GetPosition();
  if (left <= 0 || count <= 0) return 0;
  return source_.Read(buffer, std::min(count, left));
}

int64_t TIMStreamWindow::Seek(int64_t offset, TSeekOrigin origin) {
  if (origin == TSeekOrigin::soEnd) return source_.Seek(GetSize() + offset, TSeekOrigin::soBeginning);
  return source_.Seek(offset, origin);
}

int64_t TIMMemStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TIMMemStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = offset; break;
    case TSeekOrigin::soCurrent: position_ += offset; break;
    case TSeekOrigin::soEnd: position_ = size_ + offset; break;
  }
  return position_;
}
