#include "platform/gdi/canvas/jpeg.h"

#include <algorithm>
#include <cstdlib>

#include "platform/codecs/jpegdecode.h"
#include "platform/codecs/jpegglue.h"

namespace detail {

using jpeg_detail::TJpegCompressor;
using jpeg_detail::TJpegDecompressor;

// The class library's limits, wider than the codec's defaults: a
// progressive file may hold up to this many scans, each a pass over the
// whole image; past it the data is taken for hostile, not for a photo.
constexpr int kMaxScans = 1000;

// The limits a decode of this graphic runs under: its scan limit, its pixel
// budget, libjpeg's own memory (coefficient buffers of progressive files, up
// to six bytes a pixel) held to a multiple of that budget, and the size of
// the file image for the test that the file holds what it declares.
jpeg_detail::TJpegLimits Limits(int64_t budget, size_t dataBytes) {
  jpeg_detail::TJpegLimits limits;
  limits.MaxScans = kMaxScans;
  limits.PixelBudget = budget;
  limits.MemoryLimit = static_cast<long>(
      std::min<int64_t>(std::max<int64_t>(budget, 0), int64_t{1} << 40) * 8 + (int64_t{64} << 20));
  limits.DataBytes = static_cast<int64_t>(dataBytes);
  return limits;
}

TGraphicReadFailure JpegFailure(const char* tag, std::vector<int64_t> numbers = {}) {
  return TGraphicReadFailure{"JPEG", tag, std::move(numbers), {}};
}

// The library's message `code` with its parameters as a typed reason: the
// tag of ours that covers it and the numbers its text names, else its text.
TGraphicReadFailure MessageFailure(int code, const int* parameters, const char* text) {
  using jpeg_detail::TJpegMessageKind;
  struct TTag {
    TJpegMessageKind Kind;
    const char* Tag;
  };
  static constexpr TTag kTags[] = {
      {TJpegMessageKind::jmNotJpeg, kReadTagNotJpeg},
      {TJpegMessageKind::jmTooManyScans, kReadTagTooManyScans},
      {TJpegMessageKind::jmFileEnd, kReadTagJpegEnd},
      {TJpegMessageKind::jmExtraneousData, kReadTagJpegExtraneous},
      {TJpegMessageKind::jmSegmentEnd, kReadTagJpegSegmentEnd},
      {TJpegMessageKind::jmBadHuffmanCode, kReadTagJpegHuffman},
      {TJpegMessageKind::jmBadArithmeticCode, kReadTagJpegArithmetic},
      {TJpegMessageKind::jmMustResync, kReadTagJpegResync},
      {TJpegMessageKind::jmBogusProgression, kReadTagJpegProgression},
      {TJpegMessageKind::jmNotSequential, kReadTagJpegNotSequential},
  };
  TGraphicReadFailure f = JpegFailure("");
  f.Detail = text;
  int count = 0;
  const TJpegMessageKind kind = jpeg_detail::JpegMessageKind(code, count);
  for (const TTag& t : kTags) {
    if (t.Kind != kind) continue;
    f.Tag = t.Tag;
    for (int i = 0; i < count; ++i) f.Numbers.push_back(parameters[i]);
  }
  // The scan limit is ours, and so is its number.
  if (kind == TJpegMessageKind::jmTooManyScans) f.Numbers = {kMaxScans};
  return f;
}

// The library's error that ended a call.
TGraphicReadFailure LibraryFailure(const jpeg_detail::TJpegErrorManager& err) {
  return MessageFailure(err.ErrorCode, err.pub.msg_parm.i, err.Message);
}

// The first damage the library reported; empty when it reported none.
TGraphicReadFailure DamageOf(const jpeg_detail::TJpegErrorManager& err) {
  if (err.DamageWarning[0] == 0) return {};
  return MessageFailure(err.DamageCode, err.DamageParameters, err.DamageWarning);
}

[[noreturn]] void Fail(const jpeg_detail::TJpegErrorManager& err) {
  throw EJPEG(std::string(err.Message), LibraryFailure(err));
}

bool IsCmykSpace(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Opens the datastream and reads its header; checks the colour space and the
// pixel budget, so nothing large is allocated for an image we would refuse.
void OpenChecked(TJpegDecompressor& dec, const std::vector<uint8_t>& data, int64_t budget) {
  if (data.empty()) throw EJPEG("JPEG file is empty", JpegFailure(kReadTagEmptyFile));
  if (!dec.Create(nullptr)) Fail(dec.Error());
  const jpeg_detail::TJpegLimits limits = Limits(budget, data.size());
  jpeg_detail::ApplyJpegLimits(dec, limits);
  int header = 0;
  // APP2 markers carry the embedded ICC profile.
  if (!dec.SetMemorySource(data.data(), data.size()) || !dec.SaveMarkers(JPEG_APP0 + 2, 0xFFFF) ||
      !dec.ReadHeader(true, &header))
    Fail(dec.Error());
  jpeg_decompress_struct& c = dec.Info();
  switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      c.out_color_space = JCS_EXT_BGR;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      c.out_color_space = JCS_CMYK;
      break;
    default:
      throw EJPEG("JPEG colour space is not supported (" + std::to_string(c.num_components) + " components)",
                  JpegFailure(kReadTagColourSpace, {c.num_components}));
  }
  const std::string size = std::to_string(c.image_width) + " x " + std::to_string(c.image_height);
  switch (jpeg_detail::CheckJpegHeader(c, limits)) {
    case jpeg_detail::TJpegHeaderVerdict::Ok:
      break;
    case jpeg_detail::TJpegHeaderVerdict::NoPixels:
      throw EJPEG("JPEG image has no pixels", JpegFailure(kReadTagNoPixels));
    case jpeg_detail::TJpegHeaderVerdict::SideLimit:
    case jpeg_detail::TJpegHeaderVerdict::Budget:
      throw EJPEG("JPEG image of " + size + " pixels exceeds the pixel budget",
                  JpegFailure(kReadTagBudget, {c.image_width, c.image_height}));
    case jpeg_detail::TJpegHeaderVerdict::TooShort:
      // Refused before its pixels are allocated, instead of decoding to gray.
      throw EJPEG("JPEG file of " + std::to_string(data.size()) + " bytes is too short for an image of " + size +
                      " pixels",
                  JpegFailure(kReadTagTooShort, {static_cast<int64_t>(data.size()), c.image_width, c.image_height}));
  }
}

// Converts CMYK samples to blue-green-red. Adobe applications store the inks
// inverted (0 = full ink); plain CMYK files store them as they are.
void CmykRowToBgr(const uint8_t* src, uint8_t* dst, uint32_t width, bool inverted) {
  for (uint32_t x = 0; x < width; ++x, src += 4, dst += 3) {
    unsigned c = src[0], m = src[1], y = src[2], k = src[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    dst[0] = static_cast<uint8_t>((y * k + 127) / 255);
    dst[1] = static_cast<uint8_t>((m * k + 127) / 255);
    dst[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

void Decode(const std::vector<uint8_t>& data, int64_t budget, int32_t scale, const TJpegCmykConverter& convertCmyk,
            TBitmap& dest, TGraphicReadFailure& damage) {
  TJpegDecompressor dec;
  OpenChecked(dec, data, budget);
  jpeg_decompress_struct& c = dec.Info();
  if (scale == 2 || scale == 4 || scale == 8) {
    c.scale_num = 1;
    c.scale_denom = static_cast<unsigned int>(scale);
  }
  if (!dec.StartDecompress()) Fail(dec.Error());
  const uint32_t width = c.output_width;
  const uint32_t height = c.output_height;
  const bool cmyk = IsCmykSpace(c.jpeg_color_space);
  const bool inverted = cmyk && c.saw_Adobe_marker;
  // Both sizes passed the budget check; TBitmap refuses rows it cannot hold.
  if (width > INT32_MAX || height > INT32_MAX) throw EJPEG("JPEG image is too large", JpegFailure(kReadTagImageTooLarge));

  constexpr uint32_t kBatch = 16;
  std::vector<uint8_t> cmykRows;
  if (cmyk) cmykRows.resize(size_t{width} * 4 * kBatch);
  // The rows of one call are consecutive, so their places in the CMYK
  // buffer never collide.
  auto cmykRow = [&](uint32_t y) { return cmykRows.data() + size_t{y % kBatch} * width * 4; };
  // Every pixel is written below (a decoder that fails leaves the bitmap
  // empty), so the new pixels are not filled first.
  dest.FreeImage();
  dest.SetSizeForOverwrite(static_cast<int32_t>(width), static_cast<int32_t>(height), pf24bit);
  const jpeg_detail::TJpegRowsResult rows = jpeg_detail::ReadJpegRows(
      dec, height, kBatch,
      [&](uint32_t y) { return cmyk ? cmykRow(y) : dest.ScanLine(static_cast<int32_t>(y)); },
      [&](uint32_t first, uint32_t count) {
        if (cmyk)
          for (uint32_t y = first; y < first + count; ++y) {
            uint8_t* out = dest.ScanLine(static_cast<int32_t>(y));
            if (!convertCmyk || !convertCmyk(cmykRow(y), out, width, inverted))
              CmykRowToBgr(cmykRow(y), out, width, inverted);
          }
        return true;
      });
  if (rows.End == jpeg_detail::TJpegRowsEnd::LibraryError) Fail(dec.Error());
  if (rows.End == jpeg_detail::TJpegRowsEnd::NoProgress)
    throw EJPEG("JPEG decoder made no progress", JpegFailure(kReadTagNoProgress));
  damage = DamageOf(dec.Error());
  // The rest of the datastream (trailing markers, junk) is of no interest;
  // the decoder is destroyed without reading it.
}

}  // namespace detail

// ---- TJPEGImage -------------------------------------------------------------------------

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::EncoderQuality(int64_t setting) {
  if (setting == -1) return 100;
  return static_cast<int>(std::clamp<int64_t>(setting, 1, 100));
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  int64_t size = stream.GetSize() - stream.GetPosition();
  if (size < 0) size = 0;
  if (size > kMaxFileBytes) throw EJPEG("JPEG file is too large", detail::JpegFailure(kReadTagFileTooLarge, {size}));
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (size > 0) stream.ReadBuffer(data.data(), size);
  jpeg_detail::TJpegDecompressor dec;
  detail::OpenChecked(dec, data, PixelBudget);
  int32_t w = static_cast<int32_t>(dec.Info().image_width);
  int32_t h = static_cast<int32_t>(dec.Info().image_height);
  JOCTET* profile = nullptr;
  unsigned int length = 0;
  if (!dec.ReadIccProfile(&profile, &length)) detail::Fail(dec.Error());
  std::vector<uint8_t> icc(profile, profile + (profile ? length : 0));
  std::free(profile);
  data_ = std::move(data);
  icc_ = std::move(icc);
  bitmap_.reset();
  width_ = w;
  height_ = h;
}

void TJPEGImage::SaveToStream(TStream& stream) const {
  if (bitmap_) {
    std::vector<uint8_t> out;
    EncodeJpeg(*bitmap_, CompressionQuality, out);
    stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    return;
  }
  if (data_.empty()) throw EJPEG("Cannot save an empty JPEG image");
  stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TJPEGImage::Assign(const TBitmap& source) {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(source);
  if (copy->PixelFormat() != pf24bit) copy->SetPixelFormat(pf24bit);
  width_ = copy->Width();
  height_ = copy->Height();
  bitmap_ = std::move(copy);
  data_.clear();
  data_.shrink_to_fit();
  icc_.clear();
}

void TJPEGImage::DecodeTo(TBitmap& dest) const {
  std::string warning;
  DecodeTo(dest, warning);
}

void TJPEGImage::DecodeTo(TBitmap& dest, std::string& warning) const {
  TGraphicReadFailure damage;
  DecodeTo(dest, damage);
  warning = damage.Detail;
}

void TJPEGImage::DecodeTo(TBitmap& dest, TGraphicReadFailure& damage) const {
  damage = {};
  if (bitmap_) {
    dest.Assign(*bitmap_);
    return;
  }
  if (data_.empty()) {
    dest.SetPixelFormat(pf24bit);
    dest.FreeImage();
    return;
  }
  try {
    detail::Decode(data_, PixelBudget, Scale, CmykToBgr, dest, damage);
  } catch (...) {
    dest.FreeImage();
    throw;
  }
}

bool TJPEGImage::AssignTo(TBitmap& dest) const {
  DecodeTo(dest);
  return true;
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) const {
  if (bitmap_) {
    bitmap_->Draw(canvas, rect);
    return;
  }
  TBitmap decoded;
  DecodeTo(decoded);
  decoded.Draw(canvas, rect);
}

// ---- Encoding ---------------------------------------------------------------------------

void EncodeJpeg(const TBitmap& source, int64_t quality, std::vector<uint8_t>& out) {
  if (source.Empty()) throw EJPEG("Cannot save an empty JPEG image");
  const TBitmap* bmp = &source;
  std::unique_ptr<TBitmap> converted;
  if (source.PixelFormat() != pf24bit) {
    converted = std::make_unique<TBitmap>();
    converted->Assign(source);
    converted->SetPixelFormat(pf24bit);
    bmp = converted.get();
  }
  const auto width = static_cast<uint32_t>(bmp->Width());
  const auto height = static_cast<uint32_t>(bmp->Height());
  jpeg_detail::TJpegCompressor enc;
  // Defaults for a colour source: YCbCr with 2x2 subsampled chroma, JFIF
  // marker without a resolution (aspect ratio 1:1), standard Huffman
  // tables, sequential (baseline) coding.
  jpeg_detail::TJpegCompressor::Settings settings;
  settings.DensityUnit = 0;
  settings.DensityX = 1;
  settings.DensityY = 1;
  settings.Quality = TJPEGImage::EncoderQuality(quality);
  if (!enc.Create(nullptr) || !enc.SetMemoryDest() ||
      !enc.Setup(static_cast<int>(width), static_cast<int>(height), settings) || !enc.StartCompress())
    detail::Fail(enc.Error());
  constexpr uint32_t kBatch = 16;
  JSAMPROW rows[kBatch];
  for (uint32_t y = 0; y < height; y += kBatch) {
    const uint32_t n = std::min(kBatch, height - y);
    // libjpeg takes non-const rows but only reads them.
    for (uint32_t i = 0; i < n; ++i) rows[i] = const_cast<uint8_t*>(bmp->ScanLine(static_cast<int32_t>(y + i)));
    if (enc.WriteScanlines(rows, static_cast<int>(n)) < 0) detail::Fail(enc.Error());
  }
  if (!enc.FinishCompress()) detail::Fail(enc.Error());
  out.insert(out.end(), enc.MemoryOutput(), enc.MemoryOutput() + enc.MemoryOutputSize());
}
