// Byte encoders and stream writes of the format writers: the checked write
// every writer goes through, text lines, the ASCII85 and run-length encoders
// of the PostScript and PDF writers, and a 16-byte comparison.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes.h"

// Writes `count` bytes; sets `aborting` to 1 when fewer were written (it is
// never cleared here, so a writer tests it once after many writes).
void WriteWithErrorFlag(TStream& stream, uint8_t& aborting, const void* buffer, int32_t count);
// `text` followed by CR LF.
void WriteLineToStream(TStream& stream, const std::string& text);
bool SameBytes16(const void* a, const void* b);

// Encodes `count` (1..4) bytes at `source` as one ASCII85 group: the bytes
// are a big-endian 32-bit value (missing low bytes 0); four zero bytes give
// "z", otherwise the first count + 1 of the five base-85 digits, each as the
// character 33 + digit. Both pointers advance; returns the characters written
// (0 for a count outside 1..4).
int32_t Ascii85EncodeGroup(const uint8_t*& source, int32_t count, uint8_t*& dest);
// Encodes a whole buffer in groups, breaking lines with CR LF when a line
// grows past 74 characters, and ends with "~>" CR LF. `written` grows by the
// group characters only; the result counts everything written. An empty
// buffer gives "~>" CR LF alone. The destination needs count x 13 / 10 + 10
// bytes.
int32_t Ascii85Encode(const uint8_t*& source, int32_t count, uint8_t*& dest, int32_t& written);
// PostScript RunLengthDecode layout: a run of 2..128 equal bytes as
// 257 - length and the byte; a literal of 1..128 bytes as length - 1 and
// the bytes; 128 at the end. A literal grows while each byte differs from
// the one before it, so it takes the first byte of a following pair and
// holds at least two bytes (one at the end of the buffer). Returns the output
// length; the destination needs count x 3 / 2 + 2 bytes.
int32_t RunLengthEncode(const uint8_t* source, int32_t count, uint8_t* dest);
