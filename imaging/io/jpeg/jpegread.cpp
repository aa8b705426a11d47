// The JPEG reader: header, colour space, scaling, rows, markers and metadata.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "imaging/io/jpeg/jpegfilt.h"
#include "platform/codecs/jpegdecode.h"
#include "platform/codecs/jpegglue.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/jpeg/jpegprogress.h"
#include "imaging/io/metadata/exifblock.h"
#include "imaging/io/metadata/immarkers.h"
#include "imaging/io/metadata/imxmp.h"
#include "imaging/model/colour/imcolorrows.h"
#include "imaging/model/filters/imfilters.h"

namespace {

using jpeg_detail::TJpegDecompressor;
using jpeg_detail::TJpegRowProgress;

// The largest payload a marker can carry.
constexpr unsigned int kMarkerSaveLimit = 0xFFFF;
// JPEG data nest: an EXIF block holds a TIFF structure whose thumbnail is
// JPEG again. Deeper nesting than any real file has ends the read, so a
// crafted file cannot recurse until the stack runs out.
constexpr int kMaxNesting = 4;
thread_local int nesting = 0;

// A JPEG frame header holds each side in 16 bits.
constexpr int64_t kJpegMaxSide = 65535;
// JFIF density unit: dots per centimetre.
constexpr int kDensityPerCm = 2;
constexpr long double kCmPerInch = 2.54L;

// What the header decides about the decode.
struct TDecodePlan {
  J_COLOR_SPACE OutSpace = JCS_UNKNOWN;
  TIMPixelFormatKind Format = im24RGB;
  bool Supported = true;
};

TDecodePlan PlanColors(jpeg_decompress_struct& c, TIOParamsVals& Params, bool noColorConversion, bool native) {
  TDecodePlan plan;
  switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE:
      Params.JpegColorSpace = 1;
      Params.SamplesPerPixel = 1;
      plan.OutSpace = native ? JCS_GRAYSCALE : JCS_EXT_BGR;
      plan.Format = native ? im8g : im24RGB;
      break;
    case JCS_RGB:
    case JCS_YCbCr:
      Params.JpegColorSpace = c.jpeg_color_space == JCS_RGB ? 0 : 2;
      Params.SamplesPerPixel = 3;
      plan.OutSpace = JCS_EXT_BGR;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      Params.JpegColorSpace = c.jpeg_color_space == JCS_CMYK ? 3 : 4;
      Params.SamplesPerPixel = 4;
      plan.OutSpace = JCS_CMYK;
      plan.Format = native ? imCMYK : im24RGB;
      break;
    default:
      // Two-component and other unnamed layouts have no pixel format here;
      // decoding nothing and calling that success would hand back whatever
      // the bitmap held before.
      plan.Supported = false;
      break;
  }
  // The three components as stored, whichever of RGB or YCbCr the library
  // guessed (TIFF data whose photometric interpretation is RGB).
  if (noColorConversion && c.num_components == 3) plan.OutSpace = c.jpeg_color_space;
  c.out_color_space = plan.OutSpace;
  return plan;
}

// Quantization this fine (every step at most 8, as files saved at quality
// 97 and above have) is where the fast integer transform goes wrong by far
// more than a level: up to 33 levels of an ink at quality 100.
bool FineQuantization(const jpeg_decompress_struct& c) {
  bool any = false;
  for (const JQUANT_TBL* table : c.quant_tbl_ptrs) {
    if (table == nullptr) continue;
    any = true;
    for (UINT16 step : table->quantval)
      if (step > 8) return false;
  }
  return any;
}

// The method asked for; the fast integer one gives way to the accurate one
// on finely quantized files, whose pixels it would not give back.
void SetDctMethod(jpeg_decompress_struct& c, uint8_t method) {
  switch (method) {
    case 0: c.dct_method = JDCT_ISLOW; break;
    case 1: c.dct_method = FineQuantization(c) ? JDCT_ISLOW : JDCT_IFAST; break;
    case 2: c.dct_method = JDCT_FLOAT; break;
    default: break;
  }
}

