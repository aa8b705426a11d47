#include "platform/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace detail {

// ---- The border to libjpeg ---------------------------------------------------------
// libjpeg reports fatal errors through error_exit, which must not return. Ours
// longjmps back to the one small function that made the failing library
// call. Those functions hold no C++ object with a destructor, and everything
// they change lives in the heap-allocated state below, so the jump skips no
// clean-up and leaves no indeterminate local behind. The C++ callers turn the
// false result into an EJPEG after the jump is over.

struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  // Set by our own aborts; libjpeg's message table is used otherwise.
  const char* ownMessage;
  // The first warning that tells of damaged image data, "" when none.
  char warning[JMSG_LENGTH_MAX];
};

// A progressive file may hold any number of scans, each a pass over the
// whole image; past this many the data is taken for hostile, not for a photo.
constexpr int kMaxScans = 1000;

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (!err->ownMessage) (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}
// Warnings that mean the image data is damaged: the decoder goes on with
// what it can recover (missing parts gray), and the caller is told. Header
// oddities (an unknown JFIF revision, a bad ICC marker) do not count.
bool TellsOfDamage(int code) {
  switch (code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
      return true;
    default:
      return false;
  }
}

// Level -1 is a warning; higher levels are trace messages. Nothing is printed.
void EmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (level >= 0) return;
  ++err->pub.num_warnings;
  if (err->warning[0] == 0 && TellsOfDamage(err->pub.msg_code)) (*cinfo->err->format_message)(cinfo, err->warning);
}
void OutputMessage(j_common_ptr) {}

void InitError(JpegError& err, jpeg_error_mgr*& slot) {
  slot = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
  err.message[0] = 0;
  err.warning[0] = 0;
  err.ownMessage = nullptr;
}

struct DecoderState {
  jpeg_decompress_struct cinfo;
  JpegError err;
  jpeg_progress_mgr progress;
  bool created;
};

void DecodeProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    reinterpret_cast<JpegError*>(cinfo->err)->ownMessage = "JPEG file has too many scans";
    (*cinfo->err->error_exit)(cinfo);
  }
}

bool StartDecoder(DecoderState* d, const uint8_t* data, size_t size, long memoryLimit) {
  InitError(d->err, d->cinfo.err);
  if (setjmp(d->err.jump)) return false;
  // jpeg_destroy copes with a half-made object, so mark it before creating.
  d->created = true;
  jpeg_create_decompress(&d->cinfo);
  d->cinfo.mem->max_memory_to_use = memoryLimit;
  d->progress.progress_monitor = DecodeProgress;
  d->cinfo.progress = &d->progress;
  jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
  // APP2 markers carry the embedded ICC profile.
  jpeg_save_markers(&d->cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&d->cinfo, TRUE);
  return true;
}

// The embedded ICC profile, malloc'ed by libjpeg (nullptr when there is none
// or its markers are damaged).
bool ReadIccProfile(DecoderState* d, JOCTET** profile, unsigned int* length) {
  if (setjmp(d->err.jump)) return false;
  if (!jpeg_read_icc_profile(&d->cinfo, profile, length)) {
    *profile = nullptr;
    *length = 0;
  }
  return true;
}

bool StartDecompress(DecoderState* d) {
  if (setjmp(d->err.jump)) return false;
  jpeg_start_decompress(&d->cinfo);
  return true;
}

bool ReadRows(DecoderState* d, JSAMPARRAY rows, JDIMENSION count, JDIMENSION* done) {
  if (setjmp(d->err.jump)) return false;
  *done = jpeg_read_scanlines(&d->cinfo, rows, count);
  return true;
}

struct EncoderState {
  jpeg_compress_struct cinfo;
  JpegError err;
  unsigned char* out;  // malloc'ed by libjpeg's memory destination
  unsigned long outSize;
  bool created;
};

