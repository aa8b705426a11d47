// WriteTiff: the parameters decide the sample layout, the compression and
// the tags; a new little-endian file is written, or one image is inserted
// into an existing little-endian file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "imaging/io/common/imencode.h"
#include "imaging/io/common/iocmykprofile.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/gif/writerimage.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/metadata/imannot.h"
#include "imaging/io/tiff/tiffexiffields.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/tiff/tifftags.h"
#include "imaging/io/tiff/tiffwritestrips.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/model/colour/imicc.h"
#include "imaging/model/quant/neurquant.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

// RATIONAL values, or SRATIONAL ones (type 10) when Signed.
void AddRationals(TiffTagList& list, uint16_t tag, const double* values, size_t count, bool Signed = false) {
  TiffLEBytes bytes;
  for (size_t i = 0; i < count; ++i) {
    int32_t den = 1;
    const int32_t num = DoubleToRational(den, values[i]);
    bytes.Put32(static_cast<uint32_t>(num));
    bytes.Put32(static_cast<uint32_t>(den));
  }
  list.AddDataTag(tag, Signed ? kFieldSRational : kFieldRational, static_cast<uint32_t>(count), bytes.Data(),
                  static_cast<int64_t>(bytes.Size()));
}

void AddRational(TiffTagList& list, uint16_t tag, double value, bool Signed = false) {
  AddRationals(list, tag, &value, 1, Signed);
}

bool AnyNonZero(const double* values, size_t count) {
  return std::any_of(values, values + count, [](double v) { return v != 0; });
}

// UNDEFINED bytes: the text cut or padded with NULs to Size bytes.
void AddUndefinedTag(TiffTagList& list, uint16_t tag, std::string text, size_t Size) {
  text.resize(Size, '\0');
  list.AddDataTag(tag, kFieldUndefined, static_cast<uint32_t>(Size), text.data(), static_cast<int64_t>(Size));
}

