// The table of per-format hooks: each built-in kind's codec calls with the
// options the component passes them.
#include "imaging/io/wrappers/ioformats.h"

#include <array>
#include <climits>
#include <span>
#include <string_view>

#include "imaging/io/bmp/bmpfilt.h"
#include "imaging/io/camera/imcamraw.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/gif/gifcodec.h"
#include "imaging/io/ico/icofilt.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/dicom/dicomcodec.h"
#include "imaging/io/jp2/jp2codec.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/pdf/pdffilt.h"
#include "imaging/io/ps/psfilt.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/io/pcx/pcxcodec.h"
#include "imaging/io/png/pngcodec.h"
#include "imaging/io/pnm/pnmfilt.h"
#include "imaging/io/tga/tgacodec.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/wrappers/iojpegmarkers.h"

namespace detail {
namespace {

// Bytes from the stream position to its end (the data length some readers
// are given).
TColor RgbToColor(const TIMRGB& c) { return static_cast<TColor>(c.Red | (c.Green << 8) | (c.Blue << 16)); }

int64_t RemainingBytes(TStream& s) { return s.GetSize() - s.GetPosition(); }

void ReadTiffHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                  std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  int32_t count = 0;
  ReadTiffStream(&b, s, count, p, pr, m, {.Relative = true, .ParamsOnly = paramsOnly});
}
void WriteTiffHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WriteTiffStream(s, false, &b, p, pr);
}

void ReadGifHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  int32_t count = 0;
  GifReadStream(s, b, count, p, pr, paramsOnly, m, false);
}
void WriteGifHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  GifWriteStream(s, b, p, pr);
}

void ReadJpegHook(TImagingIO& io, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                  std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadJpegStream(s, nullptr, b, p, pr, paramsOnly, false, true, true, false, true, -1, io.GetNativePixelFormat());
}
void WriteJpegHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  PrepareJpegMarkers(p);
  WriteJpegStream(s, b, p, pr);
}

void ReadPcxHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  PcxReadStream(s, b, p, RemainingBytes(s), pr, paramsOnly);
}
void WritePcxHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  PcxWriteStream(s, b, p, pr);
}

void ReadDcxHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  DcxReadStream(s, b, p, pr, paramsOnly);
}
void WriteDcxHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  DcxInsertPage(s, b, p, pr);
}

void ReadBmpHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  const int64_t size = RemainingBytes(s);
  ReadBmpStream(s, b, size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size), p.BmpAlphaFlag == 0, m, false,
                paramsOnly, pr, p);
}
void WriteBmpHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WriteBmpStream(s, b, p, p.BmpAlphaFlag != 0, pr);
}

void ReadPngHook(TImagingIO& io, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadPngStream(s, b, p, pr, paramsOnly);
  if (!paramsOnly) io.SetBackground(RgbToColor(p.PngBackground));
}
void WritePngHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask* m) {
  WritePngStream(s, b, p, pr, m);
}

void ReadTgaHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  ReadTga(s, b, p, pr, paramsOnly, m, false);
}
void WriteTgaHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask* m) {
  WriteTga(s, b, p, pr, m);
}

void ReadIcoHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  ReadIcoStream(s, b, p, false, m, pr, paramsOnly);
}
void ReadCurHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  ReadCurStream(s, b, p, false, m, pr, paramsOnly);
}
void WriteIcoHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  // The leading sizes with a width; a zero width ends the list.
  size_t n = 0;
  while (n < p.IcoSizes.size() && p.IcoSizes[n].Width > 0) ++n;
  WriteIcoStream(s, b, p, std::span<const int32_t>(p.IcoBitCounts.data(), n),
                 std::span<const TIOIcoSize>(p.IcoSizes.data(), n), pr);
}

void ReadPnmHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadPnmStream(s, b, p, paramsOnly, pr);
}
void WritePnmHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WritePnmStream(s, b, p, pr);
}

void ReadWbmpHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                  std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadWbmpStream(s, b, p, paramsOnly, pr);
}
void WriteWbmpHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals&, ProgressRecord& pr, TIMMask*) {
  WriteWbmpStream(s, b, pr);
}

void ReadJ2kHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadJ2k(s, b, p, pr, paramsOnly);
}
void WriteJp2Hook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WriteJ2k(s, b, p, pr, 0);
}
void WriteJ2kHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WriteJ2k(s, b, p, pr, 1);
}

void ReadDicomHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                   std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadDicomStream(s, p, b, pr, paramsOnly);
}

// Without a view the merged image is the picture; a file of one layer
// gives that layer's transparency as the alpha channel, at its offset.
void ReadPsdHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  TPsdLayerList layers;
  // The layers serve only the transparency of a one-layer file below; with
  // or without an attached display control the merged image is the picture.
  ReadPsdStream(s, b, p, pr, false, paramsOnly ? nullptr : &layers);
  if (paramsOnly || IsAborting(pr) || layers.size() != 1 || p.GetExifThumbnail != 0 || b.IsEmpty()) return;
  TIMBitmap& layer = *layers.front().Bitmap;
  if (!layer.HasAlphaBitmap()) return;
  const int64_t ox = layers.front().OffsetX, oy = layers.front().OffsetY;
  TIMBitmap alpha;
  alpha.AssignFrom(*layer.GetAlphaBitmap());
  if (alpha.Width() != b.Width() || alpha.Height() != b.Height() || ox != 0 || oy != 0) {
    // Moved to the layer's offset (content at the bottom right, new values
    // 0), then cut or widened to the image (content at the top left).
    const int64_t w = alpha.Width() + ox, h = alpha.Height() + oy;
    if (ox < 0 || oy < 0 || w > kPsdMaxSide * 2 || h > kPsdMaxSide * 2) return;
    alpha.ResizeCanvas(static_cast<int32_t>(w), static_cast<int32_t>(h), 0, 0, 2, 2);
    alpha.ResizeCanvas(b.Width(), b.Height(), 0, 0, 0, 0);
  }
  b.GetAlphaBitmap()->AssignFrom(alpha);
  b.GetAlphaBitmap()->AllSet = false;
}

void ReadRawHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadRawStream(s, b, p, paramsOnly, pr);
}

void WritePsHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WritePsStream(s, b, p, pr);
}
void WritePdfHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WritePdfStream(s, b, p, pr);
}
// Without a view the picture is saved as the merged image, with no layers.
void WritePsdHook(TImagingIO&, TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WritePsdStream(s, p, pr, b, nullptr);
}

TIOLoadSteps LoadSteps(int32_t kind, bool resetDpi = true, bool equalize = true, bool tellView = true) {
  TIOLoadSteps steps;
  steps.FileKind = kind;
  steps.ResetDpi = resetDpi;
  steps.EqualizeDpi = equalize;
  steps.TellView = tellView;
  return steps;
}
TIOSaveSteps SaveSteps(int32_t kind, bool convert, bool alphaAsMask = false) {
  TIOSaveSteps steps;
  steps.FileKind = kind;
  steps.ConvertTo24 = convert;
  steps.AlphaAsMask = alphaAsMask;
  return steps;
}