void SetResolutionFromJfif(const jpeg_decompress_struct& c, TIOParamsVals& Params) {
  if (c.density_unit == 0 || c.density_unit == 1) {
    Params.SetDpiX(c.X_density);
    Params.SetDpiY(c.Y_density);
  } else if (c.density_unit == kDensityPerCm) {
    Params.SetDpiX(TruncClamp32(c.X_density * kCmPerInch));
    Params.SetDpiY(TruncClamp32(c.Y_density * kCmPerInch));
  }
}

// Scale denominator by JpegScale; 0 picks the smallest reduction that still
// covers the wanted Width x Height; 0 for values that keep the default.
int ScaleDenominator(const jpeg_decompress_struct& c, const TIOParamsVals& Params) {
  switch (Params.JpegScale) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    case 0: return jpeg_detail::CoveringJpegScale(c.image_width, c.image_height, Params.Width, Params.Height);
    default: return 0;
  }
}

// Saved markers into the list in file order, without the file's first APP0
// (its JFIF header, which the writer makes anew).
void CollectMarkers(jpeg_decompress_struct& c, TIMMarkerList& list) {
  list.Clear();
  bool firstApp0 = true;
  for (jpeg_saved_marker_ptr m = c.marker_list; m != nullptr; m = m->next) {
    if (m->marker == kMarkerAPP0 && firstApp0) {
      firstApp0 = false;
      continue;
    }
    list.AddMarker(m->marker, m->data, m->data_length);
  }
}

void ReadMarkerMetadata(TIMBitmap& Bitmap, TIOParamsVals& Params, bool pixelsDecoded) {
  TIMMarkerList& list = Params.JpegMarkers;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.MarkerType(i) == kMarkerAPP13 && Params.IptcRecords.ParseBlock(list.MarkerData(i), list.MarkerLength(i)))
      break;

  int32_t first = list.IndexOfMarker(kMarkerAPP1);
  if (first >= 0) {
    const int32_t jfifX = Params.DpiX;
    const int32_t jfifY = Params.DpiY;
    if (ParseExifBlock(list.MarkerData(first), list.MarkerLength(first), Params)) {
      // JFIF density 1 x 1 is an aspect ratio only: the resolution is then
      // EXIF's, which the TIFF structure reader already gives per inch (a
      // centimetre unit is converted there, so it is not converted again).
      if (jfifX != 1 || jfifY != 1) {
        const double exifX = Params.ExifXResolution;
        const double exifY = Params.ExifYResolution;
        Params.SetDpiX(jfifX);
        Params.SetDpiY(jfifY);
        Params.ExifXResolution = exifX;
        Params.ExifYResolution = exifY;
      }
      if (Params.JpegEnableAdjustOrientation && pixelsDecoded) ApplyExifOrientation(Bitmap, Params.ExifOrientation);
    }
  }
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.MarkerType(i) == kMarkerAPP1 && ReadXmpMarker(list.MarkerData(i), list.MarkerLength(i), Params)) break;
}