// A text without the NULs a file may have left at its end.
std::string WithoutTrailingNuls(std::string text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// The maker-note block rebuilt with the entries whose data stay below
// `limit` bytes, each entry's data copied from inside the old block only,
// padded to an even length; out-of-line values become the absolute
// positions their data will have.
void AddMakerNoteTag(TiffTagList& list, TStream& stream, uint8_t& aborting, TIMTagsHandler& handler, int64_t limit) {
  const int64_t oldSize = handler.Data.GetSize();
  if (oldSize < 12) return;
  const uint8_t* old = handler.Data.Memory();
  handler.ParseTags();
  struct Kept {
    TIMTagEntry e;
    int64_t size;
  };
  std::vector<Kept> kept;
  for (const TIMTagEntry& e : handler.Tags()) {
    const int64_t size = int64_t{e.Count} * TiffTypeSize(e.FieldType);
    if (size >= limit) continue;
    if (size > 4 && (int64_t{e.ValueOrOffset} + size > oldSize)) continue;
    kept.push_back({e, size});
  }
  const int64_t start = AlignToEven(stream, aborting);
  // Count and entries first; each entry's data go behind them.
  TiffLEBytes block;
  block.Bytes.assign(2 + 12 * kept.size(), 0);
  block.Put16At(0, static_cast<uint32_t>(kept.size()));
  for (size_t i = 0; i < kept.size(); ++i) {
    const Kept& k = kept[i];
    uint32_t value = k.e.ValueOrOffset;
    if (k.size > 4) {
      value = static_cast<uint32_t>(start + static_cast<int64_t>(block.Size()));
      block.Bytes.insert(block.Bytes.end(), old + k.e.ValueOrOffset, old + k.e.ValueOrOffset + k.size);
      if (block.Size() % 2 != 0) block.Bytes.push_back(0);
    }
    const size_t at = 2 + 12 * i;
    block.Put16At(at, k.e.Tag);
    block.Put16At(at + 2, k.e.FieldType);
    block.Put32At(at + 4, k.e.Count);
    block.Put32At(at + 8, value);
  }
  list.AddDataTag(kTagMakerNote, kFieldUndefined, static_cast<uint32_t>(block.Size()), block.Data(),
                  static_cast<int64_t>(block.Size()));
}

int64_t WriteSubIfd(TiffTagList& sub) { return sub.WriteIfd(0); }

// The EXIF and GPS tags, each with its standard type and count, and each
// only when its field holds a value (unset fields are 0, -1 or empty): a
// zero or empty entry is malformed for many tags and claims a value the
// picture never had. Here: the image directory's share of them.
void AddExifImageTags(TiffTagList& image, TIOParamsVals& p, bool InJpeg) {
  image.AddAsciiTag(kTagImageDescription, p.ExifImageDescription);
  // The resolutions are required: the picture's own when none was stored.
  const double dpiX = p.ExifXResolution != 0 ? p.ExifXResolution : (p.DpiX > 0 ? p.DpiX : DefaultDpiX);
  const double dpiY = p.ExifYResolution != 0 ? p.ExifYResolution : (p.DpiY > 0 ? p.DpiY : DefaultDpiY);
  image.AddRationalTag(kTagXResolution, 1, TruncClamp32(dpiX));
  image.AddRationalTag(kTagYResolution, 1, TruncClamp32(dpiY));
  if (p.TiffOrientation >= kOrientationTopLeft && p.TiffOrientation <= kOrientationLeftBottom)
    image.AddShortTag(kTagOrientation, static_cast<uint16_t>(p.TiffOrientation));
  image.AddShortTag(kTagResolutionUnit, kResolutionUnitInch);
  image.AddAsciiTag(kTagSoftware, p.ExifSoftware);
  for (const auto& [tag, field] : kExifXPTexts) image.AddWideStringTag(tag, p.*field);
  image.AddAsciiTag(kTagArtist, p.ExifArtist);
  image.AddAsciiTag(kTagMake, p.ExifMake);
  image.AddAsciiTag(kTagModel, p.ExifModel);
  image.AddAsciiTag(kTagDateTime, p.ExifDateTime);
  if (AnyNonZero(p.ExifWhitePoint.data(), 2)) AddRationals(image, kTagWhitePoint, p.ExifWhitePoint.data(), 2);
  // Required in a JPEG file: the JPEG library's chroma samples are centred.
  if (p.ExifYCbCrPositioning == kYCbCrCentred || p.ExifYCbCrPositioning == kYCbCrCosited)
    image.AddShortTag(kTagYCbCrPositioning, static_cast<uint16_t>(p.ExifYCbCrPositioning));
  else if (InJpeg)
    image.AddShortTag(kTagYCbCrPositioning, kYCbCrCentred);
  if (AnyNonZero(p.ExifPrimaryChromaticities.data(), 6))
    AddRationals(image, kTagPrimaryChromaticities, p.ExifPrimaryChromaticities.data(), 6);
  if (AnyNonZero(p.ExifYCbCrCoefficients.data(), 3))
    AddRationals(image, kTagYCbCrCoefficients, p.ExifYCbCrCoefficients.data(), 3);
  if (AnyNonZero(p.ExifReferenceBlackWhite.data(), 6))
    AddRationals(image, kTagReferenceBlackWhite, p.ExifReferenceBlackWhite.data(), 6);
  image.AddAsciiTag(kTagCopyright, p.ExifRightsNotice);
}

// The EXIF directory, written at once; its position.
int64_t WriteExifDirectory(TStream& stream, uint8_t& aborting, TIOParamsVals& p, bool InJpeg) {
  TiffTagList exif(stream, aborting);
  for (const auto& [tag, field] : kExifRationals)
    if (p.*field != 0) AddRational(exif, tag, p.*field, IsSignedExifRational(tag));
  if (p.ExifDigitalZoomRatio != -1) AddRational(exif, kTagDigitalZoomRatio, p.ExifDigitalZoomRatio);
  for (const auto& [tag, field] : kExifShorts) {
    const int32_t value = p.*field;
    if (value == 0) continue;
    if (tag == kTagFileSource || tag == kTagSceneType) {
      // File source and scene type are one UNDEFINED byte.
      const uint8_t b = static_cast<uint8_t>(value);
      exif.AddDataTag(tag, kFieldUndefined, 1, &b, 1);
    } else if ((tag == kTagPixelXDimension || tag == kTagPixelYDimension) && (value < 0 || value > 0xFFFF)) {
      exif.AddLongTag(tag, static_cast<uint32_t>(value));
    } else {
      exif.AddShortTag(tag, static_cast<uint16_t>(value));
    }
  }
  for (const auto& [tag, field] : kExifOptionalShorts)
    if (p.*field != -1) exif.AddShortTag(tag, static_cast<uint16_t>(p.*field));
  if (p.ExifISOSpeedRatings[0] != 0) {
    std::vector<uint16_t> iso{static_cast<uint16_t>(p.ExifISOSpeedRatings[0])};
    if (p.ExifISOSpeedRatings[1] != 0) iso.push_back(static_cast<uint16_t>(p.ExifISOSpeedRatings[1]));
    exif.AddShortsTag(kTagIsoSpeedRatings, iso);
  }
  // The version is required; four digit characters, no NUL.
  const std::string version = WithoutTrailingNuls(p.ExifExifVersion);
  AddUndefinedTag(exif, kTagExifVersion, version.empty() ? std::string("0230") : version, 4);
  // Required in a JPEG file, with their standard values when unset:
  // Flashpix 1.0, colour space "uncalibrated" (nothing is claimed), and the
  // components Y, Cb, Cr in that order.
  if (!WithoutTrailingNuls(p.ExifFlashPixVersion).empty())
    AddUndefinedTag(exif, kTagFlashpixVersion, p.ExifFlashPixVersion, 4);
  else if (InJpeg)
    AddUndefinedTag(exif, kTagFlashpixVersion, "0100", 4);
  if (InJpeg && p.ExifColorSpace == 0) exif.AddShortTag(kTagColorSpace, kColorSpaceUncalibrated);
  if (InJpeg) AddUndefinedTag(exif, kTagComponentsConfiguration, std::string("\1\2\3\0", 4), 4);
  for (const auto& [tag, field] : kExifTexts) exif.AddAsciiTag(tag, p.*field);
  if (!p.ExifUserComment.empty()) {
    // An 8-byte character code, then the text without a terminator.
    std::string code = p.ExifUserCommentCode.empty() ? std::string("ASCII", 5) : p.ExifUserCommentCode;
    code.resize(8, '\0');
    AddUndefinedTag(exif, kTagUserComment, code + p.ExifUserComment, 8 + p.ExifUserComment.size());
  }
  AddMakerNoteTag(exif, stream, aborting, p.ExifMakerNote, 1024);
  return WriteSubIfd(exif);
}

// The GPS directory, written at once; its position.
int64_t WriteGpsDirectory(TStream& stream, uint8_t& aborting, TIOParamsVals& p) {
  TiffTagList gps(stream, aborting);
  std::string gpsVersion = DottedTextToBytes(p.ExifGPSVersionID);
  gpsVersion.resize(4, '\0');
  gps.AddInlineByteTag(kGpsTagVersionId, gpsVersion);
  for (const auto& [tag, field] : kGpsReferences) gps.AddAsciiTag(tag, WithoutTrailingNuls(p.*field));
  // A coordinate or measure is written when it is not zero or when its
  // reference (the tag before it) is set: 0 degrees is a place.
  auto referenced = [&p](uint16_t tag) {
    for (const auto& [refTag, field] : kGpsReferences)
      if (refTag + 1 == tag && refTag != kGpsTagMeasureMode) return !WithoutTrailingNuls(p.*field).empty();
    return false;
  };
  for (const auto& [tag, field] : kGpsTriples)
    if (AnyNonZero((p.*field).data(), 3) || referenced(tag) || (tag == kGpsTagTimeStamp && !p.ExifGPSDateStamp.empty()))
      AddRationals(gps, tag, (p.*field).data(), 3);
  const int32_t altitudeRef = StrToIntDef(p.ExifGPSAltitudeRef, 0);
  for (const auto& [tag, field] : kGpsRationals)
    if (p.*field != 0 || referenced(tag) || (tag == kGpsTagAltitude && altitudeRef != 0))
      AddRational(gps, tag, p.*field);
  if (p.ExifGPSAltitude != 0 || altitudeRef != 0) gps.AddByteTag(kGpsTagAltitudeRef, static_cast<uint8_t>(altitudeRef));
  for (const auto& [tag, field] : kGpsTexts) gps.AddAsciiTag(tag, p.*field);
  return WriteSubIfd(gps);
}

void AddExifTags(TiffTagList& image, TStream& stream, uint8_t& aborting, TIOParamsVals& p, bool InJpeg) {
  AddExifImageTags(image, p, InJpeg);
  image.AddLongTag(kTagExifIfd, static_cast<uint32_t>(WriteExifDirectory(stream, aborting, p, InJpeg)));
  if (p.ExifGPSVersionID.empty()) return;
  image.AddLongTag(kTagGpsIfd, static_cast<uint32_t>(WriteGpsDirectory(stream, aborting, p)));
}

// `cmyk`: the strips hold CMYK, whose profile is the one their ink values
// are in (none for the plain formula) rather than whatever profile the
// picture was read with.
void AddMetadataTags(TiffTagList& list, TIOParamsVals& p, bool cmyk, bool cmykAsHeld) {
  std::vector<uint8_t> iptc = p.IptcRecords.BuildBlock(false);
  if (!iptc.empty()) {
    // LONG values: the block padded to whole values.
    const uint32_t count = static_cast<uint32_t>((iptc.size() + 3) / 4);
    iptc.resize(size_t{count} * 4, 0);
    list.AddDataTag(kTagIptc, kFieldLong, count, iptc.data(), static_cast<int64_t>(iptc.size()));
  }
  if (!p.XmpPacket.empty())
    list.AddDataTag(kTagXmp, kFieldByte, static_cast<uint32_t>(p.XmpPacket.size()), p.XmpPacket.data(),
                    static_cast<int64_t>(p.XmpPacket.size()));
  if (p.ImagingAnnot != nullptr) {
    const std::vector<uint8_t> annot = WriteAnnotations(*p.ImagingAnnot);
    if (!annot.empty())
      list.AddDataTag(kTagImagingAnnotations, kFieldByte, static_cast<uint32_t>(annot.size()), annot.data(),
                      static_cast<int64_t>(annot.size()));
  }
  const TIMICC* profile = cmyk ? CmykProfileToEmbed(p, cmykAsHeld) : p.InputICCProfile.get();
  if (profile != nullptr && profile->IsValid() && (cmyk || !profile->Applied.load()))
    list.AddDataTag(kTagIccProfile, kFieldUndefined, static_cast<uint32_t>(profile->RawLength()),
                    profile->RawData(), profile->RawLength());
}

uint32_t Read32LE(TStream& s, int64_t at, bool& ok) {
  uint8_t b[4] = {};
  s.Seek(at, TSeekOrigin::soBeginning);
  ok = s.Read(b, 4) == 4;
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

// What WriteTiff settles before it writes: the image as it goes into the
// strips (the caller's, or a copy in another layout), its palette and the
// strip writer's state.
struct TiffWriteJob {
  std::unique_ptr<TIMBitmap> Owned;
  TIMBitmap* Work = nullptr;
  TIMPixelFormatKind Format = im24RGB;
  TiffWriterState State;
  std::unique_ptr<TIMQuantizer> Quantizer;
  std::vector<TIMRGB> Palette;
  bool Fax = false;

  // The working image in another layout; the caller's image (and its alpha
  // channel) stay as they are. False, with the abort byte set, when the
  // conversion failed.
  bool ConvertTo(TIMPixelFormatKind Target, uint8_t& Aborting) {
    std::unique_ptr<TIMBitmap> copy = ConvertedCopy(*Work, Target);
    if (!copy || copy->IsEmpty()) {
      Aborting = 1;
      return false;
    }
    Owned = std::move(copy);
    Work = Owned.get();
    Format = Target;
    return true;
  }
};

// The layouts the compression can hold: formats TIFF has no layout for here
// are written as RGB, JPEG strips get 8-bit gray or colour, and gray with
// transparency becomes RGB with alpha. False when a conversion failed.
bool FitLayoutToCompression(TiffWriteJob& job, TIOParamsVals& Params, uint8_t& aborting) {
  const TIMPixelFormatKind format = job.Format;
  // Formats TIFF has no layout for here (float gray, CIELab, 32-bit RGB)
  // are written as 24-bit RGB rather than as a file without strips.
  if (format != im1g && format != im8p && format != im8g && format != im16gray && format != im24RGB &&
      format != imCMYK && format != imRGB48) {
    if (!job.ConvertTo(im24RGB, aborting)) return false;
  }
  // JPEG strips hold 8-bit gray or 8-bit colour samples: gray bitmaps
  // (two-level ones, and any with gray JPEG asked for) give gray strips,
  // palette and deeper layouts colour strips, so the file never says one
  // layout while its strips hold another, nor drops the compression.
  const bool jpeg = Params.TiffCompression == ioTiffJPEG || Params.TiffCompression == ioTiffOldJPEG;
  const bool grayJpeg = Params.TiffJpegColorSpace == 1;
  if (jpeg && (job.Format != im24RGB || grayJpeg)) {
    const TIMPixelFormatKind target =
        (grayJpeg || job.Format == im8g || job.Format == im16gray || job.Format == im1g) ? im8g : im24RGB;
    if (job.Format != target && !job.ConvertTo(target, aborting)) return false;
    Params.BitsPerSample = 8;
    Params.SamplesPerPixel = job.Format == im8g ? 1 : 3;
    if (job.Format == im24RGB && (Params.TiffPhotometInterpret <= kPhotometricBlackIsZero ||
                                  Params.TiffPhotometInterpret == kPhotometricPalette))
      Params.TiffPhotometInterpret = kPhotometricRgb;
  }
  // Gray with transparency: the directory layouts here carry alpha with
  // RGB only, so the image is written as RGB and alpha rather than lose it.
  const bool grayAlpha = (job.Format == im8g || job.Format == im16gray) && job.Work->HasAlphaBitmap() &&
                         !job.Work->GetAlphaBitmap()->AllSet && !jpeg &&
                         (Params.TiffCompression == ioTiffUncompressed || Params.TiffCompression >= ioTiffLZW);
  if (grayAlpha) {
    if (!job.ConvertTo(im24RGB, aborting)) return false;
    Params.BitsPerSample = 8;
    Params.SamplesPerPixel = 3;
    Params.TiffPhotometInterpret = kPhotometricRgb;
  }
  return true;
}

// The sample layout the parameters ask for: one-channel bitmaps keep their
// own, one bit per sample makes a two-level image, and fewer bits than the
// bitmap has go through a palette (or gray levels) of that many entries.
bool FitSampleLayout(TiffWriteJob& job, TIOParamsVals& Params, uint8_t& aborting) {
  const bool jpeg = Params.TiffCompression == ioTiffJPEG || Params.TiffCompression == ioTiffOldJPEG;
  // One-channel bitmaps keep their own layout: the rows are written as
  // they are stored.
  if (job.Format == im8p || job.Format == im8g || job.Format == im16gray) {
    Params.SamplesPerPixel = 1;
    Params.BitsPerSample = job.Format == im16gray ? 16 : 8;
    Params.TiffPhotometInterpret = job.Format == im8p ? kPhotometricPalette : kPhotometricBlackIsZero;
  }
  const bool oneBit = Params.BitsPerSample == 1 && Params.SamplesPerPixel == 1;
  if (job.Format == im1g && !oneBit) {
    if (!job.ConvertTo(im24RGB, aborting)) return false;
  } else if (oneBit && job.Format != im1g) {
    TIMRGB c0, c1;
    std::unique_ptr<TIMBitmap> two = TwoColorBitmap(*job.Work, c0, c1);
    if (!two) two = ConvertedCopy(*job.Work, im1g);
    job.Owned = std::move(two);
    job.Work = job.Owned.get();
  }
  job.Format = job.Work->CurrentPixelFormat();
  const TIMPixelFormatKind format = job.Format;
  if (Params.SamplesPerPixel == 1 &&
      ((Params.BitsPerSample >= 2 && Params.BitsPerSample <= 8) || Params.BitsPerSample == 16) && format != im1g &&
      format != im16gray && !(jpeg && format == im8g)) {
    const int32_t colours = std::min(1 << std::min(Params.BitsPerSample, 8), 256);
    job.Palette.assign(static_cast<size_t>(colours), TIMRGB{});
    job.Quantizer = std::make_unique<TIMQuantizer>(*job.Work, job.Palette.data(), colours);
    const uint8_t c = Params.TiffCompression;
    if (c != ioTiffLZW && c != ioTiffPackBits && c != ioTiffDeflate && c != ioTiffAdobeDeflate)
      Params.TiffCompression = ioTiffUncompressed;
    if (job.Quantizer->IsGray) {
      Params.TiffPhotometInterpret = kPhotometricBlackIsZero;
    } else {
      Params.TiffPhotometInterpret = kPhotometricPalette;
      if (Params.BitsPerSample == 16) Params.BitsPerSample = 8;
    }
  }
  return true;
}

// The parameters' photometric interpretation, samples and bits made
// consistent (in this order), and the photometric value the file gets.
void NormalisePhotometric(TiffWriteJob& job, TIOParamsVals& Params) {
  const TIMPixelFormatKind format = job.Format;
  TiffWriterState& st = job.State;
  auto& ph = Params.TiffPhotometInterpret;
  auto& spp = Params.SamplesPerPixel;
  auto& bps = Params.BitsPerSample;
  auto rgb48 = [&] {
    if (format == imRGB48) {
      spp = 3;
      bps = 16;
      ph = kPhotometricRgb;
    }
  };
  if (ph == kPhotometricPalette && spp > 1) ph = kPhotometricRgb;
  rgb48();
  if (bps > 8 && spp > 1) {
    spp = 3;
    bps = 8;
    ph = kPhotometricRgb;
  }
  if ((ph == kPhotometricWhiteIsZero || ph == kPhotometricBlackIsZero) && bps == 8 && spp == 3) ph = kPhotometricRgb;
  if (ph == kPhotometricRgb && spp == 1 && bps == 1) ph = kPhotometricBlackIsZero;
  if (ph == kPhotometricYCbCr && Params.TiffCompression != ioTiffJPEG) ph = kPhotometricRgb;
  if (ph == kPhotometricRgb && spp > 3) spp = 3;
  rgb48();
  if (format == imCMYK) {
    spp = 4;
    bps = 8;
    ph = kPhotometricSeparated;
  }
  // The parameters keep the file's codes, except 7 for CIELab (8 in the file).
  st.OutPhotometric = (ph == kPhotometricWhiteIsZero || ph == kPhotometricBlackIsZero) ? kPhotometricBlackIsZero
                      : ph == kPhotometricPalette                                     ? kPhotometricPalette
                      : ph == kPhotometricSeparated                                   ? kPhotometricSeparated
                      : ph == 7                                                       ? kPhotometricCieLab
                                                                                      : kPhotometricRgb;
  if (st.OutPhotometric == kPhotometricSeparated) spp = 4;
  st.BitsPerSample = bps;
  st.Quantizer = job.Quantizer.get();
  st.FillOrder = Params.TiffFillOrder == kFillOrderLsbFirst ? kFillOrderLsbFirst : kFillOrderMsbFirst;
}

// The compression scheme, its settings, the predictor and alpha. Fax
// schemes take two-level images only; others fall back to none.
void ChooseCompression(TiffWriteJob& job, const TIOParamsVals& Params) {
  const TIMPixelFormatKind format = job.Format;
  TiffWriterState& st = job.State;
  switch (Params.TiffCompression) {
    case ioTiffCCITT1D: st.Compression = kCompressionCcittRle; break;
    case ioTiffG3FAX1D: st.Compression = kCompressionCcittFax3; break;
    case ioTiffG3FAX2D:
      st.Compression = kCompressionCcittFax3;
      st.TwoD = true;
      break;
    case ioTiffG4FAX: st.Compression = kCompressionCcittFax4; break;
    case ioTiffLZW:
      st.Compression = kCompressionLzw;
      st.Predictor = kPredictorHorizontal;
      st.LzwCompressor = Params.TiffLzwCompressor != nullptr ? Params.TiffLzwCompressor : DefaultTiffLzwCompressor;
      if (st.LzwCompressor == nullptr) {
        st.Compression = kCompressionNone;
        st.Predictor = kPredictorNone;
      }
      break;
    case ioTiffOldJPEG: st.Compression = kCompressionOldJpeg; break;
    case ioTiffJPEG:
      st.Compression = kCompressionJpeg;
      st.JpegQuality = Params.TiffJpegQuality;
      // Colour strips are YCbCr or RGB (the directory has no CMYK layout
      // for them); gray ones come from a gray bitmap.
      st.JpegColorSpace = Params.TiffJpegColorSpace == 2 ? 2 : 0;
      if (Params.TiffJpegColorSpace == 2 && format != im8g) st.OutPhotometric = kPhotometricYCbCr;
      break;
    case ioTiffPackBits: st.Compression = kCompressionPackBits; break;
    case ioTiffDeflate:
    case ioTiffAdobeDeflate: st.Compression = kCompressionDeflate; break;
    default: st.Compression = kCompressionNone; break;
  }
  // Deflate levels: fast, normal, best; other settings are held to that range.
  st.ZipLevel = 1 + std::clamp(Params.TiffZipCompression, 0, 2);
  job.Fax = st.Compression >= kCompressionCcittRle && st.Compression <= kCompressionCcittFax4;
  if (job.Fax && format != im1g) {
    st.Compression = kCompressionNone;
    job.Fax = false;
  }
  TIMBitmap& work = *job.Work;
  st.Alpha = format == im24RGB && st.OutPhotometric == kPhotometricRgb && work.HasAlphaBitmap() &&
             !work.GetAlphaBitmap()->AllSet &&
             (st.Compression == kCompressionNone || st.Compression == kCompressionLzw ||
              st.Compression == kCompressionPackBits || st.Compression == kCompressionDeflate);
  if (!(Params.BitsPerSample == 8 && format == im24RGB && st.OutPhotometric == kPhotometricRgb &&
        !work.HasAlphaBitmap()))
    st.Predictor = kPredictorNone;
}

// Fax codes count black runs as ones: the rows are complemented in a copy.
void PrepareFaxRows(TiffWriteJob& job) {
  if (!job.Fax) return;
  if (!job.Owned) {
    job.Owned = TIMBitmap::CreateSized(job.Work->Width(), job.Work->Height(), im1g);
    job.Owned->AssignFrom(*job.Work);
    job.Work = job.Owned.get();
  }
  InvertBitmapBits(*job.Work);
}

// Where an inserted image's directory is linked in: the link field (the
// header's, or the next-directory field of the directory before image
// TiffImageIndex, or the last one) and the offset it held.
struct TiffInsertLink {
  int64_t At = -1;
  uint32_t Value = 0;
  int32_t ImageCount = 0;  // images in the chain before the insertion
};

// False when the file is no little-endian TIFF.
bool FindInsertLink(TStream& Stream, int32_t ImageIndex, TiffInsertLink& link) {
  uint8_t h[2] = {};
  Stream.Seek(0, TSeekOrigin::soBeginning);
  if (Stream.Read(h, 2) != 2 || h[0] != 'I' || h[1] != 'I') return false;
  const int64_t size = Stream.GetSize();
  std::unordered_set<uint32_t> visited;
  int32_t i = 0;
  int64_t p = 4;
  bool ok = true;
  uint32_t v = Read32LE(Stream, p, ok);
  for (;;) {
    if (!ok) v = 0;
    // A link that points back into the chain or outside the file ends it.
    if (v != 0 && (v >= size || !visited.insert(v).second || i >= kMaxTiffDirectories)) v = 0;
    if (link.At < 0 && (i == ImageIndex || (v == 0 && i < ImageIndex))) {
      link.At = p;
      link.Value = v;
    }
    if (v == 0) break;
    uint8_t c[2] = {};
    Stream.Seek(v, TSeekOrigin::soBeginning);
    if (Stream.Read(c, 2) != 2) break;
    p = int64_t{v} + 2 + 12 * int64_t{static_cast<uint16_t>(c[0] | (c[1] << 8))};
    v = Read32LE(Stream, p, ok);
    ++i;
  }
  if (link.At < 0) {
    link.At = p;
    link.Value = 0;
  }
  link.ImageCount = i;
  return true;
}

// Bits per sample, one value per sample written.
std::vector<uint16_t> BitsPerSampleValues(TIMPixelFormatKind format, const TiffWriterState& st) {
  switch (format) {
    case im1g: return {1};
    case im8p:
    case im8g: return {8};
    case im16gray: return {16};
    case imCMYK: return {8, 8, 8, 8};
    case imRGB48: return {16, 16, 16};
    default:
      if (st.OutPhotometric == kPhotometricBlackIsZero || st.OutPhotometric == kPhotometricPalette)
        return {static_cast<uint16_t>(st.BitsPerSample)};
      if (st.OutPhotometric == kPhotometricSeparated || st.Alpha) return {8, 8, 8, 8};
      return {8, 8, 8};
  }
}

int32_t SamplesPerPixelValue(TIMPixelFormatKind format, const TiffWriterState& st) {
  if (format == im1g || format == im8p || format == im8g || format == im16gray) return 1;
  if (st.OutPhotometric == kPhotometricBlackIsZero || st.OutPhotometric == kPhotometricPalette) return 1;
  if (st.OutPhotometric == kPhotometricSeparated || format == imCMYK) return 4;
  return st.Alpha ? 4 : 3;
}

// Positions are written in ten-thousandths when they fit, else whole.
void AddPositionTags(TiffTagList& tags, const TIOParamsVals& Params) {
  for (const auto& [tag, value] :
       {std::pair<uint16_t, int32_t>{kTagXPosition, Params.TiffXPos}, {kTagYPosition, Params.TiffYPos}}) {
    if (value == 0) continue;
    const int64_t scaled = int64_t{value} * 10000;
    if (scaled >= INT32_MIN && scaled <= INT32_MAX)
      tags.AddRationalTag(tag, 10000, static_cast<int32_t>(scaled));
    else
      tags.AddRationalTag(tag, 1, value);
  }
}

// The colour map: all red values, then green, then blue, as 16-bit values.
void AddColorMapTag(TiffTagList& tags, const TiffWriteJob& job, TIMPixelFormatKind format) {
  const TIMRGB* pal = format == im8p ? job.Work->Palette() : job.Palette.data();
  const size_t n = format == im8p ? 256 : job.Palette.size();
  std::vector<uint16_t> map(3 * n);
  for (size_t i = 0; i < n; ++i) {
    map[i] = static_cast<uint16_t>(pal[i].Red * 257);
    map[n + i] = static_cast<uint16_t>(pal[i].Green * 257);
    map[2 * n + i] = static_cast<uint16_t>(pal[i].Blue * 257);
  }
  tags.AddShortsTag(kTagColorMap, map);
}

// The image's own tags around its strips (the strip tags come from
// WriteStrips). After a failed strip write nothing more is added.
void AddImageTags(TiffTagList& tags, TStream& Stream, TiffWriteJob& job, TIOParamsVals& Params,
                  ProgressRecord& Progress, uint8_t& aborting) {
  TiffWriterState& st = job.State;
  const TIMPixelFormatKind format = job.Work->CurrentPixelFormat();
  tags.AddLongTag(kTagImageWidth, static_cast<uint32_t>(job.Work->Width()));
  tags.AddLongTag(kTagImageLength, static_cast<uint32_t>(job.Work->Height()));
  tags.AddShortsTag(kTagBitsPerSample, BitsPerSampleValues(format, st));
  tags.AddShortTag(kTagCompression, st.Compression);
  tags.AddShortTag(kTagPhotometric,
                   static_cast<uint16_t>(format == im1g ? (job.Fax ? kPhotometricWhiteIsZero : kPhotometricBlackIsZero)
                                                        : st.OutPhotometric));
  tags.AddAsciiTag(kTagDocumentName, Params.TiffDocumentName);
  if (job.Fax) {
    tags.AddShortTag(kTagFillOrder, static_cast<uint16_t>(st.FillOrder));
    tags.AddShortTag(kTagPlanarConfig, kPlanarContig);
    tags.AddShortTag(kTagCleanFaxData, 0);
  }
  WriteStrips(Stream, *job.Work, st, tags, Progress);
  if (IsAborting(Progress)) aborting = 1;
  if (aborting != 0) return;
  tags.AddShortTag(kTagSamplesPerPixel, static_cast<uint16_t>(SamplesPerPixelValue(format, st)));
  if (st.Alpha) tags.AddShortTag(kTagExtraSamples, kExtraSamplesUnassociatedAlpha);
  if (st.Predictor == kPredictorHorizontal && st.Compression == kCompressionLzw)
    tags.AddShortTag(kTagPredictor, kPredictorHorizontal);
  tags.AddAsciiTag(kTagPageName, Params.TiffPageName);
  AddPositionTags(tags, Params);
  if (st.Compression == kCompressionCcittFax3) tags.AddLongTag(kTagT4Options, st.TwoD ? kT4TwoDimensional : 0);
  if (st.Compression == kCompressionCcittFax4) tags.AddLongTag(kTagT6Options, 0);
  tags.AddLongTag(kTagNewSubfileType, 0);
  if (Params.TiffPageNumber >= 0 || Params.TiffPagesCount >= 0)
    tags.AddShortsTag(kTagPageNumber, {static_cast<uint16_t>(std::max(Params.TiffPageNumber, 0)),
                                       static_cast<uint16_t>(std::max(Params.TiffPagesCount, 0))});
  AddMetadataTags(tags, Params, st.OutPhotometric == kPhotometricSeparated, format == imCMYK);
  if (st.OutPhotometric == kPhotometricPalette && format != im1g) AddColorMapTag(tags, job, format);
}

// Points the file at the directory written at `ifd`: the inserted image's
// link field, or the header of a new file (at `start`, where eight bytes
// were held for it).
void LinkDirectory(TStream& Stream, bool Insert, int64_t start, int64_t linkAt, uint32_t ifd, uint8_t& aborting) {
  TiffLEBytes bytes;
  if (Insert) {
    bytes.Put32(ifd);
    Stream.Seek(linkAt, TSeekOrigin::soBeginning);
  } else {
    bytes.Bytes = {'I', 'I', 42, 0};
    bytes.Put32(ifd);
    Stream.Seek(start, TSeekOrigin::soBeginning);
  }
  WriteWithErrorFlag(Stream, aborting, bytes.Data(), static_cast<int32_t>(bytes.Size()));
}

}  // namespace
}  // namespace detail

