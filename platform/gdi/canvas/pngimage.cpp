#include "platform/gdi/canvas/pngimage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>


#include "platform/gdi/canvas/onwhite.h"
#include "platform/gdi/canvas/readfailure.h"
#include "platform/codecs/inflate.h"
#include "platform/codecs/pnglib.h"

namespace {

using pnglib::TPngMemoryImage;

TGraphicReadFailure PngFailure(const char* tag, std::vector<int64_t> numbers = {}) {
  return TGraphicReadFailure{"PNG", tag, std::move(numbers), {}};
}

// libpng's own reason, quoted by whoever words it.
[[noreturn]] void Fail(const TPngMemoryImage& reader, const char* what) {
  const std::string reason = reader.Message()[0] ? std::string(reader.Message()) : std::string("unknown error");
  TGraphicReadFailure failure = PngFailure("");
  failure.Detail = reason;
  throw EGraphicReadError(std::string(what) + ": " + reason, std::move(failure));
}

// What the chunks of a PNG file say before any pixel is decoded.
struct TPngChunks {
  int64_t ImageData = 0;   // bytes of IDAT chunks present in the file
  const uint8_t* Icc = nullptr;  // zlib data of the iCCP chunk
  size_t IccBytes = 0;
};

// Walks the chunks as far as the bytes go; lengths are trusted only as far
// as the file holds them. libpng checks the rest.
TPngChunks ScanChunks(const std::vector<uint8_t>& data) {
  TPngChunks result;
  pnglib::WalkPngChunks(
      8, static_cast<int64_t>(data.size()),
      [&](int64_t pos, uint8_t (&head)[8]) {
        std::memcpy(head, &data[static_cast<size_t>(pos)], 8);
        return true;
      },
      [&](const pnglib::TPngChunk& chunk) {
        const size_t start = static_cast<size_t>(chunk.Position) + 8;
        const size_t present = static_cast<size_t>(chunk.Present);
        if (chunk.Is("IDAT")) {
          result.ImageData += chunk.Present;
        } else if (chunk.Is("iCCP") && !result.Icc) {
          // Profile name (1..79 bytes), its 0, the compression method, zlib data.
          const uint8_t* c = &data[start];
          const void* zero = std::memchr(c, 0, std::min<size_t>(present, 80));
          if (zero) {
            const size_t at = static_cast<const uint8_t*>(zero) - c + 2;
            if (at < present && c[at - 1] == 0) {
              result.Icc = c + at;
              result.IccBytes = present - at;
            }
          }
        }
        return true;
      });
  return result;
}

// Bytes of the filtered rows of an image of the checked size (without
// interlacing, which only adds filter bytes), from the bit depth and colour
// type of the IHDR chunk, which libpng has checked to come first.
int64_t RawBytes(const std::vector<uint8_t>& data, const TPngMemoryImage& img) {
  const int depth = std::min<int>(data[24], 16);
  int channels = 1;
  switch (data[25]) {
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: break;
  }
  return int64_t{img.Height()} * (1 + (int64_t{img.Width()} * channels * depth + 7) / 8);
}

// zlib's deflate expands at most 1,032-fold (258 bytes from two bits, plus
// block overhead), so image data that small cannot make a larger image.
constexpr int64_t kMaxDeflateRatio = 1032;

void OpenChecked(TPngMemoryImage& img, const std::vector<uint8_t>& data, int64_t budget) {
  if (data.empty()) throw EGraphicReadError("PNG image is not valid: the file is empty", PngFailure(kReadTagEmptyFile));
  if (!img.Begin(data.data(), data.size())) Fail(img, "PNG image is not valid");
  if (img.Width() == 0 || img.Height() == 0) throw EGraphicReadError("PNG image has no pixels", PngFailure(kReadTagNoPixels));
  const std::string size = std::to_string(img.Width()) + " x " + std::to_string(img.Height());
  if (img.Width() > INT32_MAX / 4 || img.Height() > INT32_MAX ||
      int64_t{img.Width()} * int64_t{img.Height()} > budget)
    throw EGraphicReadError("PNG image of " + size + " pixels exceeds the pixel budget",
                            PngFailure(kReadTagBudget, {img.Width(), img.Height()}));
  const TPngChunks chunks = ScanChunks(data);
  if (chunks.ImageData * kMaxDeflateRatio < RawBytes(data, img))
    throw EGraphicReadError("PNG file holds " + std::to_string(chunks.ImageData) +
                                " bytes of image data, too few for an image of " + size + " pixels",
                            PngFailure(kReadTagTooShort, {chunks.ImageData, img.Width(), img.Height()}));
}

// The iCCP chunk's profile inflated; empty when the chunk is missing, damaged
// or larger than any colour profile should be.
std::vector<uint8_t> InflateProfile(const TPngChunks& chunks) {
  TInflateOptions options;
  options.MaxOutput = int64_t{16} << 20;
  std::vector<uint8_t> out;
  if (!chunks.Icc || chunks.IccBytes == 0) return out;
  if (InflateAll(chunks.Icc, static_cast<int64_t>(chunks.IccBytes), out, options) != TInflateStatus::StreamEnd)
    out.clear();
  return out;
}

// Decodes an image with transparency into `dest` (already sized): libpng's
// own compositing works in linear light, which makes half-transparent
// colours far lighter than browsers show them, so the samples are read as
// stored with their alpha and laid on white here.
void DecodeOnWhite(TPngMemoryImage& reader, TBitmap& dest) {
  const int64_t width = dest.Width(), height = dest.Height();
  const int64_t stride = width * 4;
  std::vector<uint8_t> bgra;
  try {
    if (stride > INT32_MAX) throw std::bad_alloc();
    bgra.resize(static_cast<size_t>(stride * height));
  } catch (const std::bad_alloc&) {
    dest.FreeImage();
    throw EOutOfMemory("Out of memory");
  }
  if (!reader.FinishBgra(bgra.data(), static_cast<int32_t>(stride))) {
    dest.FreeImage();
    Fail(reader, "PNG image is not valid");
  }
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* in = bgra.data() + y * stride;
    uint8_t* out = dest.ScanLine(static_cast<int32_t>(y));
    for (int64_t x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = SampleOnWhite(in[0], in[3]);
      out[1] = SampleOnWhite(in[1], in[3]);
      out[2] = SampleOnWhite(in[2], in[3]);
    }
  }
}

}  // namespace

