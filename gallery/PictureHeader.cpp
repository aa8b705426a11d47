#include "gallery/PictureHeader.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "gallery/PictureFile.h"
#include "imaging/io/wrappers/ioformats.h"
#include "platform/classes.h"

namespace {

// Reads an open file in pages of 4 KiB, keeping the last few, with the
// position kept here: the size entries read a header in small pieces and
// seek back and forth, which on the descriptor itself would cost a system
// call each.
class TPagedFileStream : public TStream {
 public:
  explicit TPagedFileStream(const TPictureFile& file) : fd_(file.Handle()), size_(file.Size()) {}

  int64_t Read(void* buffer, int64_t count) override {
    auto* to = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count && position_ < size_) {
      const TPage* page = PageAt(position_ / kPageBytes);
      if (page == nullptr) break;
      const int64_t offset = position_ % kPageBytes;
      const int64_t n = std::min(count - done, page->Bytes - offset);
      if (n <= 0) break;
      std::memcpy(to + done, page->Data.data() + offset, static_cast<size_t>(n));
      done += n;
      position_ += n;
    }
    return done;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : size_;
    if (offset > 0 ? base > INT64_MAX - offset : base < INT64_MIN - offset) return -1;
    if (base + offset < 0) return -1;
    position_ = base + offset;
    return position_;
  }
  int64_t GetSize() override { return size_; }

 private:
  static constexpr int64_t kPageBytes = 4096;
  struct TPage {
    int64_t Index = -1;
    int64_t Bytes = 0;
    std::array<uint8_t, kPageBytes> Data{};
  };

  // The page of that index, read when not kept; nullptr when it cannot be.
  const TPage* PageAt(int64_t index) {
    for (const TPage& p : pages_)
      if (p.Index == index) return &p;
    TPage& page = pages_[next_];
    next_ = (next_ + 1) % pages_.size();
    page.Index = -1;
    int64_t got = 0;
    const int64_t want = std::min(kPageBytes, size_ - index * kPageBytes);
    while (got < want) {
      const ssize_t n = ::pread(fd_, page.Data.data() + got, static_cast<size_t>(want - got),
                                static_cast<off_t>(index * kPageBytes + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
    if (got <= 0) return nullptr;
    page.Index = index;
    page.Bytes = got;
    return &page;
  }

  int fd_;
  int64_t size_;
  int64_t position_ = 0;
  std::array<TPage, 4> pages_;
  size_t next_ = 0;
};

}  // namespace

bool ReadPictureHeader(const std::string& fileName, TPictureHeader& header) {
  const TPictureFile file(fileName);
  if (!file.IsOpen()) return false;
  TPagedFileStream stream(file);
  TIOPictureSize size;
  if (!ReadPictureSize(stream, size)) return false;
  header = {size.Width, size.Height, size.BitsPerPixel};
  return true;
}