int32_t WriteTiff(TStream& Stream, bool Insert, TIMBitmap* Bitmap, ProgressRecord& Progress, TIOParamsVals& Params) {
  using namespace detail;
  TAbortPublisher publish(Progress);
  uint8_t& aborting = publish.Flag;

  // A picture of no pixels cannot be written: nothing is, and the abort byte
  // says so, as with every writer. (No bitmap at all asks for the directory
  // of an EXIF block.)
  if (Bitmap != nullptr && Bitmap->IsEmpty()) {
    aborting = 1;
    return 0;
  }
  TiffWriteJob job;
  job.Work = Bitmap;
  if (job.Work != nullptr) {
    job.Format = job.Work->CurrentPixelFormat();
    if (!FitLayoutToCompression(job, Params, aborting) || !FitSampleLayout(job, Params, aborting)) return 0;
    NormalisePhotometric(job, Params);
    ChooseCompression(job, Params);
    PrepareFaxRows(job);
    job.State.IccProfiles.InputIccProfile = Params.InputICCProfile.get();
    job.State.IccProfiles.AlternateInputIccProfile = Params.FallbackInputICCProfile.get();
  }

  // Start: a header placeholder, or the link the inserted image goes behind.
  const int64_t start = Stream.GetPosition();
  int32_t result = 1;
  TiffInsertLink link;
  if (Insert) {
    if (!FindInsertLink(Stream, Params.TiffImageIndex, link)) {
      aborting = 1;
      return 0;
    }
    result = link.ImageCount + 1;
    Stream.Seek(0, TSeekOrigin::soEnd);
  } else {
    const uint8_t zeros[8] = {};
    WriteWithErrorFlag(Stream, aborting, zeros, 8);
  }

  TiffTagList tags(Stream, aborting);
  if (Params.ExifHasExifData != 0) {
    AddExifTags(tags, Stream, aborting, Params, Bitmap == nullptr);
  } else {
    tags.AddAsciiTag(kTagImageDescription, Params.TiffImageDescription);
    tags.AddRationalTag(kTagXResolution, 1, Params.DpiX);
    tags.AddRationalTag(kTagYResolution, 1, Params.DpiY);
    tags.AddShortTag(kTagResolutionUnit, kResolutionUnitInch);
  }
  // Without an image the directory is an EXIF block's: IPTC, XMP and the
  // ICC profile have markers of their own in a JPEG file, not tags here.
  if (job.Work != nullptr) AddImageTags(tags, Stream, job, Params, Progress, aborting);
  if (aborting != 0) return result;
  const int64_t ifd = tags.WriteIfd(Insert ? link.Value : 0);
  const int64_t end = Stream.GetPosition();
  if (ifd > int64_t{0xFFFFFFFF}) {
    aborting = 1;
    return result;
  }
  LinkDirectory(Stream, Insert, start, link.At, static_cast<uint32_t>(ifd), aborting);
  Stream.Seek(end, TSeekOrigin::soBeginning);
  return result;
}