// The row loop. Returns the rows decoded; a set abort flag or a library
// error ends it.
int32_t DecodeRows(TJpegDecompressor& dec, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                   std::atomic<uint8_t>* aborting, const TDecodePlan& plan, bool profileInEffect, bool invertCmyk,
                   int32_t maxRows) {
  jpeg_decompress_struct& c = dec.Info();
  const int32_t width = static_cast<int32_t>(c.output_width);
  std::vector<uint8_t> buffer(static_cast<size_t>(width) * 4);
  TIMRowIccProfiles profiles;
  if (profileInEffect) {
    profiles.InputIccProfile = Params.InputICCProfile.get();
    profiles.DefaultICCProfile = &Params.DefaultICCProfile();
  }
  const TConvertRowsProc convert = ConvertRowsProc.load();
  // Adobe's APP14 marker says the samples are stored as 255 minus ink, as
  // the bitmap keeps them; without it they are ink amounts (TIFF's JPEG
  // strips), which the caller's switch asks to complement.
  const bool complementCmyk = invertCmyk && !c.saw_Adobe_marker;
  TJpegRowProgress progress(Progress, aborting, c.output_height);
  // Rows that need a conversion pass decode into the buffer first.
  const bool viaBuffer = (plan.OutSpace == JCS_CMYK && (plan.Format == im24RGB || complementCmyk)) ||
                         (plan.OutSpace == JCS_EXT_BGR && profileInEffect && c.jpeg_color_space != JCS_GRAYSCALE);
  const jpeg_detail::TJpegRowsResult rows = jpeg_detail::ReadJpegRows(
      dec, static_cast<uint32_t>(maxRows), 1,
      [&](uint32_t y) -> JSAMPROW {
        uint8_t* row = Bitmap.RowPointer(static_cast<int32_t>(y));
        return row == nullptr || !viaBuffer ? row : buffer.data();
      },
      [&](uint32_t y, uint32_t count) {
        if (viaBuffer) {
          uint8_t* row = Bitmap.RowPointer(static_cast<int32_t>(y));
          if (plan.OutSpace == JCS_CMYK) {
            if (complementCmyk)
              for (size_t i = 0; i < static_cast<size_t>(width) * 4; ++i) buffer[i] = static_cast<uint8_t>(~buffer[i]);
            if (plan.Format == imCMYK)
              std::memcpy(row, buffer.data(), static_cast<size_t>(width) * 4);
            else
              convert(buffer.data(), crfCMYKStored, row, crfBGR, width, profileInEffect ? &profiles : nullptr);
          } else {
            convert(buffer.data(), crfBGR, row, crfBGR, width, &profiles);
          }
        }
        return progress.Advance(static_cast<int32_t>(count));
      });
  return rows.Rows;
}