bool StartEncoder(EncoderState* e, uint32_t width, uint32_t height, int quality) {
  InitError(e->err, e->cinfo.err);
  if (setjmp(e->err.jump)) return false;
  e->created = true;
  jpeg_create_compress(&e->cinfo);
  jpeg_mem_dest(&e->cinfo, &e->out, &e->outSize);
  e->cinfo.image_width = width;
  e->cinfo.image_height = height;
  e->cinfo.input_components = 3;
  e->cinfo.in_color_space = JCS_EXT_BGR;
  // Defaults for a colour source: YCbCr with 2x2 subsampled chroma, JFIF
  // marker, standard Huffman tables, sequential (baseline) coding.
  jpeg_set_defaults(&e->cinfo);
  jpeg_set_quality(&e->cinfo, quality, TRUE);
  jpeg_start_compress(&e->cinfo, TRUE);
  return true;
}

bool WriteRows(EncoderState* e, JSAMPARRAY rows, JDIMENSION count) {
  if (setjmp(e->err.jump)) return false;
  jpeg_write_scanlines(&e->cinfo, rows, count);
  return true;
}

bool FinishEncoder(EncoderState* e) {
  if (setjmp(e->err.jump)) return false;
  jpeg_finish_compress(&e->cinfo);
  return true;
}

// ---- C++ owners ---------------------------------------------------------------------

std::string ErrorText(const JpegError& err) {
  return err.ownMessage ? std::string(err.ownMessage) : std::string(err.message);
}

