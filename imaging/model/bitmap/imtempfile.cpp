#include "imaging/model/bitmap/imtempfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/sysinfo.h"
#include "platform/sysutils.h"

std::string ImageTempDirectory;

std::string SystemTempDirectory() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = (env && *env) ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string MakeTempFileName(const std::string& prefix, const std::string& dir) {
  thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<uint32_t> dist(0, 0x7FFFFFFEu);
  while (true) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", dist(rng));
    std::string name = dir + prefix + "-" + hex + ".tmp";
    // Any failure to look the name up ends the search; the exclusive create
    // that follows is the real test (and reports a folder that cannot be used).
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return name;
  }
}

// ---- TIMTemporaryFileStream -------------------------------------------------------------

namespace {
// Creates the file exclusively for this process and removes its name at once:
// nobody else can open it, and it needs no cleanup.
int OpenExclusive(const std::string& fileName) {
  int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::unlink(fileName.c_str());
  return fd;
}

int OpenOrRaise(const std::string& fileName) {
  int fd = OpenExclusive(fileName);
  if (fd < 0) throw EInOutError("Unable to create " + fileName);
  return fd;
}
}  // namespace

TIMTemporaryFileStream::TIMTemporaryFileStream(const std::string& fileName) : THandleStream(OpenOrRaise(fileName), true) {}

void TIMTemporaryFileStream::ReadAt(int64_t offset, void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd_, p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)),
                        static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError("Stream read error");
    if (n == 0) {
      // Past the end of the file: the bytes were never written.
      std::memset(p + done, 0, static_cast<size_t>(count - done));
      return;
    }
    done += n;
  }
}

void TIMTemporaryFileStream::WriteAt(int64_t offset, const void* buffer, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(fd_, p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)),
                         static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EWriteError("Stream write error");
    done += n;
  }
}

// ---- TIMFileBuffer ------------------------------------------------------------------------

TIMFileBuffer::~TIMFileBuffer() { Close(); }

bool TIMFileBuffer::CreateFile(const std::string& prefix, int64_t size) {
  try {
    Close();
    if (size < 0) return false;
    std::string dir = !ImageTempDirectory.empty() ? ImageTempDirectory : SystemTempDirectory();
    // Between the name check and the exclusive create someone else may take
    // the name; then a fresh name is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = MakeTempFileName(prefix, dir);
      try {
        stream_ = std::make_unique<TIMTemporaryFileStream>(name);
      } catch (const EInOutError&) {
        if (errno == EEXIST) continue;
        return false;
      }
      FileName = name;
      stream_->SetSize(size);
      return true;
    }
    return false;
  } catch (const std::exception&) {
    stream_.reset();
    return false;
  }
}

void TIMFileBuffer::Close() {
  if (!stream_) return;
  // The file is going away with its handle (its name was removed when it was
  // made), so what the mapped blocks hold need not be written back.
  mappedBlocks_.clear();
  stream_.reset();
  spare_.reset();
  spareLength_ = 0;
}

uint8_t* TIMFileBuffer::MapBlock(uint8_t access, int64_t offset, int64_t length) {
  if (length < 0) length = 0;
  std::unique_ptr<uint8_t[]> buffer;
  if (spare_ && spareLength_ == length) {
    buffer = std::move(spare_);
    spareLength_ = 0;
  } else {
    buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(std::max<int64_t>(length, 1)));
  }
  if (stream_ && (access & 1)) stream_->ReadAt(offset, buffer.get(), length);
  uint8_t* p = buffer.get();
  mappedBlocks_.push_back(MappedBlock{offset, length, std::move(buffer), access});
  return p;
}

int TIMFileBuffer::FindBlock(const uint8_t* buffer) const {
  for (size_t i = mappedBlocks_.size(); i-- > 0;)
    if (mappedBlocks_[i].Buffer.get() == buffer) return static_cast<int>(i);
  return -1;
}

void TIMFileBuffer::UnmapBlock(uint8_t* buffer) {
  int i = FindBlock(buffer);
  if (i < 0) return;
  MappedBlock block = std::move(mappedBlocks_[static_cast<size_t>(i)]);
  mappedBlocks_.erase(mappedBlocks_.begin() + i);
  if (stream_ && (block.Access & 2)) stream_->WriteAt(block.Offset, block.Buffer.get(), block.Length);
  spare_ = std::move(block.Buffer);
  spareLength_ = block.Length;
}

void TIMFileBuffer::UnmapAll() {
  if (!stream_) {
    mappedBlocks_.clear();
    return;
  }
  while (!mappedBlocks_.empty()) UnmapBlock(mappedBlocks_.back().Buffer.get());
}

void TIMFileBuffer::CopyTo(TIMFileBuffer& dest, int64_t offset, int64_t size) {
  if (!IsOpen() || !dest.IsOpen()) return;
  UnmapAll();
  dest.UnmapAll();
  if (size <= 0) return;
  constexpr int64_t kChunk = 1 << 20;
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(std::min(size, kChunk)));
  for (int64_t done = 0; done < size;) {
    int64_t n = std::min(size - done, kChunk);
    stream_->ReadAt(offset + done, buffer.get(), n);
    dest.stream_->WriteAt(offset + done, buffer.get(), n);
    done += n;
  }
}

// ---- Memory -----------------------------------------------------------------------------------

int64_t TotalPhysicalMemory() { return PhysicalMemorySize(); }

namespace {
// The tag byte sits right before the address handed out; the header is 16
// bytes so that the pixels keep the alignment of the underlying allocator.
constexpr size_t kHybridHeader = 16;
constexpr size_t kHybridLarge = 1 << 20;
}  // namespace

void* HybridAlloc(size_t size) {
  if (size > SIZE_MAX - kHybridHeader) return nullptr;
  uint8_t* block = nullptr;
  uint8_t tag = 0;
  if (size < kHybridLarge) {
    block = static_cast<uint8_t*>(std::malloc(size + kHybridHeader));
    if (!block) {
      block = static_cast<uint8_t*>(std::calloc(size + kHybridHeader, 1));
      tag = 1;
    }
  } else {
    block = static_cast<uint8_t*>(std::calloc(size + kHybridHeader, 1));
    tag = 1;
  }
  if (!block) return nullptr;
  block[kHybridHeader - 1] = tag;
  return block + kHybridHeader;
}

bool HybridIsZeroFilled(const void* p) { return p && static_cast<const uint8_t*>(p)[-1] != 0; }

void HybridFree(void*& p) {
  if (!p) return;
  std::free(static_cast<uint8_t*>(p) - kHybridHeader);
  p = nullptr;
}

void* ZeroedGlobalAlloc(size_t size) { return std::calloc(size == 0 ? 1 : size, 1); }

void GlobalFreeAndNil(void*& p) {
  std::free(p);
  p = nullptr;
}
