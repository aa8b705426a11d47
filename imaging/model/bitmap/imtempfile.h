// Temporary-file storage for large images and the allocators of pixel
// memory. A TIMFileBuffer keeps a bitmap's pixels in an anonymous temporary
// file and hands out heap copies of byte ranges of it (mapped blocks) that go
// back to the file when they are released.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes.h"

// Folder in which temporary image files are made; used verbatim as the start
// of the file name, so it ends with "/". Empty: $TMPDIR, else /tmp.
extern std::string ImageTempDirectory;

// The folder MakeTempFileName uses when `ImageTempDirectory` is empty, with a
// trailing "/".
std::string SystemTempDirectory();

// Dir + prefix + "-" + 8 upper-case hex digits of a random number below
// 2^31 - 1 + ".tmp", repeated until no file of that name exists.
std::string MakeTempFileName(const std::string& prefix, const std::string& dir);

// A temporary file that is its own only owner: created exclusively (an
// existing file of that name is never opened), readable and writable by the
// user alone, and unlinked at once, so it disappears when the stream closes
// or the process ends. Reads and writes at a position use 64-bit offsets.
class TIMTemporaryFileStream : public THandleStream {
 public:
  // Raises EInOutError "Unable to create <name>" when the file cannot be made
  // (also when a file of that name exists).
  explicit TIMTemporaryFileStream(const std::string& fileName);
  // Whole transfers at an offset; short transfers raise EReadError /
  // EWriteError (a block past the end of the file reads as zeros).
  void ReadAt(int64_t offset, void* buffer, int64_t count);
  void WriteAt(int64_t offset, const void* buffer, int64_t count);
};

// A byte range of the file copied to the heap. Access bit 0: the buffer was
// filled from the file; bit 1: it is written back when unmapped.
struct MappedBlock {
  int64_t Offset = 0;
  int64_t Length = 0;
  std::unique_ptr<uint8_t[]> Buffer;
  uint8_t Access = 0;
};

class TIMFileBuffer {
 public:
  TIMFileBuffer() = default;
  ~TIMFileBuffer();
  TIMFileBuffer(const TIMFileBuffer&) = delete;
  TIMFileBuffer& operator=(const TIMFileBuffer&) = delete;

  // Path of the backing file; kept after closing.
  std::string FileName;

  bool IsOpen() const { return stream_ != nullptr; }
  // Makes a temporary file of `size` bytes (holes read as zeros) named
  // prefix-XXXXXXXX.tmp in ImageTempDirectory or the system's folder. A name
  // taken meanwhile by someone else is replaced by a fresh one. Never raises:
  // false when no file could be made.
  bool CreateFile(const std::string& prefix, int64_t size);
  // Unmaps every block (writing back as asked) and closes the file.
  void Close();

  // A heap buffer of `length` bytes for the range at `offset`, read from the
  // file when access bit 0 is set (content undefined otherwise).
  uint8_t* MapBlock(uint8_t access, int64_t offset, int64_t length);
  int FindBlock(const uint8_t* buffer) const;
  // Writes the block back when its access bit 1 is set, then frees it.
  // Buffers this object did not map are ignored.
  void UnmapBlock(uint8_t* buffer);
  void UnmapAll();
  int MappedCount() const { return static_cast<int>(mappedBlocks_.size()); }
  // Copies `size` bytes at `offset` from this file into `dest`'s file in
  // chunks of at most 1 MiB, after unmapping everything in both; nothing
  // unless both are open.
  void CopyTo(TIMFileBuffer& dest, int64_t offset, int64_t size);
  TIMTemporaryFileStream* Stream() { return stream_.get(); }

 private:
  std::vector<MappedBlock> mappedBlocks_;
  std::unique_ptr<TIMTemporaryFileStream> stream_;
  // The last released row buffer, kept for the next mapping of the same
  // length so that walking the rows of an image does not allocate per row.
  std::unique_ptr<uint8_t[]> spare_;
  int64_t spareLength_ = 0;
};

// Total physical memory in bytes (0 when unknown). A new bitmap's default
// storage threshold is trunc(total / 1.3), or 32 MiB when this is 0.
int64_t TotalPhysicalMemory();

// Allocators of pixel memory. A HybridAlloc block carries a tag byte before
// the address it returns: 0 = heap, 1 = zero-filled block. Blocks of 1 MiB and
// more are always zero-filled; smaller ones come from the heap uninitialised
// (falling back to a zero-filled block). nullptr when nothing can be had.
void* HybridAlloc(size_t size);
// Frees what HybridAlloc returned; p becomes nullptr. nullptr is ignored.
void HybridFree(void*& p);
// True when the block came from the zero-filled allocator (tag byte 1).
bool HybridIsZeroFilled(const void* p);
void* ZeroedGlobalAlloc(size_t size);
void GlobalFreeAndNil(void*& p);