class Decoder {
 public:
  Decoder() : d_(std::make_unique<DecoderState>()) {}
  ~Decoder() {
    if (d_->created) jpeg_destroy_decompress(&d_->cinfo);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  DecoderState* get() { return d_.get(); }
  jpeg_decompress_struct& cinfo() { return d_->cinfo; }
  [[noreturn]] void Fail() { throw EJPEG(ErrorText(d_->err)); }
  std::string Warning() const { return d_->err.warning; }
  std::vector<uint8_t> IccProfile() {
    JOCTET* profile = nullptr;
    unsigned int length = 0;
    if (!ReadIccProfile(d_.get(), &profile, &length)) Fail();
    std::vector<uint8_t> result(profile, profile + (profile ? length : 0));
    std::free(profile);
    return result;
  }

 private:
  std::unique_ptr<DecoderState> d_;  // value-initialised: all zero
};

class Encoder {
 public:
  Encoder() : e_(std::make_unique<EncoderState>()) {}
  ~Encoder() {
    if (e_->created) jpeg_destroy_compress(&e_->cinfo);
    std::free(e_->out);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  EncoderState* get() { return e_.get(); }
  [[noreturn]] void Fail() { throw EJPEG(ErrorText(e_->err)); }

 private:
  std::unique_ptr<EncoderState> e_;
};

bool IsCmykSpace(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Opens the datastream and reads its header; checks the colour space and the
// pixel budget, so nothing large is allocated for an image we would refuse.
void OpenChecked(Decoder& dec, const std::vector<uint8_t>& data, int64_t budget) {
  if (data.empty()) throw EJPEG("JPEG file is empty");
  // libjpeg's own memory (coefficient buffers of progressive files, up to
  // six bytes a pixel) is held to a multiple of the budget as well.
  int64_t limit = std::min<int64_t>(std::max<int64_t>(budget, 0), int64_t{1} << 40) * 8 + (int64_t{64} << 20);
  if (!StartDecoder(dec.get(), data.data(), data.size(), static_cast<long>(limit))) dec.Fail();
  jpeg_decompress_struct& c = dec.cinfo();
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
      throw EJPEG("JPEG colour space is not supported (" + std::to_string(c.num_components) + " components)");
  }
  int64_t pixels = int64_t{c.image_width} * int64_t{c.image_height};
  if (c.image_width == 0 || c.image_height == 0) throw EJPEG("JPEG image has no pixels");
  const std::string size = std::to_string(c.image_width) + " x " + std::to_string(c.image_height);
  if (pixels > budget) throw EJPEG("JPEG image of " + size + " pixels exceeds the pixel budget");
  // Sequential Huffman coding spends at least two bits on every 8 x 8 block
  // (a one-bit DC code and a one-bit end of block), so a file with fewer
  // bytes than a quarter of its blocks cannot hold the image it declares: it
  // is refused before its pixels are allocated, instead of decoding to gray.
  // Progressive and arithmetic coding can go below that; for them the pixel
  // budget is the limit.
  if (!c.progressive_mode && !c.arith_code) {
    int64_t blocks = 0;
    for (int i = 0; i < c.num_components; ++i)
      blocks += int64_t{c.comp_info[i].width_in_blocks} * int64_t{c.comp_info[i].height_in_blocks};
    if (static_cast<int64_t>(data.size()) < blocks / 4)
      throw EJPEG("JPEG file of " + std::to_string(data.size()) + " bytes is too short for an image of " + size +
                  " pixels");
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

void Decode(const std::vector<uint8_t>& data, int64_t budget, const TJpegCmykConverter& convertCmyk, TBitmap& dest,
            std::string& warning) {
  Decoder dec;
  OpenChecked(dec, data, budget);
  jpeg_decompress_struct& c = dec.cinfo();
  if (!StartDecompress(dec.get())) dec.Fail();
  const uint32_t width = c.output_width;
  const uint32_t height = c.output_height;
  const bool cmyk = IsCmykSpace(c.jpeg_color_space);
  const bool inverted = cmyk && c.saw_Adobe_marker;
  // Both sizes passed the budget check; TBitmap refuses rows it cannot hold.
  if (width > INT32_MAX || height > INT32_MAX) throw EJPEG("JPEG image is too large");

  constexpr JDIMENSION kBatch = 16;
  std::vector<uint8_t> cmykRows;
  if (cmyk) cmykRows.resize(size_t{width} * 4 * kBatch);
  JSAMPROW rows[kBatch];
  {
    // Every pixel is written below (a decoder that fails leaves the bitmap
    // empty), so the new pixels are not filled first.
    dest.FreeImage();
    dest.SetSizeForOverwrite(static_cast<int32_t>(width), static_cast<int32_t>(height), pf24bit);
    while (c.output_scanline < height) {
      const uint32_t first = c.output_scanline;
      const JDIMENSION want = std::min<JDIMENSION>(kBatch, height - first);
      for (JDIMENSION i = 0; i < want; ++i)
        rows[i] = cmyk ? cmykRows.data() + size_t{i} * width * 4 : dest.ScanLine(static_cast<int32_t>(first + i));
      JDIMENSION done = 0;
      if (!ReadRows(dec.get(), rows, want, &done)) dec.Fail();
      if (done == 0) throw EJPEG("JPEG decoder made no progress");
      if (cmyk)
        for (JDIMENSION i = 0; i < done; ++i) {
          uint8_t* out = dest.ScanLine(static_cast<int32_t>(first + i));
          if (!convertCmyk || !convertCmyk(rows[i], out, width, inverted)) CmykRowToBgr(rows[i], out, width, inverted);
        }
    }
  }
  warning = dec.Warning();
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
  if (size > kMaxFileBytes) throw EJPEG("JPEG file is too large");
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (size > 0) stream.ReadBuffer(data.data(), size);
  detail::Decoder dec;
  detail::OpenChecked(dec, data, PixelBudget);
  int32_t w = static_cast<int32_t>(dec.cinfo().image_width);
  int32_t h = static_cast<int32_t>(dec.cinfo().image_height);
  std::vector<uint8_t> icc = dec.IccProfile();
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
  warning.clear();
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
    detail::Decode(data_, PixelBudget, CmykToBgr, dest, warning);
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
  detail::Encoder enc;
  if (!detail::StartEncoder(enc.get(), width, height, TJPEGImage::EncoderQuality(quality))) enc.Fail();
  constexpr uint32_t kBatch = 16;
  JSAMPROW rows[kBatch];
  for (uint32_t y = 0; y < height; y += kBatch) {
    const uint32_t n = std::min(kBatch, height - y);
    // libjpeg takes non-const rows but only reads them.
    for (uint32_t i = 0; i < n; ++i) rows[i] = const_cast<uint8_t*>(bmp->ScanLine(static_cast<int32_t>(y + i)));
    if (!detail::WriteRows(enc.get(), rows, n)) enc.Fail();
  }
  if (!detail::FinishEncoder(enc.get())) enc.Fail();
  const auto* e = enc.get();
  out.insert(out.end(), e->out, e->out + e->outSize);
}
