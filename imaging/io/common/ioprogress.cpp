#include "imaging/io/common/ioprogress.h"

#include <cstring>
#include <string>

#include "imaging/io/common/ioerrors.h"
#include "platform/sysutils.h"

void ProgressStart(ProgressRecord& Progress, int64_t units) {
  Progress.Value = 0;
  Progress.Step = units > 0 ? 100.0 / static_cast<double>(units) : 0.0;
}

void ProgressAdvance(ProgressRecord& Progress) {
  if (Progress.Value < INT32_MAX) ++Progress.Value;
  Progress.Report(Progress.Value);
}

void ProgressRow(ProgressRecord& Progress, int64_t row) {
  Progress.Value = row + 1 > INT32_MAX ? INT32_MAX : static_cast<int32_t>(row < 0 ? 0 : row + 1);
  Progress.Report(Progress.Value);
}

bool IsAborting(const ProgressRecord& Progress) {
  return Progress.Aborting != nullptr && Progress.Aborting->load(std::memory_order_relaxed) != 0;
}

void SetAborting(ProgressRecord& Progress) {
  if (Progress.Aborting != nullptr) Progress.Aborting->store(1, std::memory_order_relaxed);
}

void CheckAborting(const ProgressRecord& Progress) {
  if (IsAborting(Progress)) FailRead(kIOTagAborted);
}

StreamHeader MakeStreamHeader(const char* magic, int32_t length) {
  StreamHeader h;
  const size_t n = std::min<size_t>(std::strlen(magic), h.Magic.size());
  std::memcpy(h.Magic.data(), magic, n);
  h.Length = length;
  return h;
}

void WriteStreamHeader(TStream& Stream, const StreamHeader& Header) {
  uint8_t bytes[kStreamHeaderSize] = {};
  std::memcpy(bytes, Header.Magic.data(), 8);
  const auto v = static_cast<uint32_t>(Header.Length);
  for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(v >> (8 * i));
  Stream.WriteBuffer(bytes, kStreamHeaderSize);
}

bool ReadStreamHeader(TStream& Stream, StreamHeader& Header) {
  const int64_t start = Stream.GetPosition();
  uint8_t bytes[kStreamHeaderSize];
  if (Stream.Read(bytes, kStreamHeaderSize) != kStreamHeaderSize) {
    Stream.SetPosition(start);
    return false;
  }
  std::memcpy(Header.Magic.data(), bytes, 8);
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[8 + i]) << (8 * i);
  Header.Length = static_cast<int32_t>(v);
  return true;
}

std::string StreamHeaderMagic(const StreamHeader& Header) {
  const auto* end = static_cast<const char*>(std::memchr(Header.Magic.data(), 0, Header.Magic.size()));
  return std::string(Header.Magic.data(), end != nullptr ? end : Header.Magic.data() + Header.Magic.size());
}
