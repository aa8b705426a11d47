// Stream classes of the imaging library: a sink that only counts, a file
// stream opened by Unicode name, a read-ahead buffer over another stream, a
// read-only stream over a caller's memory, a read-only view of another
// stream that ends early, and the length-prefixed string form used by
// stored layers and objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classes.h"

// Stores nothing: Read and Write only advance the position (the buffer is
// neither read nor written); Size is the largest position reached. Measures
// how many bytes a writer produces.
class TNulStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // From the beginning: Position := offset; from the current position:
  // Position += offset (both raise Size to Position); from the end:
  // Position := Size - offset, Size unchanged.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  int64_t Position() const { return position_; }

 private:
  int64_t position_ = 0;
  int64_t size_ = 0;
};

// Mode of TIMWideFileStream that creates the file (replacing an existing one).
constexpr uint16_t kWideFileCreateMode = 0xFFFF;

// Opens `fileName` (UTF-8) like the system's file calls: read and write
// access, create-always (WideFileCreate) or by a class-library open mode
// (WideFileOpen: access = mode and 3, sharing = (mode and $F0) shr 4, which
// Linux does not enforce). They return a file descriptor, -1 on failure
// (also for an access above 2 or a sharing above 4).
int WideFileCreate(const std::string& fileName);
int WideFileOpen(const std::string& fileName, uint16_t mode);

// A file stream over a Unicode file name. Mode 0xFFFF creates the file, any
// other mode opens an existing one. Failures raise EFCreateError
// `Cannot create file "<full path>". <reason>` or EFOpenError
// `Cannot open file "<full path>". <reason>`.
class TIMWideFileStream : public THandleStream {
 public:
  TIMWideFileStream(const std::u16string& fileName, uint16_t mode);
  TIMWideFileStream(const std::string& fileNameUtf8, uint16_t mode);
};

// Writes the length as a 4-byte little-endian int32, then the bytes.
void WriteStringToStream(TStream& stream, const std::string& s);
// Reads that form. A length that is negative or larger than the bytes left in
// the stream raises EReadError and leaves `s` empty.
void ReadStringFromStream(TStream& stream, std::string& s);

// A read-only stream over `source` (not owned) with a read-ahead buffer,
// filled at once from the source's position. With `relative` its positions
// count from that starting position, else they are the source's own. The
// source must not be moved by others meanwhile; writing raises
// Exception "TIMBufferedReadStream cannot write!".
class TIMBufferedReadStream : public TStream {
 public:
  TIMBufferedReadStream(TStream& source, int32_t bufferSize, bool relative);

  // Reads at or past the end give 0 bytes. A read larger than the buffer
  // enlarges the buffer for good.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // From the end the offset counts back from the source's end. Changing the
  // position refills the buffer; seeking to the same position does not.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

  int64_t BufferSize() const { return bufferSize_; }

 private:
  void SetBufferSize(int64_t size);
  void Refill();

  TStream& source_;
  int64_t bufferSize_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  int64_t position_ = 0;
  int64_t bufferOffset_ = 0;
  int64_t sourceSize_ = 0;
  int64_t base_ = 0;
};

// Another stream read as if it ended at `end` (or at its own end, when
// that comes first): positions are the source's own; reads stop at the end,
// which GetSize reports and seeks from the end count back from. Writing
// writes nothing and returns 0.
class TIMStreamWindow : public TStream {
 public:
  TIMStreamWindow(TStream& source, int64_t end) : source_(source), end_(end) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;
  void SetSize(int64_t) override {}

 private:
  TStream& source_;
  int64_t end_;
};

// A fixed-size read-only stream over a memory block the caller owns.
// Writing writes nothing and returns 0; SetSize does nothing.
class TIMMemStream : public TStream {
 public:
  TIMMemStream(const void* data, int64_t size) : data_(static_cast<const uint8_t*>(data)), size_(size < 0 ? 0 : size) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  void SetSize(int64_t) override {}
  const uint8_t* Memory() const { return data_; }

 private:
  const uint8_t* data_;
  int64_t size_;
  int64_t position_ = 0;
};
