// The one file that talks to LibRaw.
#include "imaging/io/camera/imcamraw.h"

#include <libraw/libraw.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/io/camera/imciff.h"
#include "imaging/io/camera/imfuji.h"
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

// The whole stream in memory (LibRaw seeks all over the file).
bool LoadAll(TStream& s, std::vector<uint8_t>& data) {
  const int64_t size = s.GetSize();
  if (size <= 0 || size > kIOMaxBufferBytes) return false;
  data.resize(static_cast<size_t>(size));
  s.SetPosition(0);
  return s.Read(data.data(), size) == size;
}

int OnLibRawProgress(void* data, enum LibRaw_progress, int, int) {
  const auto* p = static_cast<const ProgressRecord*>(data);
  return (p && p->Aborting && p->Aborting->load() != 0) ? 1 : 0;
}

void Report(const ProgressRecord& p, int32_t percent) {
  if (p.OnProgress) p.OnProgress(p.Sender, percent);
}

// Looks for a TIFF header in the first 128 KB.
int64_t FindEmbeddedTiff(const std::vector<uint8_t>& d) {
  const size_t end = std::min<size_t>(d.size(), 131072);
  for (size_t i = 0; i + 4 <= end; ++i)
    if ((d[i] == 'I' && d[i + 1] == 'I' && d[i + 2] == 42 && d[i + 3] == 0) ||
        (d[i] == 'M' && d[i + 1] == 'M' && d[i + 2] == 0 && d[i + 3] == 42))
      return static_cast<int64_t>(i);
  return -1;
}

void ReadCameraInfo(TStream& stream, const std::vector<uint8_t>& data, TIOParamsVals& Params) {
  const int64_t p = FindEmbeddedTiff(data);
  if (p < 0) {
    ReadCiffInfo(stream, Params);
    return;
  }
  TMemoryStream tiff;
  tiff.Write(data.data() + p, static_cast<int64_t>(data.size()) - p);
  tiff.SetPosition(0);
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  std::unique_ptr<TIMMask> mask;
  int32_t count = 0;
  TIOParamsVals info;
  info.GetExifThumbnail = Params.RawGetExifThumbnail;
  ReadTiff(nullptr, tiff, count, false, true, false, mask, true, progress, info);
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
  std::vector<uint8_t> data;
  if (!LoadAll(Stream, data)) FailRead("truncated");
  ReadCameraInfo(Stream, data, Params);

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

  if (raw->open_buffer(data.data(), data.size()) != LIBRAW_SUCCESS) FailRead("not-raw");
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
    if (HasThumbnail(Params)) {
      // The preview is the picture asked for: a decoder that does not
      // know the camera has not failed this load.
      Bitmap.AssignFrom(*Params.ExifThumbnail);
      if (Progress.Aborting) Progress.Aborting->store(0);
      return;
    }
    if (Progress.Aborting) Progress.Aborting->store(0);
    Stream.SetPosition(0);
  }
  GuardReader(Progress, [&] { ReadRawBody(Stream, Bitmap, Params, ParamsOnly, Progress); });
  if (!(Progress.Aborting && Progress.Aborting->load() != 0)) Report(Progress, 100);
}

bool IsRawStream(TStream& Stream) {
  const int64_t pos = Stream.GetPosition();
  std::vector<uint8_t> data;
  bool ok = false;
  if (LoadAll(Stream, data)) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    raw->imgdata.params.max_raw_memory_mb = RawMaxMemoryMB;
    ok = raw->open_buffer(data.data(), data.size()) == LIBRAW_SUCCESS;
  }
  Stream.SetPosition(pos);
  return ok;
}
