// The format table: each format's row, with the codec calls (hooks) it
// makes with the options the component passes them.
#include "imaging/io/wrappers/ioformats.h"

#include <algorithm>
#include <climits>
#include <span>
#include <string_view>

#include "imaging/io/bmp/bmpfilt.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/gif/gifcodec.h"
#include "imaging/io/gif/gifcompose.h"
#include "imaging/io/ico/icofilt.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/dicom/dicomcodec.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/metafile/metatest.h"
#include "imaging/io/pdf/pdffilt.h"
#include "imaging/io/ps/psfilt.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/io/psp/pspcodec.h"
#include "imaging/io/pcd/pcdcodec.h"
#include "imaging/io/pcx/pcxcodec.h"
#include "imaging/io/png/pngcodec.h"
#include "imaging/io/pnm/pnmfilt.h"
#include "imaging/io/tga/tgacodec.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/wrappers/iodetect.h"
#include "imaging/io/wrappers/iojpegmarkers.h"
#include "imaging/io/wrappers/iooutsiderecord.h"

namespace detail {
namespace {

// Bytes from the stream position to its end (the data length some readers
// are given).
int64_t RemainingBytes(TStream& s) { return s.GetSize() - s.GetPosition(); }

// Behind a stream header the offsets count from the stream's start, as the
// writer put them; otherwise from where the TIFF data begin.
void ReadTiffRow(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, std::unique_ptr<TIMMask>& m,
                 bool paramsOnly, TIOLoadCall& call) {
  ReadTiffStream(&b, s, call.ImageCount, p, pr, m,
                 {.Relative = !call.BehindStreamHeader, .ParamsOnly = paramsOnly});
}
void ReadTiffHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                  std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  TIOLoadCall plain;
  ReadTiffRow(s, b, p, pr, m, paramsOnly, plain);
}
void LoadTiffHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, std::unique_ptr<TIMMask>& m,
                  TIOLoadCall& call) {
  ReadTiffRow(s, b, p, pr, m, false, call);
}
void WriteTiffHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WriteTiffStream(s, false, &b, p, pr);
}

// An animated file is read as it is shown, composed up to the wanted
// frame; its transparency comes as the bitmap's alpha channel.
void ReadGifHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadGifComposed(s, b, p, pr, paramsOnly);
}
void LoadGifHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, std::unique_ptr<TIMMask>&,
                 TIOLoadCall& call) {
  call.ImageCount = ReadGifComposed(s, b, p, pr, false, call.GifFrames);
}
// The colour a viewer shows around the picture: the transparent one when
// the frame has it, else the logical screen's background.
TIMRGB GifBackgroundOf(const TIOParamsVals& p) { return p.GifTransparent != 0 ? p.GifTranspColor : p.GifBackground; }
void WriteGifHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  GifWriteStream(s, b, p, pr);
}

void ReadJpegHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                  std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadJpegStream(s, b, p, pr,
                 {.ParamsOnly = paramsOnly, .ReadMetadata = true, .InvertCmyk = true, .ReadIcc = true,
                  .NativePixelFormat = p.IsNativePixelFormat != 0, .NoteDamage = true});
}
void WriteJpegHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  PrepareJpegMarkers(p);
  WriteJpegStream(s, b, p, pr);
}

void ReadPcxHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  PcxReadStream(s, b, p, RemainingBytes(s), pr, paramsOnly);
}
void WritePcxHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  PcxWriteStream(s, b, p, pr);
}

void ReadDcxHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  DcxReadStream(s, b, p, pr, paramsOnly);
}
void WriteDcxHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  DcxInsertPage(s, b, p, pr);
}

void ReadBmpHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  const int64_t size = RemainingBytes(s);
  ReadBmpStream(s, b, size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size), p.BmpAlphaFlag == 0, m, false,
                paramsOnly, pr, p);
}
void WriteBmpHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WriteBmpStream(s, b, p, p.BmpAlphaFlag != 0, pr);
}

void ReadPngHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadPngStream(s, b, p, pr, paramsOnly);
}
TIMRGB PngBackgroundOf(const TIOParamsVals& p) { return p.PngBackground; }
void WritePngHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask* m) {
  WritePngStream(s, b, p, pr, m);
}

void ReadTgaHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  ReadTga(s, b, p, pr, paramsOnly, m, false);
}
void WriteTgaHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask* m) {
  WriteTga(s, b, p, pr, m);
}

void ReadIcoHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  ReadIcoStream(s, b, p, false, m, pr, paramsOnly);
}
void ReadCurHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>& m, bool paramsOnly) {
  ReadCurStream(s, b, p, false, m, pr, paramsOnly);
}
void WriteIcoHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  // The leading sizes with a width; a zero width ends the list.
  size_t n = 0;
  while (n < p.IcoSizes.size() && p.IcoSizes[n].Width > 0) ++n;
  WriteIcoStream(s, b, p, std::span<const int32_t>(p.IcoBitCounts.data(), n),
                 std::span<const TIOIcoSize>(p.IcoSizes.data(), n), pr);
}

void ReadPnmHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadPnmStream(s, b, p, paramsOnly, pr);
}
void WritePnmHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WritePnmStream(s, b, p, pr);
}

void ReadWbmpHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                  std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadWbmpStream(s, b, p, paramsOnly, pr);
}
void WriteWbmpHook(TStream& s, TIMBitmap& b, TIOParamsVals&, ProgressRecord& pr, TIMMask*) {
  WriteWbmpStream(s, b, pr);
}

// JPEG 2000 and camera raw go through the outside-library record; without
// its codecs there is nothing to find and a load or save is aborted.
bool IsJp2FileTest(TStream& s) {
  const auto test = OutsideLibraryCodecs().IsJp2File;
  return test != nullptr && test(s);
}
bool IsJ2kCodeStreamTest(TStream& s) {
  const auto test = OutsideLibraryCodecs().IsJ2kCodeStream;
  return test != nullptr && test(s);
}
bool IsRawStreamTest(TStream& s) {
  const auto test = OutsideLibraryCodecs().IsRawStream;
  return test != nullptr && test(s);
}

void ReadJ2kHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  if (const auto read = OutsideLibraryCodecs().ReadJ2k) {
    read(s, b, p, pr, paramsOnly);
  } else {
    SetAborting(pr);
  }
}
void WriteJ2kAs(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, int32_t formatId) {
  if (const auto write = OutsideLibraryCodecs().WriteJ2k) {
    write(s, b, p, pr, formatId);
  } else {
    SetAborting(pr);
  }
}
void WriteJp2Hook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WriteJ2kAs(s, b, p, pr, 0);
}
void WriteJ2kHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WriteJ2kAs(s, b, p, pr, 1);
}

void ReadDicomHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                   std::unique_ptr<TIMMask>&, bool paramsOnly) {
  ReadDicomStream(s, p, b, pr, paramsOnly);
}

// The merged image is the picture, and a file of one layer gives that
// layer's transparency as the alpha channel, at its offset. (With
// PsdLoadLayers and an attached display control the component's load frame
// hands the file's layers to the view instead.)
void ReadPsdHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  TPsdLayerList layers;
  // The layers serve only the transparency of a one-layer file below.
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

void ReadRawHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                 std::unique_ptr<TIMMask>&, bool paramsOnly) {
  if (const auto read = OutsideLibraryCodecs().ReadRawStream) {
    read(s, b, p, paramsOnly, pr);
  } else {
    SetAborting(pr);
  }
}

void ReadPcdHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, std::unique_ptr<TIMMask>&,
                 bool paramsOnly) {
  ReadPcd(s, b, p, pr, paramsOnly);
}

void ReadPspHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, std::unique_ptr<TIMMask>& m,
                 bool paramsOnly) {
  ReadPsp(s, b, p, pr, paramsOnly, m);
}

void WritePsHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WritePsStream(s, b, p, pr);
}
void WritePdfHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
  WritePdfStream(s, b, p, pr);
}
// The picture as the merged image, with no layers (a display control's
// layers are saved by the component's save frame).
void WritePsdHook(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, TIMMask*) {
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

// A row read through the component's own load and save frames.
TIOFormatRow Codec(int32_t kind, const char* name, uint16_t pages, std::vector<TIOExtension> extensions,
                   std::vector<TIOSniff> sniffs, TIOHookReader reader, TIOLoadSteps load, TIOHookWriter writer,
                   TIOSaveSteps save) {
  TIOFormatRow row;
  row.Kind = kind;
  row.Name = name;
  row.DialogPages = pages;
  row.Extensions = std::move(extensions);
  row.Sniffs = std::move(sniffs);
  row.Route = reader != nullptr ? TIOLoadRoute::Codec : TIOLoadRoute::None;
  row.Reader = reader;
  row.Load = load;
  row.Writer = writer;
  row.Save = save;
  return row;
}

// A row loaded elsewhere (metafile import, a view), or not at all.
TIOFormatRow Other(int32_t kind, const char* name, std::vector<TIOExtension> extensions, std::vector<TIOSniff> sniffs,
                   TIOLoadRoute route) {
  TIOFormatRow row;
  row.Kind = kind;
  row.Name = name;
  row.Extensions = std::move(extensions);
  row.Sniffs = std::move(sniffs);
  row.Route = route;
  return row;
}

std::vector<TIOFormatRow> MakeTable() {
  constexpr uint8_t L = euLoad, S = euSave, LS = euLoadSave;
  std::vector<TIOFormatRow> t;
  // Registry order: it decides which record an extension finds first.
  t.push_back(Codec(ioTIFF, "TIFF Bitmap", iopgTIFF,
                    {{"tif", LS}, {"tiff", LS}, {"fax", LS}, {"g3n", LS}, {"g3f", LS},
                     {"xif", L}},
                    {{7, &HasTiffStreamHeader}, {8, &IsTiffNotRaw}}, &ReadTiffHook, LoadSteps(ioTIFF), &WriteTiffHook,
                    SaveSteps(ioTIFF, false)));
  t.back().Loader = &LoadTiffHook;
  t.back().HeaderMagic = kStreamHeaderTiff;
  t.back().Keeps = {im1g, im8g, im8p, im24RGB};
  t.back().PictureSize = &ReadTiffPictureSize;
  t.push_back(Codec(ioGIF, "CompuServe Bitmap", iopgGIF, {{"gif", LS}}, {{2, &IsGifSignature}}, &ReadGifHook,
                    LoadSteps(ioGIF, true, true, false), &WriteGifHook, SaveSteps(ioGIF, false)));
  t.back().Loader = &LoadGifHook;
  t.back().LoadBackground = &GifBackgroundOf;
  t.back().Keeps = {im1g, im8p, im24RGB};
  t.back().PictureSize = &ReadGifPictureSize;
  t.push_back(Codec(ioJPEG, "JPEG Bitmap", iopgJPEG,
                    {{"jpg", LS}, {"jpeg", LS}, {"jpe", LS}, {"jif", LS}},
                    {{1, &HasJpegStreamHeader}, {15, &IsJpegNear}}, &ReadJpegHook, LoadSteps(ioJPEG), &WriteJpegHook,
                    SaveSteps(ioJPEG, true)));
  t.back().HeaderMagic = kStreamHeaderJpeg;
  t.back().AlwaysSniffHeader = true;
  t.back().Keeps = {im8g, im24RGB};
  t.back().Lossy = true;
  t.back().PictureSize = &ReadJpegPictureSize;
  t.push_back(Codec(ioPCX, "PaintBrush", iopgPCX, {{"pcx", LS}},
                    {{3, &HasPcxStreamHeader}, {4, &HasOldPcxStreamHeader}, {6, &IsPcxSignature}}, &ReadPcxHook,
                    LoadSteps(ioPCX), &WritePcxHook, SaveSteps(ioPCX, true)));
  t.back().HeaderMagic = kStreamHeaderPcx;
  t.back().HeaderOnlyAfterSuccess = true;
  t.back().HeaderLengthIsDataLength = true;
  t.back().Keeps = {im1g, im8p, im24RGB};
  t.push_back(Codec(ioBMP, "Windows Bitmap", iopgBMP,
                    {{"bmp", LS}, {"dib", LS}, {"rle", LS}},
                    {{5, &IsBmpSignature}}, &ReadBmpHook, LoadSteps(ioBMP), &WriteBmpHook, SaveSteps(ioBMP, false)));
  t.back().Keeps = {im1g, im8p, im24RGB};
  t.back().PictureSize = &ReadBmpPictureSize;
  t.push_back(Codec(ioICO, "Windows Icon", 0, {{"ico", LS}}, {{11, &IsIcoStream}}, &ReadIcoHook,
                    LoadSteps(ioICO), &WriteIcoHook, SaveSteps(ioICO, true)));
  t.back().Keeps = {im24RGB};
  t.push_back(Codec(ioCUR, "Windows Cursor", 0, {{"cur", L}}, {{12, &IsCurStream}}, &ReadCurHook, LoadSteps(ioCUR),
                    nullptr, {}));
  t.push_back(Codec(ioPNG, "Portable Network Graphics", iopgPNG, {{"png", LS}}, {{9, &IsPngSized}},
                    &ReadPngHook, LoadSteps(ioPNG), &WritePngHook, SaveSteps(ioPNG, false, true)));
  t.back().LoadBackground = &PngBackgroundOf;
  t.back().Keeps = {im1g, im8g, im8p, im24RGB};
  t.back().PictureSize = &ReadPngPictureSize;
  t.push_back(Codec(ioDICOM, "DICOM Bitmap", 0, {{"dcm", L}, {"dic", L}, {"dicom", L}}, {{10, &IsDicomStream}},
                    &ReadDicomHook, LoadSteps(ioDICOM, false, false, false), nullptr, {}));
  t.push_back(Other(ioWMF, "Windows Metafile", {{"wmf", L}}, {{20, &IsWmfStream}},
                    TIOLoadRoute::Metafile));
  t.push_back(Other(ioEMF, "Enhanced Windows Metafile", {{"emf", L}}, {{21, &IsEmfStream}},
                    TIOLoadRoute::Metafile));
  t.push_back(Codec(ioTGA, "Targa Bitmap", iopgTGA,
                    {{"tga", LS}, {"targa", LS}, {"vda", LS}, {"icb", LS}, {"vst", LS}, {"pix", L}, {"win", S}},
                    {{13, &IsTargaStream}}, &ReadTgaHook, LoadSteps(ioTGA), &WriteTgaHook,
                    SaveSteps(ioTGA, true, true)));
  t.back().Keeps = {im8p, im24RGB};
  t.push_back(Codec(ioPXM, "Portable Pixmap, GrayMap, BitMap", 0, {{"pxm", LS}, {"ppm", LS}, {"pgm", LS}, {"pbm", LS}},
                    {{14, &IsPnmStream}}, &ReadPnmHook, LoadSteps(ioPXM, true, true, false), &WritePnmHook,
                    SaveSteps(ioPXM, true)));
  t.back().FileKeepsRGB48 = true;
  t.back().Keeps = {im1g, im8g, im24RGB};
  t.push_back(Codec(ioWBMP, "Wireless Bitmap", 0, {{"wbmp", LS}}, {}, &ReadWbmpHook,
                    LoadSteps(ioWBMP, true, false, false), &WriteWbmpHook, SaveSteps(ioWBMP, true)));
  t.back().ReadOnlyByKind = true;
  t.back().Keeps = {im1g};
  t.push_back(Codec(ioJP2, "JPEG2000", iopgJ2000, {{"jp2", LS}}, {{16, &IsJp2FileTest}}, &ReadJ2kHook, LoadSteps(ioJP2),
                    &WriteJp2Hook, SaveSteps(ioJP2, true)));
  t.back().Keeps = {im1g, im8g, im24RGB};
  t.back().Lossy = true;
  t.push_back(Codec(ioJ2K, "JPEG2000 Code Stream", iopgJ2000, {{"j2k", LS}, {"jpc", LS}, {"j2c", LS}},
                    {{17, &IsJ2kCodeStreamTest}}, &ReadJ2kHook, LoadSteps(ioJ2K), &WriteJ2kHook, SaveSteps(ioJ2K, true)));
  t.back().Keeps = {im1g, im8g, im24RGB};
  t.back().Lossy = true;
  // One page per save; a multi-page document is kept in PsJob and PdfJob.
  t.push_back(Codec(ioPS, "PostScript Level 2", 0, {{"ps", LS}, {"eps", LS}}, {}, nullptr, {}, &WritePsHook,
                    SaveSteps(ioPS, true)));
  t.push_back(Codec(ioPDF, "Adobe PDF", 0, {{"pdf", LS}}, {}, nullptr, {}, &WritePdfHook, SaveSteps(ioPDF, true)));
  t.push_back(Codec(ioDCX, "Multipage PCX", 0, {{"dcx", LS}}, {{19, &IsDcxStream}}, &ReadDcxHook, LoadSteps(ioDCX),
                    &WriteDcxHook, SaveSteps(ioDCX, false)));
  t.back().EmptyStreamFirst = true;
  t.back().Keeps = {im1g, im8p, im24RGB};
  // Last in the detector, since it is the dearest: the raw decoder
  // identifies the file.
  t.push_back(Codec(ioRAW, "Camera RAW", 0,
                    {{"crw", L}, {"cr2", L}, {"nef", L}, {"raw", L}, {"pef", L}, {"raf", L}, {"x3f", L},
                     {"bay", L}, {"orf", L}, {"srf", L}, {"mrw", L}, {"dcr", L}, {"sr2", L}},
                    {{kDetectAfterRecords, &IsRawStreamTest}}, &ReadRawHook, LoadSteps(ioRAW), nullptr, {}));
  t.push_back(Codec(ioPSD, "Photoshop PSD", 0, {{"psd", LS}}, {{22, &IsPsdStream}},
                    &ReadPsdHook, LoadSteps(ioPSD), &WritePsdHook, SaveSteps(ioPSD, false)));
  t.back().Keeps = {im1g, im8g, im8p, im24RGB};
  t.back().PictureSize = &ReadPsdPictureSize;
  t.push_back(Other(ioIMV, "Vectorial objects", {{"imv", L}}, {{23, &IsIMVStream}}, TIOLoadRoute::View));
  t.push_back(Other(ioLYR, "Layers", {{"lyr", L}}, {{24, &IsLayersStream}}, TIOLoadRoute::View));
  t.push_back(Other(ioALL, "Layers and objects", {{"all", L}}, {{25, &IsLayersAndObjectsStream}}, TIOLoadRoute::View));
  // Kinds without a registry record.
  t.push_back(Other(ioAVI, nullptr, {}, {{18, &IsAviStream}}, TIOLoadRoute::None));
  // Photo-CD and Paint Shop Pro files are read only where a kind names them
  // (the gallery does, by its extensions).
  t.push_back(Codec(ioPCD, nullptr, 0, {}, {}, &ReadPcdHook, LoadSteps(ioPCD), nullptr, {}));
  t.back().ReadOnlyByKind = true;
  t.push_back(Codec(ioPSP, nullptr, 0, {}, {}, &ReadPspHook, LoadSteps(ioPSP), nullptr, {}));
  t.back().ReadOnlyByKind = true;
  // Headerless raw pixels are read by their own operations only.
  t.push_back(Other(ioRawPixels, nullptr, {}, {}, TIOLoadRoute::None));
  return t;
}

}  // namespace
}  // namespace detail