// Decodes into Bitmap; `rows` receives the rows decoded, also when the
// read then fails.
void ReadJpegBody(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                  std::atomic<uint8_t>* aborting, const TJpegReadOptions& Options, int32_t& rows) {
  rows = 0;
  TStream* const tables = Options.Tables;
  const bool paramsOnly = Options.ParamsOnly;
  int32_t maxRows = Options.MaxRows;
  if (Params.JpegGetExifThumbnail) {
    // The EXIF thumbnail instead of the image, when the file has one.
    if (Params.ExifThumbnail) Params.ExifThumbnail->ReleaseImage(true);
    Params.SetGetExifThumbnail(0);
    const int32_t wantedWidth = Params.Width;
    const int32_t wantedHeight = Params.Height;
    const int64_t start = Stream.GetPosition();
    TJpegReadOptions probe = Options;
    probe.ParamsOnly = true;
    probe.ReadMetadata = true;
    probe.ReadIcc = false;
    probe.MaxRows = -1;
    probe.NativePixelFormat = Params.IsNativePixelFormat != 0;
    int32_t probed = 0;
    ReadJpegBody(Stream, Bitmap, Params, Progress, aborting, probe, probed);
    Stream.SetPosition(start);
    Params.SetGetExifThumbnail(1);
    if (Params.ExifThumbnail && !Params.ExifThumbnail->IsEmpty()) {
      Bitmap.AssignFrom(*Params.ExifThumbnail);
      return;
    }
    Params.Width = wantedWidth;
    Params.Height = wantedHeight;
  }

  Params.JpegWarningCount = 0;
  Params.JpegWarningCode = 0;
  const int64_t start = FindJpegStart(Stream);
  if (start < 0) FailRead("no-jpeg", "no JPEG datastream start within 100 bytes");
  Stream.SetPosition(start);
  if (Options.ReadIcc) ReadJpegIccProfile(Stream, Params);
  const bool profileInEffect = Params.InputICCProfile != nullptr && IccProfileConversion.load();

  TJpegDecompressor dec;
  jpeg_decompress_struct& c = dec.Info();
  // The library's default scan and memory limits; each side within the 16
  // bits of a frame header and the pixel budget; and the datastream's bytes,
  // from its start to the end of the stream (every caller hands over a
  // stream that ends with its data: a file, a container's window, a strip
  // or fragment copied out), which must be enough for the blocks the header
  // declares (no fixed ratio of decoded to data bytes: a flat picture
  // compresses past any).
  jpeg_detail::TJpegLimits limits;
  limits.PixelBudget = kIOPixelBudget;
  limits.MaxSide = kJpegMaxSide;
  const int64_t streamBytes = Stream.GetSize() - start;
  limits.DataBytes = streamBytes > 0 ? streamBytes : -1;
  bool headerRead = false;
  bool decoding = false;
  // Why the decode stopped early; the final steps run first, then it is
  // raised for the entry guard to record.
  std::string failTag;
  std::string failMessage;
  std::vector<int64_t> failNumbers;
  auto libraryFailed = [&] {
    failTag = "jpeg-error";
    failMessage = jpeg_detail::JpegMessageText(dec.Error().ErrorCode);
  };
  do {
    if (!dec.Create(aborting)) {
      libraryFailed();
      break;
    }
    jpeg_detail::ApplyJpegLimits(dec, limits);
    int headerResult = 0;
    if (tables != nullptr && tables != &Stream) {
      dec.SetSource(*tables);
      if (!dec.ReadHeader(false, &headerResult)) {
        libraryFailed();
        break;
      }
    }
    dec.SetSource(Stream);
    bool saved = dec.SaveMarkers(kMarkerCOM, kMarkerSaveLimit);
    for (int m = 0; m < 16 && saved; ++m) saved = dec.SaveMarkers(kMarkerAPP0 + m, kMarkerSaveLimit);
    if (!saved || !dec.ReadHeader(true, &headerResult)) {
      libraryFailed();
      break;
    }
    if (aborting->load()) {
      failTag = "no-data";
      break;
    }
    headerRead = true;

    Params.BitsPerSample = 8;
    const TDecodePlan plan = PlanColors(c, Params, Options.NoColorConversion, Options.NativePixelFormat);
    SetDctMethod(c, Params.JpegDCTMethod);
    SetResolutionFromJfif(c, Params);
    Params.FreePalette();
    Params.JpegProgressive = c.progressive_mode ? 1 : 0;
    Params.JpegOriginalWidth = static_cast<int32_t>(c.image_width);
    Params.JpegOriginalHeight = static_cast<int32_t>(c.image_height);
    const int denominator = ScaleDenominator(c, Params);
    if (denominator > 0) {
      c.scale_num = 1;
      c.scale_denom = static_cast<unsigned int>(denominator);
    }
    Params.JpegScaleUsed = static_cast<int32_t>(c.scale_denom);
    if (paramsOnly) {
      Params.Width = static_cast<int32_t>(c.image_width);
      Params.Height = static_cast<int32_t>(c.image_height);
      break;
    }
    // Before any pixel memory: a layout we can place, and the limits.
    if (!plan.Supported) {
      failTag = "colour-space";
      break;
    }
    const jpeg_detail::TJpegHeaderVerdict verdict = jpeg_detail::CheckJpegHeader(c, limits);
    if (verdict == jpeg_detail::TJpegHeaderVerdict::TooShort) {
      // A few bytes that claim a large picture: refused before the library
      // allocates its buffers or the picture is made.
      const int64_t decoded = int64_t{c.image_width} * c.image_height * (PixelFormatBits[plan.Format] / 8);
      failTag = kIOTagRatio;
      failMessage = RatioMessage(limits.DataBytes, decoded);
      failNumbers = {limits.DataBytes, decoded};
      break;
    }
    if (verdict != jpeg_detail::TJpegHeaderVerdict::Ok) {
      failTag = verdict == jpeg_detail::TJpegHeaderVerdict::NoPixels    ? kIOTagBadSize
                : verdict == jpeg_detail::TJpegHeaderVerdict::SideLimit ? kIOTagFormatLimit
                                                                        : kIOTagBudget;
      failMessage = "image size " + std::to_string(c.image_width) + " x " + std::to_string(c.image_height);
      failNumbers = {c.image_width, c.image_height};
      break;
    }
    if (!dec.StartDecompress()) {
      libraryFailed();
      break;
    }
    decoding = true;
    Params.Width = static_cast<int32_t>(c.output_width);
    Params.Height = static_cast<int32_t>(c.output_height);
    if (!Bitmap.AllocateImage(Params.Width, Params.Height, plan.Format)) {
      failTag = kIOTagAlloc;
      break;
    }
    // MaxRows is a cap: a picture with fewer rows is read whole.
    if (maxRows < 0 || maxRows > Bitmap.Height()) maxRows = Bitmap.Height();
    rows = DecodeRows(dec, Bitmap, Params, Progress, aborting, plan, profileInEffect, Options.InvertCmyk, maxRows);
    if (dec.Error().ErrorCode >= 0) {
      libraryFailed();
    } else if (rows < maxRows) {
      failTag = aborting->load() ? kIOTagAborted : "too-few-rows";
    }
  } while (false);

  if (headerRead) CollectMarkers(c, Params.JpegMarkers);
  if (Options.DiscardIccMarkers && profileInEffect && Params.InputICCProfile->HasTransform()) {
    // The profile was applied to the pixels: it must not travel on.
    Params.InputICCProfile->FreeTransform();
    Params.InputICCProfile->Applied = true;
    for (int32_t i = Params.JpegMarkers.Count() - 1; i >= 0; --i)
      if (Params.JpegMarkers.MarkerType(i) == kMarkerAPP2) Params.JpegMarkers.DeleteMarker(i);
  }
  if (decoding && failTag.empty() && aborting->load() == 0) {
    dec.DetachAbortFlag();
    // A decode cut short by MaxRows is abandoned, not finished: finishing
    // would make the library complain about the rows never read.
    if (c.output_scanline < c.output_height)
      dec.AbortDecompress();
    else
      dec.FinishDecompress();
  }
  if (dec.Error().pub.num_warnings != 0) {
    Params.JpegWarningCount = static_cast<int32_t>(dec.Error().pub.num_warnings);
    Params.JpegWarningCode = dec.Error().WarningCode;
  }
  // Data that end inside the image leave the rest of it gray: the picture
  // is there, damaged. A single interleaved scan is decoded row by row (an
  // end found after the last row read is only a missing end marker, or
  // lies past the rows asked for); the scans of other files are all read
  // before the first row. Where the data end is the first thing said;
  // other damage the library warned of comes after it. Only a read that
  // succeeds is a damaged picture: a failed one is no picture at all.
  const int64_t endRow = dec.Error().EndOfDataRow;
  const bool noteDamage = Options.NoteDamage && decoding && failTag.empty() && aborting->load() == 0 && rows > 0;
  if (noteDamage && endRow >= 0) {
    const bool rowByRow = !c.progressive_mode && c.comps_in_scan == c.num_components;
    if (!rowByRow)
      NoteDamagedData(kIOTagDataEndScan, "the data end in scan " + std::to_string(dec.Error().EndOfDataScan),
                      {dec.Error().EndOfDataScan});
    else if (endRow < rows)
      NoteDamagedData(kIOTagDataEndRow,
                      "the data end after row " + std::to_string(endRow) + " of " + std::to_string(c.output_height),
                      {endRow, c.output_height});
  }
  if (Options.ReadMetadata) ReadMarkerMetadata(Bitmap, Params, !paramsOnly && rows > 0);
  if (noteDamage && dec.Error().DamageWarning[0] != 0) NoteDamagedData(dec.Error().DamageWarning);
  if (!failTag.empty()) FailRead(failTag, failMessage.empty() ? failTag : failMessage, std::move(failNumbers));
}

}  // namespace

int32_t ReadJpegStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                       const TJpegReadOptions& Options) {
  // The library needs an abort flag to point at even when the caller has none.
  std::atomic<uint8_t> localAbort{0};
  ProgressRecord local = Progress;
  ProgressRecord& progress = Progress.Aborting != nullptr ? Progress : local;
  if (Progress.Aborting == nullptr) local.Aborting = &localAbort;
  int32_t rows = 0;
  struct TNestingScope {
    TNestingScope() { ++nesting; }
    ~TNestingScope() { --nesting; }
  } scope;
  GuardReader(progress, [&] {
    if (nesting > kMaxNesting) FailRead("nesting");
    ReadJpegBody(Stream, Bitmap, Params, progress, progress.Aborting, Options, rows);
  });
  return rows;
}
