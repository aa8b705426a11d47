// The class library's streams and string list, as the rest of the code uses
// them: byte streams with a position (memory, file, file descriptor) and an
// ordered list of strings with optional sorting and name=value access.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sysutils.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Abstract byte stream. Read and Write return the bytes actually moved;
// ReadBuffer and WriteBuffer raise EReadError / EWriteError when short.
class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
  virtual int64_t GetSize();
  virtual void SetSize(int64_t newSize);

  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies `count` bytes from `source` (its whole content from the start when
  // count is 0); returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t newSize) override;

  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }
  void Clear();
  void LoadFromStream(TStream& s);
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& s);
  void SaveToFile(const std::string& fileName);

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

// Open modes of TFileStream (share modes of the original are accepted and
// ignored: Linux has no mandatory sharing locks).
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

// A stream over an open file descriptor; the descriptor is closed on
// destruction only when the stream owns it.
class THandleStream : public TStream {
 public:
  explicit THandleStream(int fd, bool owns = false) : fd_(fd), owns_(owns) {}
  ~THandleStream() override;
  THandleStream(const THandleStream&) = delete;
  THandleStream& operator=(const THandleStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int Handle() const { return fd_; }

 protected:
  int fd_;
  bool owns_;
};

// A file stream; raises EFOpenError / EFCreateError with the runtime's
// messages when the file cannot be opened or created.
class TFileStream : public THandleStream {
 public:
  TFileStream(const std::string& fileName, uint16_t mode);
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
};

// Ordered list of strings. Text() joins lines with LineBreak (CR LF, as the
// stored files of this program use); SetText() splits at CR LF, LF or CR.
class TStringList {
 public:
  std::string LineBreak = "\r\n";
  bool Sorted = false;
  bool CaseSensitive = false;

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
  std::string& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
  const std::vector<std::string>& Items() const { return items_; }

  int Add(const std::string& s);
  void Insert(int index, const std::string& s);
  void Delete(int index);
  void Clear() { items_.clear(); }
  int IndexOf(const std::string& s) const;
  void Sort();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() { if (updateCount_ > 0) --updateCount_; }

  std::string Text() const;
  void SetText(const std::string& text);
  // "Name=Value" access.
  std::string Names(int i) const;
  std::string ValueFromIndex(int i) const;
  std::string Values(const std::string& name) const;
  int IndexOfName(const std::string& name) const;

  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s) const;

 private:
  int Compare(const std::string& a, const std::string& b) const;
  std::vector<std::string> items_;
  int updateCount_ = 0;
};
