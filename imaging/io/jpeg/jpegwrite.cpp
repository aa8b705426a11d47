// The JPEG writer: settings from the parameters, the stored markers, rows.
#include <memory>
#include <vector>

#include "imaging/io/common/iocmykprofile.h"
#include "imaging/io/gif/writerimage.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "platform/codecs/jpegglue.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/jpeg/jpegprogress.h"
#include "imaging/model/colour/imcolorrows.h"
#include "imaging/model/colour/imicc.h"

namespace {

using jpeg_detail::TJpegCompressor;
using jpeg_detail::TJpegRowProgress;

constexpr uint8_t kMarkerApp2 = 0xE2;
constexpr uint8_t kMarkerApp14 = 0xEE;

jpeg_detail::TJpegCompressor::Settings SettingsFrom(const TIOParamsVals& Params) {
  TJpegCompressor::Settings s;
  switch (Params.JpegColorSpace) {
    case 1: s.JpegSpace = JCS_GRAYSCALE; break;
    case 2: s.JpegSpace = JCS_YCbCr; break;
    case 3:
      s.InputComponents = 4;
      s.InputSpace = JCS_CMYK;
      s.JpegSpace = JCS_CMYK;
      s.ForceJfif = true;
      break;
    case 4:
      s.InputComponents = 4;
      s.InputSpace = JCS_CMYK;
      s.JpegSpace = JCS_YCCK;
      break;
    default: s.JpegSpace = JCS_RGB; break;
  }
  s.DensityX = static_cast<uint16_t>(Params.DpiX != 0 ? Params.DpiX : DefaultDpiX);
  s.DensityY = static_cast<uint16_t>(Params.DpiY != 0 ? Params.DpiY : DefaultDpiY);
  switch (Params.JpegDCTMethod) {
    case 0: s.DctMethod = JDCT_ISLOW; break;
    case 1: s.DctMethod = JDCT_IFAST; break;
    case 2: s.DctMethod = JDCT_FLOAT; break;
    default: break;
  }
  s.Optimize = Params.JpegOptimalHuffman != 0;
  s.Smoothing = Params.JpegSmooth < 0 ? 0 : (Params.JpegSmooth > 100 ? 100 : Params.JpegSmooth);
  s.Quality = Params.JpegQuality;
  s.Progressive = Params.JpegProgressive != 0;
  return s;
}

[[noreturn]] void RaiseLibraryError(const jpeg_detail::TJpegErrorManager& err) {
  throw EIMJpegException(jpeg_detail::JpegMessageText(err.ErrorCode));
}

}  // namespace

void WriteJpegStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress) {
  std::atomic<uint8_t> localAbort{0};
  std::atomic<uint8_t>* aborting = Progress.Aborting != nullptr ? Progress.Aborting : &localAbort;

  TIMBitmap* source = &Bitmap;
  std::unique_ptr<TIMBitmap> converted;
  if (Bitmap.CurrentPixelFormat() != im24RGB && !Bitmap.IsEmpty()) {
    converted = ConvertedCopy(Bitmap, im24RGB);
    if (!converted || converted->IsEmpty()) {
      aborting->store(1);
      return;
    }
    source = converted.get();
  }
  const int32_t width = source->Width();
  const int32_t height = source->Height();
  if (width <= 0 || height <= 0) {
    aborting->store(1);
    return;
  }

  TJpegCompressor enc;
  if (!enc.Create(aborting)) RaiseLibraryError(enc.Error());
  enc.SetDest(Stream);
  if (aborting->load()) return;
  const TJpegCompressor::Settings settings = SettingsFrom(Params);
  if (!enc.Setup(width, height, settings) || !enc.StartCompress()) RaiseLibraryError(enc.Error());

  // CMYK rows are made here from RGB through the library's own CMYK
  // conversion: the file carries that conversion's profile, and a profile
  // among the stored markers (which described other ink values) is left out.
  const bool cmykInput = settings.InputComponents == 4;
  TIMMarkerList& list = Params.JpegMarkers;
  list.SortMarkers();
  auto isIcc = [&](int32_t i) {
    return list.MarkerType(i) == kMarkerApp2 && IsJpegIccChunk(list.MarkerData(i), list.MarkerLength(i));
  };
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (list.MarkerType(i) == kMarkerApp14) continue;  // the library writes its own
    if (cmykInput && isIcc(i)) continue;
    if (!enc.WriteMarker(list.MarkerType(i), list.MarkerData(i), static_cast<unsigned int>(list.MarkerLength(i))))
      RaiseLibraryError(enc.Error());
  }

  // The input profile travels in APP2 chunks (where readers look for it),
  // unless the stored markers carry one already or the pixels were
  // converted through it.
  bool hasIcc = false;
  for (int32_t i = 0; i < list.Count() && !cmykInput; ++i) hasIcc = hasIcc || isIcc(i);
  const TIMICC* profile = cmykInput ? CmykProfileToEmbed(Params, false) : Params.InputICCProfile.get();
  if (!hasIcc && profile != nullptr && profile->IsValid() && (cmykInput || !profile->Applied.load()))
    for (const std::vector<uint8_t>& chunk : JpegIccChunks(profile->RawData(), profile->RawLength()))
      if (!enc.WriteMarker(kMarkerApp2, chunk.data(), static_cast<unsigned int>(chunk.size())))
        RaiseLibraryError(enc.Error());

  std::vector<uint8_t> buffer(cmykInput ? static_cast<size_t>(width) * 4 : 0);
  const TConvertRowsProc convert = ConvertRowsProc.load();
  TJpegRowProgress progress(Progress, aborting, height);
  int32_t rows = 0;
  while (rows < height) {
    uint8_t* row = source->RowPointer(rows);
    JSAMPROW line = row;
    if (cmykInput) {
      convert(row, crfBGR, buffer.data(), crfCMYKStored, width, nullptr);
      line = buffer.data();
    }
    int put = enc.WriteScanlines(&line, 1);
    if (put < 0) RaiseLibraryError(enc.Error());
    rows += put;
    if (put == 0 || !progress.Advance(put)) break;
  }
  if (aborting->load() == 0 && !enc.FinishCompress()) RaiseLibraryError(enc.Error());
}