TOutsideLibraryCodecs& OutsideLibraryCodecs() {
  static TOutsideLibraryCodecs codecs;
  return codecs;
}

const std::vector<TIOFormatRow>& FormatTable() {
  static const std::vector<TIOFormatRow> table = detail::MakeTable();
  return table;
}

const TIOFormatRow* FindFormatRow(int32_t Kind) {
  if (Kind == ioUnknown) return nullptr;
  for (const TIOFormatRow& row : FormatTable())
    if (row.Kind == Kind) return &row;
  return nullptr;
}

bool ReadPictureSize(TStream& Stream, TIOPictureSize& Size) {
  const int64_t start = Stream.GetPosition();
  for (const TIOFormatRow& row : FormatTable()) {
    if (row.PictureSize == nullptr) continue;
    TIOPictureSize size;
    bool known = false;
    try {
      known = row.PictureSize(Stream, size);
    } catch (...) {
      // Data the entry cannot read are no header of its format.
    }
    Stream.SetPosition(start);
    if (!known) continue;
    if (size.Width < 1 || size.Height < 1) return false;
    Size = size;
    return true;
  }
  return false;
}

int32_t SaveKindOfExtension(const std::string& LowerExt) {
  if (LowerExt.size() < 2 || LowerExt[0] != '.') return 0;
  const std::string_view ext = std::string_view(LowerExt).substr(1);
  for (const TIOFormatRow& row : FormatTable())
    for (const TIOExtension& e : row.Extensions)
      if ((e.Uses & euSave) != 0 && ext == e.Ext) return row.Kind;
  return 0;
}
