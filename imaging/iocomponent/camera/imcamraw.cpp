// The one file that talks to LibRaw.
#include "imaging/iocomponent/camera/imcamraw.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/iocomponent/camera/imciff.h"
#include "imaging/iocomponent/camera/imfuji.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/core/improgress.h"
#include "imaging/model/filters/imfilters.h"
#include "platform/classes.h"

namespace {

// LibRaw reads our stream through this: positions count from the stream's
// start, every read stops at its end, and a window of the file is kept in
// memory since the decoders read a byte at a time.
class TRawDataStream : public LibRaw_abstract_datastream {
 public:
  explicit TRawDataStream(TStream& s) : s_(s), size_(s.GetSize() < 0 ? 0 : s.GetSize()), window_(kWindow) {}

  int valid() override { return 1; }

  int read(void* ptr, size_t sz, size_t nmemb) override {
    if (sz == 0 || nmemb == 0 || ptr == nullptr) return 0;
    const int64_t room = size_ - pos_;
    // sz x nmemb, held to what is left (no overflow on the way); as with
    // fread, a last element cut short is copied but not counted.
    const int64_t want = nmemb > uint64_t(room) / sz ? room : int64_t(sz * nmemb);
    const int64_t got = Take(static_cast<uint8_t*>(ptr), want);
    const int64_t items = got / int64_t(sz);
    return items > INT32_MAX ? INT32_MAX : static_cast<int>(items);
  }

  int seek(INT64 o, int whence) override {
    int64_t base = 0;
    if (whence == SEEK_CUR)
      base = pos_;
    else if (whence == SEEK_END)
      base = size_;
    else if (whence != SEEK_SET)
      return -1;
    // Held inside the stream, as LibRaw's own memory stream does.
    if (o < -base)
      pos_ = 0;
    else if (o > size_ - base)
      pos_ = size_;
    else
      pos_ = base + o;
    return 0;
  }

  INT64 tell() override { return pos_; }
  INT64 size() override { return size_; }

  int get_char() override {
    uint8_t c = 0;
    return Take(&c, 1) == 1 ? c : -1;
  }