void TPngImage::LoadFromStream(TStream& stream) {
  int64_t size = stream.GetSize() - stream.GetPosition();
  if (size < 0) size = 0;
  if (size > kMaxFileBytes) throw EGraphicReadError("PNG file is too large", PngFailure(kReadTagFileTooLarge, {size}));
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (size > 0) stream.ReadBuffer(data.data(), size);
  TPngMemoryImage reader;
  OpenChecked(reader, data, PixelBudget);
  width_ = static_cast<int32_t>(reader.Width());
  height_ = static_cast<int32_t>(reader.Height());
  icc_ = InflateProfile(ScanChunks(data));
  data_ = std::move(data);
}

void TPngImage::SaveToStream(TStream& stream) const {
  if (data_.empty()) throw EInvalidGraphic("Cannot save an empty PNG image");
  stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TPngImage::DecodeTo(TBitmap& dest) const {
  dest.FreeImage();
  dest.SetPixelFormat(pf24bit);
  if (data_.empty()) return;
  TPngMemoryImage reader;
  OpenChecked(reader, data_, PixelBudget);
  try {
    dest.SetSize(static_cast<int32_t>(reader.Width()), static_cast<int32_t>(reader.Height()));
  } catch (...) {
    dest.FreeImage();
    throw;
  }
  if (reader.HasAlpha()) {
    DecodeOnWhite(reader, dest);
    return;
  }
  // TBitmap keeps its rows bottom-up in one block: the block starts with the
  // bottom row, which a negative stride tells libpng.
  if (dest.RowBytes() > INT32_MAX ||
      !reader.FinishBgr(255, 255, 255, dest.ScanLine(dest.Height() - 1), -static_cast<int32_t>(dest.RowBytes()))) {
    dest.FreeImage();
    Fail(reader, "PNG image is not valid");
  }
}

bool TPngImage::AssignTo(TBitmap& dest) const {
  DecodeTo(dest);
  return true;
}

void TPngImage::Draw(TCanvas& canvas, const TRect& rect) const {
  TBitmap decoded;
  DecodeTo(decoded);
  decoded.Draw(canvas, rect);
}
