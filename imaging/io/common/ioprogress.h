// How a codec drives the shared progress record: start a count of units
// (rows, strips), report each finished unit, and look at the abort byte
// that the caller (possibly on another thread) and the codec share. Also the
// 12-byte StreamHeader that may precede JPEG, PCX and TIFF data in streams.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "imaging/model/improgress.h"
#include "platform/classes.h"

// Value := 0 and Step := 100 / units (0 for no units).
void ProgressStart(ProgressRecord& Progress, int64_t units);
// Value += 1, then OnProgress(Sender, Trunc(Value x Step)) when assigned.
void ProgressAdvance(ProgressRecord& Progress);
// Reports row `row` (0-based) as done: Value := row + 1, then the event.
void ProgressRow(ProgressRecord& Progress, int64_t row);

// True when the abort byte is set (false without one).
bool IsAborting(const ProgressRecord& Progress);
// Sets the abort byte to 1 (nothing without one).
void SetAborting(ProgressRecord& Progress);
// Throws EIOReadFailure "aborted" when the abort byte is set: one call per
// row or strip lets a reader stop promptly from inside nested loops.
void CheckAborting(const ProgressRecord& Progress);

// The 12 bytes before JPEG, PCX and TIFF data in streams when the I/O
// component's StreamHeaders switch is on: an 8-byte magic text padded with
// zero bytes, then the length of the data that follows (int32
// little-endian).
struct StreamHeader {
  std::array<char, 8> Magic{};
  int32_t Length = 0;
};
inline constexpr int32_t kStreamHeaderSize = 12;
inline constexpr const char* kStreamHeaderJpeg = "JFIF";
inline constexpr const char* kStreamHeaderPcx = "PCX2";
inline constexpr const char* kStreamHeaderTiff = "TIFF";

// A header with `magic` (at most 8 characters) and `length`.
StreamHeader MakeStreamHeader(const char* magic, int32_t length);
void WriteStreamHeader(TStream& Stream, const StreamHeader& Header);
// Reads 12 bytes at the stream's position into Header; false (position
// unchanged) when fewer are there.
bool ReadStreamHeader(TStream& Stream, StreamHeader& Header);
// The magic as text, up to its first zero byte.
std::string StreamHeaderMagic(const StreamHeader& Header);