  // Up to sz - 1 bytes, through the first line end; nullptr at the end.
  char* gets(char* str, int sz) override {
    if (str == nullptr || sz <= 0 || pos_ >= size_) return nullptr;
    int n = 0;
    while (n < sz - 1) {
      const int c = get_char();
      if (c < 0) break;
      str[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    str[n] = 0;
    return str;
  }

  // One number as fscanf reads it ("%d", "%u" or "%f"), from a copy of
  // the next bytes that ends in a zero, so the scan never runs past them.
  int scanf_one(const char* fmt, void* val) override {
    if (fmt == nullptr || val == nullptr || pos_ >= size_) return 0;
    const bool isInt = std::strcmp(fmt, "%d") == 0, isUns = std::strcmp(fmt, "%u") == 0,
               isFloat = std::strcmp(fmt, "%f") == 0;
    if (!isInt && !isUns && !isFloat) return 0;
    char text[kScanBytes + 1] = {};
    const int64_t at = pos_;
    const int64_t got = Take(reinterpret_cast<uint8_t*>(text), kScanBytes);
    text[got < 0 ? 0 : got] = 0;
    int used = 0;
    int res = 0;
    if (isInt)
      res = std::sscanf(text, "%d%n", static_cast<int*>(val), &used);
    else if (isUns)
      res = std::sscanf(text, "%u%n", static_cast<unsigned*>(val), &used);
    else
      res = std::sscanf(text, "%f%n", static_cast<float*>(val), &used);
    pos_ = at + (res > 0 ? used : 0);
    return res;
  }

  int eof() override { return pos_ >= size_ ? 1 : 0; }
  void* make_jas_stream() override { return nullptr; }

 private:
  static constexpr int64_t kWindow = 65536;
  static constexpr int kScanBytes = 64;

  // Copies up to n bytes at the position; returns how many.
  int64_t Take(uint8_t* dst, int64_t n) {
    int64_t done = 0;
    n = std::min(n, size_ - pos_);
    while (done < n) {
      if (pos_ < winStart_ || pos_ >= winStart_ + winLen_) {
        if (n - done >= kWindow) {
          // Large reads go straight to the destination.
          s_.SetPosition(pos_);
          const int64_t got = s_.Read(dst + done, n - done);
          if (got <= 0) break;
          pos_ += got;
          done += got;
          continue;
        }
        if (!Fill(pos_)) break;
      }
      const int64_t take = std::min(n - done, winStart_ + winLen_ - pos_);
      std::memcpy(dst + done, window_.data() + (pos_ - winStart_), static_cast<size_t>(take));
      pos_ += take;
      done += take;
    }
    return done;
  }

  bool Fill(int64_t at) {
    winStart_ = at;
    winLen_ = 0;
    s_.SetPosition(at);
    const int64_t got = s_.Read(window_.data(), std::min(kWindow, size_ - at));
    winLen_ = got < 0 ? 0 : got;
    return winLen_ > 0;
  }

  TStream& s_;
  const int64_t size_;
  int64_t pos_ = 0;
  std::vector<uint8_t> window_;
  int64_t winStart_ = 0;
  int64_t winLen_ = 0;
};

int OnLibRawProgress(void* data, enum LibRaw_progress, int, int) {
  const auto* p = static_cast<const ProgressRecord*>(data);
  return (p && p->Aborting && p->Aborting->load() != 0) ? 1 : 0;
}

void Report(const ProgressRecord& p, int32_t percent) {
  if (p.OnProgress) p.OnProgress(p.Sender, percent);
}

// Looks for a TIFF header in the first 128 KB.
int64_t FindEmbeddedTiff(TStream& s) {
  std::vector<uint8_t> d(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(s.GetSize(), 0), 131072)));
  s.SetPosition(0);
  const int64_t got = s.Read(d.data(), int64_t(d.size()));
  d.resize(static_cast<size_t>(got < 0 ? 0 : got));
  for (size_t i = 0; i + 4 <= d.size(); ++i)
    if ((d[i] == 'I' && d[i + 1] == 'I' && d[i + 2] == 42 && d[i + 3] == 0) ||
        (d[i] == 'M' && d[i + 1] == 'M' && d[i + 2] == 0 && d[i + 3] == 42))
      return static_cast<int64_t>(i);
  return -1;
}

void ReadCameraInfo(TStream& stream, TIOParamsVals& Params) {
  const int64_t p = FindEmbeddedTiff(stream);
  if (p < 0) {
    ReadCiffInfo(stream, Params);
    return;
  }
  // The embedded TIFF's offsets count from its header.
  stream.SetPosition(p);
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  std::unique_ptr<TIMMask> mask;
  int32_t count = 0;
  TIOParamsVals info;
  info.GetExifThumbnail = Params.RawGetExifThumbnail;
  ReadTiff(nullptr, stream, count, {.NoAlpha = true, .Relative = true, .ParamsOnly = true}, mask, progress, info);
  Params.ExifImageDescription = info.ExifImageDescription;
  Params.ExifMake = info.ExifMake;
  Params.ExifModel = info.ExifModel;
  Params.ExifSoftware = info.ExifSoftware;
  Params.ExifXResolution = info.ExifXResolution;
  Params.ExifYResolution = info.ExifYResolution;
  Params.ExifResolutionUnit = info.ExifResolutionUnit;
  Params.ExifExifImageWidth = info.ExifExifImageWidth;
  Params.ExifExifImageHeight = info.ExifExifImageHeight;
  if (info.ExifThumbnail && !info.ExifThumbnail->IsEmpty())
    Params.GetExifThumbnailBitmap().AssignFrom(*info.ExifThumbnail);
  const long double f = Params.ExifResolutionUnit == 3 ? 2.54L : 1.0L;
  auto dpi = [](long double v) {
    return (v >= -2147483648.0L && v <= 2147483647.0L) ? static_cast<int32_t>(v) : 0;
  };
  Params.SetDpiX(dpi(Params.ExifXResolution * f));
  Params.SetDpiY(dpi(Params.ExifYResolution * f));
}

bool HasThumbnail(TIOParamsVals& p) { return p.ExifThumbnail && !p.ExifThumbnail->IsEmpty(); }

void ReadRawBody(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                 ProgressRecord& Progress) {
  if (Stream.GetSize() <= 0) FailRead("truncated");
  ReadCameraInfo(Stream, Params);

  // The decoder borrows the source, which therefore outlives it.
  TRawDataStream source(Stream);
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
  libraw_output_params_t& o = raw->imgdata.params;
  o.half_size = Params.RawHalfSize ? 1 : 0;
  o.four_color_rgb = Params.RawDecoderSwitches[3] ? 1 : 0;
  o.use_auto_wb = Params.RawDecoderSwitches[1] ? 1 : 0;
  o.use_camera_wb = Params.RawDecoderSwitches[2] ? 1 : 0;
  o.user_qual = Params.RawDecoderSwitches[0] ? 0 : 3;  // bilinear when quick, else AHD
  o.use_fuji_rotate = 0;  // the sensor layout is turned upright below
  o.no_auto_bright = 1;
  o.gamm[0] = o.gamm[1] = 1.0;  // linear: the output stage applies gamma
  o.output_bps = 16;
  o.max_raw_memory_mb = RawMaxMemoryMB;
  raw->set_progress_handler(OnLibRawProgress, &Progress);

  if (raw->open_datastream(&source) != LIBRAW_SUCCESS) FailRead("not-raw");
  const libraw_iparams_t& id = raw->imgdata.idata;
  const libraw_image_sizes_t& sz = raw->imgdata.sizes;
  Params.RawCamera = std::string(id.make) + " " + id.model + " " + id.software;
  Params.SetDpiX(DefaultDpiX);
  Params.SetDpiY(DefaultDpiY);
  Params.FreePalette();
  Params.Width = sz.width - 2;
  Params.Height = sz.height - 2;
  // A decoded size of 2 or less leaves nothing after the border.
  if (sz.width <= 2 || sz.height <= 2) FailRead("bad-size");
  if (int64_t(sz.width) * sz.height > kIOPixelBudget ||
      int64_t(sz.raw_width) * sz.raw_height * 8 > (int64_t(RawMaxMemoryMB) << 20) ||
      int64_t(sz.width) * sz.height * 8 > (int64_t(RawMaxMemoryMB) << 20))
    FailRead("budget");
  if (ParamsOnly) return;

  const bool thumb = Params.RawAutoAdjustThumbnail && HasThumbnail(Params);
  const double bright = thumb ? 0.5 : Params.RawBright;
  if (raw->unpack() != LIBRAW_SUCCESS) FailRead("raw-unpack");
  CheckAborting(Progress);
  if (Params.RawRedScale != 1.0 || Params.RawBlueScale != 1.0) {
    // Scale the camera's daylight multipliers for red and blue.
    float* pre = raw->imgdata.color.pre_mul;
    for (int c = 0; c < 4; ++c) o.user_mul[c] = pre[c];
    if (o.user_mul[3] == 0) o.user_mul[3] = o.user_mul[1];
    o.user_mul[0] = static_cast<float>(o.user_mul[0] * Params.RawRedScale);
    o.user_mul[2] = static_cast<float>(o.user_mul[2] * Params.RawBlueScale);
  }
  const bool filtered = raw->imgdata.idata.filters != 0;
  if (raw->dcraw_process() != LIBRAW_SUCCESS) FailRead("raw-process");
  CheckAborting(Progress);
  Report(Progress, 85);
  const int32_t w = raw->imgdata.sizes.iwidth, h = raw->imgdata.sizes.iheight;
  const int32_t trim = (filtered && !Params.RawHalfSize) ? 1 : 0;
  const int32_t vmag = raw->imgdata.sizes.pixel_aspect < 0.75 ? 2 : 1;
  const bool fuji = raw->imgdata.rawdata.ioparams.fuji_width != 0;
  const bool native = Params.IsNativePixelFormat;
  if (!raw->imgdata.image) FailRead("raw-process");
  if (!RawOutputStage(raw->imgdata.image, w, h, trim, vmag, std::strcmp(id.make, "FUJIFILM") == 0,
                      Params.RawGamma, bright, native, Bitmap))
    FailRead(kIOTagAlloc);
  Params.BitsPerSample = native ? 16 : 8;
  Params.SamplesPerPixel = 3;
  raw.reset();
  Report(Progress, 90);
  if (fuji) native ? FujiUnrotate48(Bitmap) : FujiUnrotate24(Bitmap);
  if (thumb) MatchHistogram(*Params.ExifThumbnail, Bitmap);
}

}  // namespace