const std::array<TIOFormatHooks, 19>& HookTable() {
  static const std::array<TIOFormatHooks, 19> table = {{
      {ioTIFF, &ReadTiffHook, LoadSteps(ioTIFF), &WriteTiffHook, SaveSteps(ioTIFF, false), kStreamHeaderTiff},
      {ioGIF, &ReadGifHook, LoadSteps(ioGIF, true, true, false), &WriteGifHook, SaveSteps(ioGIF, false)},
      {ioJPEG, &ReadJpegHook, LoadSteps(ioJPEG), &WriteJpegHook, SaveSteps(ioJPEG, true), kStreamHeaderJpeg, true},
      {ioPCX, &ReadPcxHook, LoadSteps(ioPCX), &WritePcxHook, SaveSteps(ioPCX, true), kStreamHeaderPcx},
      {ioBMP, &ReadBmpHook, LoadSteps(ioBMP), &WriteBmpHook, SaveSteps(ioBMP, false)},
      {ioICO, &ReadIcoHook, LoadSteps(ioICO), &WriteIcoHook, SaveSteps(ioICO, true)},
      {ioCUR, &ReadCurHook, LoadSteps(ioCUR), nullptr, {}},
      {ioPNG, &ReadPngHook, LoadSteps(ioPNG), &WritePngHook, SaveSteps(ioPNG, false, true)},
      {ioTGA, &ReadTgaHook, LoadSteps(ioTGA), &WriteTgaHook, SaveSteps(ioTGA, true, true)},
      {ioPXM, &ReadPnmHook, LoadSteps(ioPXM, true, true, false), &WritePnmHook, SaveSteps(ioPXM, true)},
      {ioWBMP, &ReadWbmpHook, LoadSteps(ioWBMP, true, false, false), &WriteWbmpHook, SaveSteps(ioWBMP, true)},
      {ioDCX, &ReadDcxHook, LoadSteps(ioDCX), &WriteDcxHook, SaveSteps(ioDCX, false), nullptr, false, true},
      // One page per save; a multi-page document is kept in PsJob and PdfJob.
      {ioPS, nullptr, {}, &WritePsHook, SaveSteps(ioPS, true)},
      {ioPDF, nullptr, {}, &WritePdfHook, SaveSteps(ioPDF, true)},
      {ioJP2, &ReadJ2kHook, LoadSteps(ioJP2), &WriteJp2Hook, SaveSteps(ioJP2, true)},
      {ioJ2K, &ReadJ2kHook, LoadSteps(ioJ2K), &WriteJ2kHook, SaveSteps(ioJ2K, true)},
      {ioDICOM, &ReadDicomHook, LoadSteps(ioDICOM, false, false, false), nullptr, {}},
      {ioPSD, &ReadPsdHook, LoadSteps(ioPSD), &WritePsdHook, SaveSteps(ioPSD, false)},
      {ioRAW, &ReadRawHook, LoadSteps(ioRAW), nullptr, {}},
  }};
  return table;
}

}  // namespace
}  // namespace detail

const TIOFormatHooks* FindFormatHooks(int32_t Kind) {
  for (const TIOFormatHooks& h : detail::HookTable())
    if (h.Kind == Kind) return &h;
  return nullptr;
}

int32_t SaveKindOfExtension(const std::string& LowerExt) {
  struct Entry {
    std::string_view Ext;
    int32_t Kind;
  };
  static constexpr Entry kEntries[] = {
      {".jpg", ioJPEG}, {".jpeg", ioJPEG}, {".jpe", ioJPEG},  {".jif", ioJPEG},   {".jp2", ioJP2},
      {".j2k", ioJ2K},  {".jpc", ioJ2K},   {".j2c", ioJ2K},   {".pcx", ioPCX},    {".dcx", ioDCX},
      {".gif", ioGIF},  {".tif", ioTIFF},  {".tiff", ioTIFF}, {".fax", ioTIFF},   {".g3f", ioTIFF},
      {".g3n", ioTIFF}, {".png", ioPNG},   {".bmp", ioBMP},   {".dib", ioBMP},    {".rle", ioBMP},
      {".tga", ioTGA},  {".targa", ioTGA}, {".vda", ioTGA},   {".icb", ioTGA},    {".vst", ioTGA},
      {".win", ioTGA},  {".pxm", ioPXM},   {".pbm", ioPXM},   {".pgm", ioPXM},    {".ppm", ioPXM},
      {".ico", ioICO},  {".wbmp", ioWBMP}, {".ps", ioPS},     {".eps", ioPS},     {".pdf", ioPDF},
      {".psd", ioPSD},
  };
  for (const Entry& e : kEntries)
    if (e.Ext == LowerExt) return e.Kind;
  return 0;
}
