#include "imaging/model/transform/imresample.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap_plain.h"
#include "imaging/model/core/imparallel.h"
#include "imaging/model/transform/imresample_parallel.h"
#include "imaging/model/transform/imresample_fast.h"
#include "imaging/model/transform/imresample_interp.h"
#include "imaging/model/transform/imresample_passes.h"

namespace {

// Sets Access for the lifetime of the scope (1 read only, 2 write only).
class TAccessGuard {
 public:
  TAccessGuard(TIMBaseBitmap& bitmap, uint8_t access) : bitmap_(bitmap), saved_(bitmap.Access) {
    bitmap_.Access = access;
  }
  ~TAccessGuard() { bitmap_.Access = saved_; }
  TAccessGuard(const TAccessGuard&) = delete;
  TAccessGuard& operator=(const TAccessGuard&) = delete;

 private:
  TIMBaseBitmap& bitmap_;
  uint8_t saved_;
};

bool IsKernelFilter(TResampleFilter f) { return f >= rfTriangle && f <= rfLinear; }

// Writes a plain result into a Target already allocated by the caller,
// keeping its format unless the engine's result has another depth.
void Store(const TPlainImage& result, TIMBitmap& target, TIMPixelFormatKind format) {
  const std::vector<TIMRGB> palette = SavePalette(target);
  PlainToBitmap(result, target, format, palette.empty() ? nullptr : palette.data());
}

// A single source pixel has nothing to filter with: it fills the target.
// `channels` 1 or 3 for the target; a 1-bit source reads 0 or 255.
void FillFromSinglePixel(TIMBitmap& source, TIMBitmap& target, int channels) {
  uint8_t px[3] = {0, 0, 0};
  const uint8_t* row = source.RowPointer(0);
  if (source.GetPixelFormat() == im1g) {
    std::memset(px, (row[0] & 0x80) ? 255 : 0, 3);
  } else {
    std::memcpy(px, row, static_cast<size_t>(std::min(channels, source.GetBitsPerPixel() / 8)));
  }
  TPlainImage out(target.GetWidth(), target.GetHeight(), 8 * channels);
  out.Fill(px);
  Store(out, target, channels == 3 ? im24RGB : target.GetPixelFormat());
}

// The fast engine on bitmaps whose rows stay in place; false when it does
// not apply (the reference then runs).
bool FastKernelEngine(TIMBitmap& source, TIMBitmap& target, const TResampleKernel& kernel, int channels,
                      TFastRowSource srcKind, TFastRowTarget dstKind, const TPlainPercent& percent) {
  if (!FastPathsEnabled() || source.Location() == imTempFile) return false;
  const int32_t sw = source.GetWidth(), sh = source.GetHeight();
  const int32_t tw = target.GetWidth(), th = target.GetHeight();
  std::vector<const uint8_t*> srcRows(static_cast<size_t>(sh));
  std::vector<uint8_t*> dstRows(static_cast<size_t>(th));
  for (int32_t y = 0; y < sh; ++y) {
    srcRows[static_cast<size_t>(y)] = source.RowPointer(y);
    if (!srcRows[static_cast<size_t>(y)]) return false;
  }
  // A target in a temporary file has one row at hand at a time: the result
  // is made in memory and written row by row afterwards.
  const bool fileTarget = target.Location() == imTempFile;
  const size_t rowBytes = static_cast<size_t>(tw) * (dstKind == TFastRowTarget::GrayTo24 ? 3 : channels);
  std::vector<uint8_t> held;
  if (fileTarget) {
    try {
      held.resize(rowBytes * static_cast<size_t>(th));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  for (int32_t y = 0; y < th; ++y) {
    dstRows[static_cast<size_t>(y)] = fileTarget ? held.data() + rowBytes * static_cast<size_t>(y) : target.RowPointer(y);
    if (!dstRows[static_cast<size_t>(y)]) return false;
  }
  if (!ResampleKernelParallel(channels, sw, sh, tw, th, kernel, srcRows, srcKind, dstRows, dstKind, percent)) {
    return false;
  }
  if (fileTarget) {
    TAccessGuard writeOnly(target, 2);
    for (int32_t y = 0; y < th; ++y) {
      uint8_t* row = target.RowPointer(y);
      if (row) std::memcpy(row, dstRows[static_cast<size_t>(y)], rowBytes);
    }
    target.ReleaseMappedRows();
  }
  return true;
}

// The common kernel engine: `channels` bytes per pixel read by `reader`,
// written by `writer` (or by the fast engine from rows of `srcKind` into
// rows of `dstKind`).
void KernelEngine(TIMBitmap& source, TIMBitmap& target, TResampleFilter filter, int channels,
                  const TResampleRowReader& reader, const TResampleRowWriter& writer, const TPlainPercent& percent,
                  TFastRowSource srcKind = TFastRowSource::Bytes, TFastRowTarget dstKind = TFastRowTarget::Same,
                  TResampleGeometry geometry = TResampleGeometry::Corners) {
  TResampleKernel kernel;
  if (!ResampleKernelFor(filter, kernel)) return;
  kernel.Geometry = geometry;
  const int32_t sw = source.GetWidth(), sh = source.GetHeight();
  const int32_t tw = target.GetWidth(), th = target.GetHeight();
  if (sw == 0 || sh == 0 || tw == 0 || th == 0) return;
  if (FastKernelEngine(source, target, kernel, channels, srcKind, dstKind, percent)) return;
  // A temporary-file target gets each row written once, whole; the others
  // are filled in strips of columns.
  const int32_t strip = target.Location() == imTempFile ? tw : 256;
  TAccessGuard readOnly(source, 1);
  TAccessGuard targetAccess(target, target.Location() == imTempFile ? 2 : 3);
  ResampleKernelRows(channels, sw, sh, tw, th, kernel, reader, writer, percent, strip);
  source.ReleaseMappedRows();
  target.ReleaseMappedRows();
}

TIMBitmap& EnsureTargetFormat(TIMBitmap& target, TIMPixelFormatKind format) {
  if (target.GetPixelFormat() != format) target.AllocateImage(target.GetWidth(), target.GetHeight(), format);
  return target;
}

}  // namespace

bool ResampleKernelFor(TResampleFilter Filter, TResampleKernel& Kernel) {
  switch (Filter) {
    case rfTriangle: Kernel = {TriangleFilter, 1.0}; return true;
    case rfHermite: Kernel = {HermiteFilter, 1.0}; return true;
    case rfBell: Kernel = {BellFilter, 1.5}; return true;
    case rfBSpline: Kernel = {BSplineFilter, 2.0}; return true;
    case rfLanczos3: Kernel = {Lanczos3Filter, 3.0}; return true;
    case rfMitchell: Kernel = {MitchellFilter, 2.0}; return true;
    case rfNearest: Kernel = {BoxFilter, 1.0}; return true;
    case rfLinear: Kernel = {LinearFilter, 1.0}; return true;
    default: return false;
  }
}

void ResampleKernel24(TIMBitmap& Source, TIMBitmap& Target, TResampleFilter Filter, const TIMProgressEvent& OnProgress,
                      TObject* Sender, TResampleGeometry Geometry) {
  if (Source.IsEmpty() || Target.IsEmpty()) return;
  if (Source.GetWidth() < 2 && Source.GetHeight() < 2) {
    FillFromSinglePixel(Source, Target, 3);
    return;
  }
  KernelEngine(
      Source, Target, Filter, 3, [&](int32_t y) -> const uint8_t* { return Source.RowPointer(y); },
      [&](int32_t y, int32_t x0, int32_t x1, const uint8_t* px) {
        std::memcpy(Target.RowPointer(y) + static_cast<size_t>(x0) * 3, px, static_cast<size_t>(x1 - x0) * 3);
      },
      PlainPercent(OnProgress, Sender), TFastRowSource::Bytes, TFastRowTarget::Same, Geometry);
}

void ResampleKernel8(TIMBitmap& Source, TIMBitmap& Target, TResampleFilter Filter, TResampleGeometry Geometry) {
  if (Source.IsEmpty() || Target.IsEmpty()) return;
  if (!IsKernelFilter(Filter)) {
    FastLinear8(Source, Target);
    return;
  }
  if (Source.GetWidth() < 2 && Source.GetHeight() < 2) {
    FillFromSinglePixel(Source, Target, 1);
    return;
  }
  KernelEngine(
      Source, Target, Filter, 1, [&](int32_t y) -> const uint8_t* { return Source.RowPointer(y); },
      [&](int32_t y, int32_t x0, int32_t x1, const uint8_t* px) {
        std::memcpy(Target.RowPointer(y) + x0, px, static_cast<size_t>(x1 - x0));
      },
      nullptr, TFastRowSource::Bytes, TFastRowTarget::Same, Geometry);
}

void ResampleKernel1(TIMBitmap& Source, TIMBitmap& Target, TResampleFilter Filter) {
  if (Source.IsEmpty() || Target.IsEmpty()) return;
  if (Filter == rfProjectBW || Filter == rfProjectWB) {
    ProjectMono(Source, Target, Filter == rfProjectWB);
    return;
  }
  if (!IsKernelFilter(Filter)) {
    FastLinearMono(Source, Target);
    return;
  }
  EnsureTargetFormat(Target, im24RGB);
  if (Source.GetWidth() < 2 && Source.GetHeight() < 2) {
    FillFromSinglePixel(Source, Target, 3);
    return;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(Source.GetWidth()));
  KernelEngine(
      Source, Target, Filter, 1,
      [&](int32_t y) -> const uint8_t* {
        const uint8_t* row = Source.RowPointer(y);
        for (size_t x = 0; x < bytes.size(); ++x) bytes[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        return bytes.data();
      },
      [&](int32_t y, int32_t x0, int32_t x1, const uint8_t* gray) {
        uint8_t* row = Target.RowPointer(y);
        for (int32_t x = x0; x < x1; ++x) std::memset(row + static_cast<size_t>(x) * 3, gray[x - x0], 3);
      },
      nullptr, TFastRowSource::Bits, TFastRowTarget::GrayTo24);
}

void StretchNearest(TIMBitmap& Source, TIMBitmap& Target, TObject* Sender, const TIMProgressEvent& OnProgress) {
  if (Source.IsEmpty() || Target.IsEmpty()) return;
  const TPlainImage result =
      StretchNearestPlain(BitmapToPlain(Source), Target.GetWidth(), Target.GetHeight(), PlainPercent(OnProgress, Sender));
  // The copied bytes of a palette image are indices: they keep their colours
  // only under the source's palette, which a freshly allocated Target lacks.
  const TIMPixelFormatKind format = Target.GetPixelFormat();
  const bool indices = format == im8p && Source.GetPixelFormat() == im8p;
  const std::vector<TIMRGB> palette = SavePalette(indices ? Source : Target);
  PlainToBitmap(result, Target, format, palette.empty() ? nullptr : palette.data());
}

void FastLinear24(TIMBitmap& Source, TIMBitmap& Target, TObject* Sender, const TIMProgressEvent& OnProgress) {
  if (Source.IsEmpty() || Target.IsEmpty() || Source.GetPixelFormat() != im24RGB) return;
  Store(FastLinearPlain(BitmapToPlain(Source), Target.GetWidth(), Target.GetHeight(), PlainPercent(OnProgress, Sender)),
        Target, im24RGB);
}

void FastLinear8(TIMBitmap& Source, TIMBitmap& Target) {
  if (Source.IsEmpty() || Target.IsEmpty() || Source.GetBitsPerPixel() != 8) return;
  Store(FastLinearPlain(BitmapToPlain(Source), Target.GetWidth(), Target.GetHeight(), nullptr), Target,
        Target.GetPixelFormat());
}

void FastLinearMono(TIMBitmap& Source, TIMBitmap& Target) {
  if (Source.IsEmpty() || Target.IsEmpty() || Source.GetPixelFormat() != im1g) return;
  const TPlainImage result = FastLinearMonoPlain(BitmapToPlain(Source), Target.GetWidth(), Target.GetHeight());
  Store(result, Target, result.BitsPerPixel == 1 ? im1g : im24RGB);
}

void MonoBoxToGray24(TIMBitmap& Source, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TIMBitmap& Target) {
  if (Source.IsEmpty() || Target.IsEmpty() || Source.GetPixelFormat() != im1g) return;
  Store(MonoBoxToGray24Plain(BitmapToPlain(Source), X1, Y1, X2, Y2, Target.GetWidth(), Target.GetHeight()), Target,
        im24RGB);
}

void Project24(TIMBitmap& Source, TIMBitmap& Target, bool WhiteOnBlack, TObject* Sender,
               const TIMProgressEvent& OnProgress) {
  if (Source.IsEmpty() || Target.IsEmpty() || Source.GetPixelFormat() != im24RGB) return;
  Store(ProjectPlain(BitmapToPlain(Source), Target.GetWidth(), Target.GetHeight(), WhiteOnBlack,
                     PlainPercent(OnProgress, Sender)),
        Target, im1g);
}

void ProjectMono(TIMBitmap& Source, TIMBitmap& Target, bool WhiteOnBlack) {
  if (Source.IsEmpty() || Target.IsEmpty() || Source.GetPixelFormat() != im1g) return;
  Store(ProjectPlain(BitmapToPlain(Source), Target.GetWidth(), Target.GetHeight(), WhiteOnBlack, nullptr), Target,
        im1g);
}

void InterpolateResample24(TIMBitmap& Source, TIMBitmap& Target, bool Bicubic, TObject* Sender,
                           const TIMProgressEvent& OnProgress) {
  const TIMPixelFormatKind f = Source.GetPixelFormat();
  if (Source.IsEmpty() || Target.IsEmpty() || (f != im8g && f != im24RGB)) return;
  Store(InterpolateResamplePlain(BitmapToPlain(Source), Target.GetWidth(), Target.GetHeight(), Bicubic,
                                 PlainPercent(OnProgress, Sender)),
        Target, f);
}

void InterpolateResample48(TIMBitmap& Source, TIMBitmap& Target, bool Bicubic, TObject* Sender,
                           const TIMProgressEvent& OnProgress) {
  const TIMPixelFormatKind f = Source.GetPixelFormat();
  if (Source.IsEmpty() || Target.IsEmpty() || (f != im16gray && f != imRGB48)) return;
  Store(InterpolateResamplePlain(BitmapToPlain(Source), Target.GetWidth(), Target.GetHeight(), Bicubic,
                                 PlainPercent(OnProgress, Sender)),
        Target, f);
}

void GrayTransparentPixels(TIMBitmap& Bitmap, const TIMRGB& Color) {
  if (Bitmap.GetPixelFormat() != im24RGB || !Bitmap.HasAlphaBitmap()) return;
  TIMBitmap& alpha = *Bitmap.GetAlphaBitmap();
  const int32_t w = std::min(Bitmap.GetWidth(), alpha.GetWidth());
  const int32_t h = std::min(Bitmap.GetHeight(), alpha.GetHeight());
  for (int32_t y = 0; y < h; ++y) {
    // One row of each bitmap at a time: safe with temporary-file storage.
    const uint8_t* a = alpha.RowPointer(y);
    std::vector<int32_t> clear;
    for (int32_t x = 0; x < w; ++x) {
      if (a[x] == 0) clear.push_back(x);
    }
    if (clear.empty()) continue;
    uint8_t* p = Bitmap.RowPointer(y);
    for (int32_t x : clear) {
      p[3 * static_cast<size_t>(x)] = Color.Blue;
      p[3 * static_cast<size_t>(x) + 1] = Color.Green;
      p[3 * static_cast<size_t>(x) + 2] = Color.Red;
    }
  }
}

void ResampleFiltered(TIMBitmap& Source, TIMBitmap& Target, TResampleFilter Filter, const TIMProgressEvent& OnProgress,
                      TObject* Sender, TResampleGeometry Geometry) {
  const TIMPixelFormatKind f = Source.GetPixelFormat();
  if (Filter == rfBicubic || Filter == rfBilinear) {
    if (f == im24RGB || f == im8g) {
      InterpolateResample24(Source, Target, Filter == rfBicubic, Sender, OnProgress);
      return;
    }
    if (f == imRGB48 || f == im16gray) {
      InterpolateResample48(Source, Target, Filter == rfBicubic, Sender, OnProgress);
      return;
    }
  }
  if (f != im24RGB) return;
  switch (Filter) {
    case rfFastLinear: FastLinear24(Source, Target, Sender, OnProgress); return;
    case rfProjectBW: Project24(Source, Target, false, Sender, OnProgress); return;
    case rfProjectWB: Project24(Source, Target, true, Sender, OnProgress); return;
    default: ResampleKernel24(Source, Target, Filter, OnProgress, Sender, Geometry); return;
  }
}

namespace {

// True when ResampleFiltered has an engine for this filter and format.
bool HasFilteredEngine(TIMPixelFormatKind f, TResampleFilter filter) {
  if (filter == rfBicubic || filter == rfBilinear) {
    return f == im24RGB || f == im8g || f == imRGB48 || f == im16gray;
  }
  return f == im24RGB;
}

// A pair without an engine: the source is converted to im24RGB on a copy,
// resampled there, and the result is converted back to the source's format
// when the model can (projections stay 1-bit).
void ResampleThrough24(TIMBitmap& source, TIMBitmap& target, TResampleFilter filter,
                       const TIMProgressEvent& onProgress, TObject* sender) {
  const TIMPixelFormatKind format = source.GetPixelFormat();
  TIMBitmap copy;
  copy.AssignFrom(source);
  copy.DiscardAlpha(false, clWhite);
  copy.SetPixelFormat(im24RGB);
  if (copy.GetPixelFormat() != im24RGB) return;
  TIMBitmap result;
  if (!result.AllocateImage(target.GetWidth(), target.GetHeight(), im24RGB)) return;
  ResampleFiltered(copy, result, filter, onProgress, sender);
  if (filter != rfProjectBW && filter != rfProjectWB) result.SetPixelFormat(format);
  target.AssignFrom(result);
}

}  // namespace

void ResampleBitmap(TIMBitmap& Source, TIMBitmap& Target, TResampleFilter Filter, const TIMProgressEvent& OnProgress,
                    TObject* Sender) {
  if (Source.IsEmpty() || Target.IsEmpty()) return;
  const bool hasAlpha = Source.HasAlphaBitmap();
  if (hasAlpha) GrayTransparentPixels(Source, MakeRGB(128, 128, 128));

  const TIMPixelFormatKind f = Source.GetPixelFormat();
  if (Filter == rfNone) {
    StretchNearest(Source, Target, Sender, OnProgress);
  } else if (f == im1g) {
    const bool project = Filter == rfProjectBW || Filter == rfProjectWB;
    EnsureTargetFormat(Target, project ? im1g : im24RGB);
    ResampleKernel1(Source, Target, Filter);
  } else if (HasFilteredEngine(f, Filter)) {
    ResampleFiltered(Source, Target, Filter, OnProgress, Sender);
  } else if (f == im8g && (IsKernelFilter(Filter) || Filter == rfFastLinear)) {
    ResampleKernel8(Source, Target, Filter);
  } else {
    ResampleThrough24(Source, Target, Filter, OnProgress, Sender);
  }

  if (hasAlpha) {
    TIMBitmap& sourceAlpha = *Source.GetAlphaBitmap();
    TIMBitmap& targetAlpha = *Target.GetAlphaBitmap();  // created all 255 at Target's size
    if (Filter == rfNone) {
      StretchNearest(sourceAlpha, targetAlpha);
    } else {
      ResampleKernel8(sourceAlpha, targetAlpha, Filter);
    }
    targetAlpha.AllSet = sourceAlpha.AllSet;
  }
}
