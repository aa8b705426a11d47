// Size arithmetic and the one header check of the readers. Every width,
// height, count and offset from a file passes through these in 64 bits
// before anything is allocated or indexed with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/pixelbudget.h"

// The largest image any reader makes: the one pixel budget of the runtime
// layer (kMaxImagePixels, 2^28 pixels), the same number the platform's JPEG,
// PNG, BMP and icon decoders and the image model keep. 2^28 pixels of the
// widest format (48-bit) still fit in memory here.
inline constexpr int64_t kIOPixelBudget = kMaxImagePixels;

// The largest single buffer a reader asks for (4 GiB): the budget at 16
// bytes per pixel.
inline constexpr int64_t kIOMaxBufferBytes = kIOPixelBudget * 16;

// a + b and a x b of non-negative values, or EIOReadFailure "overflow" when a
// value is negative or the result leaves int64.
int64_t CheckedAdd(int64_t a, int64_t b);
int64_t CheckedMul(int64_t a, int64_t b);
// Bytes of one row of `width` pixels of `bitsPerPixel`, padded to a multiple
// of `alignBytes` (1 for none); throws "overflow" as above.
int64_t CheckedRowBytes(int64_t width, int64_t bitsPerPixel, int64_t alignBytes = 1);

// Decoded pictures up to this size are made whatever their data hold: a
// damaged small file still shows what it has (the rest blank) at a cost of
// memory that does not matter.
inline constexpr int64_t kIOSmallDecodeBytes = int64_t{1} << 20;

// What a format allows beyond the common pixel budget.
struct TIOImageLimits {
  // The format's own maximum per side (the field width of its header, or
  // what its file format allows); 0 = no limit of its own.
  int64_t MaxWidth = 0;
  int64_t MaxHeight = 0;
  // The most decoded bytes one byte of file data can yield with the format's
  // best compression (1 for uncompressed data, about 130 for PackBits-like
  // run lengths, about 1040 for deflate); 0 = no ratio test (for formats
  // whose data are not all read before decoding).
  int64_t MaxRatio = 0;
  // Decoded sizes up to this pass the ratio test whatever the data hold,
  // for formats that show what a damaged small file has (the rest blank);
  // kIOSmallDecodeBytes for those, 0 for the others.
  int64_t SmallDecodeBytes = 0;
};

// The header check every reader runs before it allocates an image: width
// and height at least 1 ("bad-size"), each within the format's maximum
// ("format-limit"), width x height within kIOPixelBudget ("budget"), and,
// with a ratio, the decoded size (width x height x bitsPerPixel / 8) at most
// MaxRatio times `dataBytes`, the bytes left for the image data ("ratio":
// a tiny file that claims a huge image is refused before its memory is
// asked for; sizes up to SmallDecodeBytes pass). Returns width x height.
int64_t CheckImageHeader(int64_t width, int64_t height, int64_t bitsPerPixel, int64_t dataBytes,
                         const TIOImageLimits& limits = {});

// The one wording of the "ratio" refusal, whichever check makes it (its
// numbers are {dataBytes, decodedBytes}).
std::string RatioMessage(int64_t dataBytes, int64_t decodedBytes);

// The check of a reader whose data are read piecewise (strips, tiles,
// channels) and may be compressed: `decodedBytes` must be within `maxRatio`
// times `dataBytes`, the bytes the file holds for them, or within
// kIOSmallDecodeBytes; else "ratio". `maxRatio` is the most one byte of the
// scheme's data can decode to.
void CheckDecodedFromData(int64_t decodedBytes, int64_t dataBytes, int64_t maxRatio);

// The rule of uncompressed data: more than an eighth of the `declared`
// bytes missing from the `present` ones, on a picture above
// kIOSmallDecodeBytes, is too much to load with the rest blank.
bool RawDataTooShort(int64_t declared, int64_t present);

// Uncompressed pixel data that the file cannot hold: `declared` bytes are
// what the header asks for, `present` the bytes the file has from their
// start on. More than an eighth of them missing, on a picture above
// kIOSmallDecodeBytes, is refused before anything is allocated
// ("truncated", the message giving both counts): a few header bytes that
// claim a huge picture would otherwise load as that picture, all blank.
// A smaller shortfall still loads (the missing rows blank) and is noted as
// damage, so that the caller can warn. Returns the bytes missing.
int64_t CheckRawDataPresent(int64_t declared, int64_t present);

// Readers that hold the whole file in memory (PSD, Paint Shop Pro, the TIFF
// preview of an EPS file) refuse a file larger than this, as the JPEG and
// PNG graphics do: a small picture followed by gigabytes of anything must
// not cost gigabytes of memory.
inline constexpr int64_t kIOMaxWholeFileBytes = int64_t{1} << 30;
// "too-large" naming the format and the size when `bytes` exceeds
// kIOMaxWholeFileBytes.
void CheckWholeFileBytes(int64_t bytes, const char* format);

// A zero-filled buffer of `size` bytes: "bad-size" for a negative size,
// "alloc" past kIOMaxBufferBytes or when the memory cannot be had.
std::vector<uint8_t> ZeroBuffer(int64_t size);

// The size of a picture as its file's header states it, read without
// decoding anything (each format's size entry in the format table gives
// it): what a caller needs to judge the memory a decode will take before it
// starts one.
struct TIOPictureSize {
  int64_t Width = 0;
  int64_t Height = 0;
  // The bits one pixel takes as the file stores it, all channels together.
  int32_t BitsPerPixel = 0;
};