bool RawOutputStage(uint16_t (*Image)[4], int32_t W, int32_t H, int32_t Trim, int32_t VMag, bool Fuji,
                    double Gamma, double Bright, bool Native, TIMBitmap& Bitmap) {
  const int64_t ow = int64_t(W) - 2 * Trim, oh = (int64_t(H) - 2 * Trim) * VMag;
  if (ow < 1 || oh < 1 || ow * oh > kIOPixelBudget) return false;
  std::vector<int32_t> histogram(8192, 0);
  const int64_t n = int64_t(W) * H;
  for (int64_t i = 0; i < n; ++i) {
    uint16_t* p = Image[i];
    const double mag = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]);
    p[3] = static_cast<uint16_t>(mag > 65535 ? 65535 : mag);
    ++histogram[p[3] >> 4];
  }
  const int64_t perc = static_cast<int64_t>(static_cast<long double>(n) * (Fuji ? 0.005L : 0.01L));
  int64_t total = 0;
  int32_t i = 8191;
  for (; i >= 1; --i) {
    total += histogram[i];
    if (total > perc) break;
  }
  double max = i >= 1 ? i * 16.0 : 0.0;
  if (max == 0) max = 1.0;
  const double mul = Bright * 442 / max;
  std::vector<double> scale(65536);
  scale[0] = 0;
  for (int32_t v = 1; v < 65536; ++v) {
    scale[v] = std::pow(2.0 * v / max, Gamma - 1) * mul;
    if (Native) scale[v] *= 65535.0 / 255.0;
  }
  if (!Bitmap.AllocateImage(static_cast<int32_t>(ow), static_cast<int32_t>(oh), Native ? imRGB48 : im24RGB))
    return false;
  const double limit = Native ? 65535.0 : 255.0;
  int32_t out = 0;
  for (int32_t r = Trim; r < H - Trim; ++r) {
    uint8_t* row0 = Bitmap.RowPointer(out);
    for (int32_t c = Trim; c < W - Trim; ++c) {
      const uint16_t* p = Image[int64_t(r) * W + c];
      const int64_t x = c - Trim;
      for (int k = 0; k < 3; ++k) {
        double v = std::trunc(p[k] * scale[p[3]]);
        if (!(v < limit)) v = limit;  // also NaN
        if (v < 0) v = 0;
        if (Native)
          reinterpret_cast<uint16_t*>(row0)[x * 3 + k] = static_cast<uint16_t>(v);
        else
          row0[x * 3 + (2 - k)] = static_cast<uint8_t>(v);  // stored blue, green, red
      }
    }
    for (int32_t m = 1; m < VMag; ++m) std::memcpy(Bitmap.RowPointer(out + m), row0, size_t(Bitmap.RowLength()));
    out += VMag;
  }
  return true;
}

void ReadRawStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                   ProgressRecord& Progress) {
  if (Params.RawGetExifThumbnail) {
    if (Params.ExifThumbnail) Params.ExifThumbnail->ReleaseImage(true);
    Params.SetRawGetExifThumbnail(0);
    ReadRawStream(Stream, Bitmap, Params, true, Progress);
    Params.SetRawGetExifThumbnail(1);
    // A decoder that does not know the camera has not failed this load:
    // the preview is the picture asked for, or the full decode follows.
    if (Progress.Aborting) Progress.Aborting->store(0);
    if (HasThumbnail(Params)) {
      Bitmap.AssignFrom(*Params.ExifThumbnail);
      return;
    }
    Stream.SetPosition(0);
  }
  GuardReader(Progress, [&] { ReadRawBody(Stream, Bitmap, Params, ParamsOnly, Progress); });
  if (!(Progress.Aborting && Progress.Aborting->load() != 0)) Report(Progress, 100);
}

bool IsRawStream(TStream& Stream) {
  const int64_t pos = Stream.GetPosition();
  bool ok = false;
  if (Stream.GetSize() > 0) {
    TRawDataStream source(Stream);
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    raw->imgdata.params.max_raw_memory_mb = RawMaxMemoryMB;
    ok = raw->open_datastream(&source) == LIBRAW_SUCCESS;
  }
  Stream.SetPosition(pos);
  return ok;
}
