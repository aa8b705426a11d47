#include "imaging/io/common/iolimits.h"

#include <new>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"

namespace {

[[noreturn]] void FailRatio(int64_t dataBytes, int64_t decodedBytes) {
  FailRead(kIOTagRatio, RatioMessage(dataBytes, decodedBytes), {dataBytes, decodedBytes});
}

}  // namespace

std::string RatioMessage(int64_t dataBytes, int64_t decodedBytes) {
  return "the file holds " + std::to_string(dataBytes) + " bytes of image data for " + std::to_string(decodedBytes) +
         " decoded bytes";
}

int64_t CheckedAdd(int64_t a, int64_t b) {
  int64_t r;
  if (a < 0 || b < 0 || __builtin_add_overflow(a, b, &r)) FailRead(kIOTagOverflow);
  return r;
}

int64_t CheckedMul(int64_t a, int64_t b) {
  int64_t r;
  if (a < 0 || b < 0 || __builtin_mul_overflow(a, b, &r)) FailRead(kIOTagOverflow);
  return r;
}

int64_t CheckedRowBytes(int64_t width, int64_t bitsPerPixel, int64_t alignBytes) {
  if (alignBytes < 1) alignBytes = 1;
  const int64_t bits = CheckedMul(width, bitsPerPixel);
  const int64_t bytes = CheckedAdd(bits, 7) / 8;
  return CheckedAdd(bytes, alignBytes - 1) / alignBytes * alignBytes;
}

int64_t CheckImageHeader(int64_t width, int64_t height, int64_t bitsPerPixel, int64_t dataBytes,
                         const TIOImageLimits& limits) {
  const std::string size = "image size " + std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1) FailRead(kIOTagBadSize, size, {width, height});
  if ((limits.MaxWidth > 0 && width > limits.MaxWidth) || (limits.MaxHeight > 0 && height > limits.MaxHeight))
    FailRead(kIOTagFormatLimit, size, {width, height});
  // Both sides are below 2^63 here, but their product may not be.
  if (width > kIOPixelBudget || height > kIOPixelBudget || width * height > kIOPixelBudget)
    FailRead(kIOTagBudget, size, {width, height});
  const int64_t pixels = width * height;
  if (limits.MaxRatio > 0) {
    const int64_t decoded = CheckedAdd(CheckedMul(pixels, bitsPerPixel < 1 ? 1 : bitsPerPixel), 7) / 8;
    const int64_t have = dataBytes < 0 ? 0 : dataBytes;
    // decoded > have x ratio, without the product leaving int64.
    if (decoded > limits.SmallDecodeBytes &&
        (have == 0 || decoded / limits.MaxRatio > have ||
         (decoded / limits.MaxRatio == have && decoded % limits.MaxRatio != 0)))
      FailRatio(have, decoded);
  }
  return pixels;
}

void CheckDecodedFromData(int64_t decodedBytes, int64_t dataBytes, int64_t maxRatio) {
  if (decodedBytes <= kIOSmallDecodeBytes) return;
  const int64_t ratio = maxRatio < 1 ? 1 : maxRatio;
  const int64_t have = dataBytes < 0 ? 0 : dataBytes;
  // decoded > have x ratio, without the product leaving int64.
  if (decodedBytes / ratio > have || (decodedBytes / ratio == have && decodedBytes % ratio != 0))
    FailRatio(have, decodedBytes);
}

bool RawDataTooShort(int64_t declared, int64_t present) {
  const int64_t have = present < 0 ? 0 : present;
  return declared > kIOSmallDecodeBytes && declared > have && declared - have > declared / 8;
}

int64_t CheckRawDataPresent(int64_t declared, int64_t present) {
  const int64_t have = present < 0 ? 0 : present;
  if (declared <= have) return 0;
  const int64_t missing = declared - have;
  if (RawDataTooShort(declared, have))
    throw EIOReadFailure(kIOTagTruncated,
                         "the file holds " + std::to_string(have) + " of the " + std::to_string(declared) +
                             " bytes of pixel data its header declares",
                         {have, declared});
  NoteDamagedData(kIOTagTruncated,
                  std::to_string(missing) + " of the " + std::to_string(declared) +
                      " bytes of pixel data are missing; the rest of the picture is blank",
                  {have, declared});
  return missing;
}

void CheckWholeFileBytes(int64_t bytes, const char* format) {
  if (bytes > kIOMaxWholeFileBytes)
    FailRead(kIOTagTooLarge,
             std::string(format) + " file of " + std::to_string(bytes) + " bytes is larger than the 1 GiB it may take in memory",
             {bytes});
}

std::vector<uint8_t> ZeroBuffer(int64_t size) {
  if (size < 0) FailRead(kIOTagBadSize);
  if (size > kIOMaxBufferBytes) FailRead(kIOTagAlloc, "buffer of " + std::to_string(size) + " bytes", {size});
  try {
    return std::vector<uint8_t>(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    FailRead(kIOTagAlloc, "buffer of " + std::to_string(size) + " bytes", {size});
  }
}
