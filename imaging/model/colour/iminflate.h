// Whole-buffer zlib inflation and the zlib error classes: a negative zlib
// result becomes an EZCompressionError or EZDecompressionError carrying
// zlib's text for the code.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/sysutils.h"

QRCL_DECLARE_EXCEPTION(EZLibError, Exception)
QRCL_DECLARE_EXCEPTION(EZCompressionError, EZLibError)
QRCL_DECLARE_EXCEPTION(EZDecompressionError, EZLibError)

// zlib's text for a result code ("data error" for -3, "" for 0, ...).
const char* ZLibErrorText(int Code);

// Return a non-negative zlib result unchanged; raise the matching error for
// a negative one.
int CheckCompressResult(int Code);
int CheckDecompressResult(int Code);

// Inflates the zlib data of Size bytes at Data. The output starts at
// InitialSize bytes (or Size rounded up to a multiple of 256 when 0) and
// grows by that rounded size; the result holds exactly the bytes produced.
// Corrupt or truncated data raises EZDecompressionError (a truncated stream
// ends in "buffer error"); so does output beyond MaxOutput bytes, which
// keeps a small block that claims a huge expansion from exhausting memory.
std::vector<uint8_t> InflateBuffer(const void* Data, int64_t Size, int64_t InitialSize,
                                   int64_t MaxOutput = std::numeric_limits<int64_t>::max());
