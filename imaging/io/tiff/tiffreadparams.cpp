// ReadTiff: the reader's two phases with the I/O parameters in between:
// the image's description, its EXIF and GPS fields, IPTC, XMP, annotations,
// the ICC profile and the maker note.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/metadata/imannot.h"
#include "imaging/io/tiff/tiffexiffields.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/tiff/tiffread.h"
#include "imaging/io/tiff/tifftags.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imicc.h"
#include "imaging/model/mask/immask.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

using F = TIOParamsVals;

uint8_t CompressionCode(uint16_t c, int32_t t4) {
  switch (c) {
    case kCompressionNone: return ioTiffUncompressed;
    case kCompressionCcittRle: return ioTiffCCITT1D;
    case kCompressionCcittFax3: return (t4 & kT4TwoDimensional) ? ioTiffG3FAX2D : ioTiffG3FAX1D;
    case kCompressionCcittFax4: return ioTiffG4FAX;
    case kCompressionLzw: return ioTiffLZW;
    case kCompressionOldJpeg: return ioTiffOldJPEG;
    case kCompressionJpeg: return ioTiffJPEG;
    case kCompressionAdobeDeflate: return ioTiffAdobeDeflate;
    case kCompressionPackBits: return ioTiffPackBits;
    case kCompressionDeflate: return ioTiffDeflate;
    default: return ioTiffUnknown;
  }
}

int32_t Int(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void ReadExifFields(const TiffIfdContext& image, const TiffIfdContext& exif, TIOParamsVals& p) {
  static const std::pair<uint16_t, std::string F::*> imageTexts[] = {
      {kTagMake, &F::ExifMake},         {kTagModel, &F::ExifModel},   {kTagDateTime, &F::ExifDateTime},
      {kTagSoftware, &F::ExifSoftware}, {kTagArtist, &F::ExifArtist}, {kTagCopyright, &F::ExifRightsNotice}};
  for (const auto& [tag, field] : imageTexts) GetTagString(tag, p.*field, image);
  for (const auto& [tag, field] : kExifXPTexts) GetTagWideString(tag, p.*field, image);
  for (int i = 0; i < 2; ++i) p.SetExifWhitePoint(i, GetTagRationalAt(kTagWhitePoint, i, image));
  for (int i = 0; i < 6; ++i) p.SetExifPrimaryChromaticities(i, GetTagRationalAt(kTagPrimaryChromaticities, i, image));
  for (int i = 0; i < 3; ++i) p.SetExifYCbCrCoefficients(i, GetTagRationalAt(kTagYCbCrCoefficients, i, image));
  for (int i = 0; i < 6; ++i) p.SetExifReferenceBlackWhite(i, GetTagRationalAt(kTagReferenceBlackWhite, i, image));
  p.ExifYCbCrPositioning = Int(GetTagValue(kTagYCbCrPositioning, 0, image));

  for (const auto& [tag, field] : kExifRationals) p.*field = GetTagRational(tag, exif);
  p.ExifDigitalZoomRatio = GetTagRational(kTagDigitalZoomRatio, exif);
  for (const auto& [tag, field] : kExifShorts) p.*field = Int(GetTagValue(tag, 0, exif));
  for (const auto& [tag, field] : kExifOptionalShorts) p.*field = Int(GetTagValue(tag, 0, exif));
  // One value or two: a single rating is not repeated into the second.
  const std::vector<int64_t> iso = GetTagArray(kTagIsoSpeedRatings, exif);
  for (size_t i = 0; i < 2; ++i) p.SetExifISOSpeedRating(static_cast<int32_t>(i), i < iso.size() ? Int(iso[i]) : 0);
  for (const auto& [tag, field] : kExifTexts) GetTagString(tag, p.*field, exif);
  GetTagInlineString(kTagExifVersion, p.ExifExifVersion, exif);
  GetTagInlineString(kTagFlashpixVersion, p.ExifFlashPixVersion, exif);
  // The user comment: an 8-byte character code, then the text.
  std::string comment;
  GetTagString(kTagUserComment, comment, exif);
  p.ExifUserCommentCode = comment.substr(0, std::min<size_t>(8, comment.size()));
  p.ExifUserComment = comment.size() > 8 ? comment.substr(8) : std::string();
}

void ReadGpsFields(const TiffIfdContext& gps, TIOParamsVals& p) {
  std::string version;
  GetTagInlineString(kGpsTagVersionId, version, gps);
  p.ExifGPSVersionID = BytesToDottedText(version);
  for (const auto& [tag, field] : kGpsReferences) GetTagString(tag, p.*field, gps);
  for (const auto& [tag, field] : kGpsTexts) GetTagString(tag, p.*field, gps);
  p.ExifGPSAltitudeRef = std::to_string(GetTagValue(kGpsTagAltitudeRef, 0, gps));
  for (const auto& [tag, field] : kGpsTriples)
    for (int i = 0; i < 3; ++i) (p.*field)[static_cast<size_t>(i)] = GetTagRationalAt(tag, i, gps);
  for (const auto& [tag, field] : kGpsRationals) p.*field = GetTagRational(tag, gps);
}

// Element sizes that byte order applies to, per field type.
int32_t ElementSize(uint16_t type) {
  switch (type) {
    case kFieldShort:
    case kFieldSShort: return 2;
    case kFieldLong:
    case kFieldSLong:
    case kFieldFloat:
    case kFieldRational:
    case kFieldSRational: return 4;
    case kFieldDouble: return 8;
    default: return 1;
  }
}

void ToLittleEndian(uint8_t* data, size_t length, uint16_t type, bool little) {
  const size_t e = static_cast<size_t>(ElementSize(type));
  if (little || e == 1) return;
  for (size_t i = 0; i + e <= length; i += e) std::reverse(data + i, data + i + e);
}

// The maker note is taken as a directory whose offsets count from the TIFF
// header, and is copied into a self-contained little-endian block: count,
// entries, then their out-of-line data. Everything copied stays within the
// maker note's own byte count.
void ReadMakerNote(const TiffIfdContext& exif, TIMTagsHandler& handler) {
  handler.Clear();
  const int32_t index = FindTag(kTagMakerNote, exif);
  if (index < 0) return;
  const TiffTagEntry& note = exif.Entries[static_cast<size_t>(index)];
  std::vector<uint8_t> raw(std::min<int64_t>(note.Count, std::max<int64_t>(exif.StreamSize, 0)));
  raw.resize(static_cast<size_t>(TiffReadAt(exif, note.Value, raw.data(), static_cast<int64_t>(raw.size()))));
  if (raw.size() < 2) return;
  const bool little = exif.LittleEndian;
  auto get16 = [&](const uint8_t* q) { return little ? q[0] | (q[1] << 8) : (q[0] << 8) | q[1]; };
  auto get32 = [&](const uint8_t* q) {
    return little ? uint32_t{q[0]} | (uint32_t{q[1]} << 8) | (uint32_t{q[2]} << 16) | (uint32_t{q[3]} << 24)
                  : (uint32_t{q[0]} << 24) | (uint32_t{q[1]} << 16) | (uint32_t{q[2]} << 8) | uint32_t{q[3]};
  };
  const uint32_t n = static_cast<uint32_t>(get16(raw.data()));
  if (n > 256 || raw.size() < 2 + size_t{12} * n) return;
  TiffLEBytes block;
  block.Bytes.assign(2 + size_t{12} * n, 0);
  block.Put16At(0, n);
  size_t entryAt = 2;
  int64_t dataBudget = note.Count;  // out-of-line bytes copied so far count against it
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = raw.data() + 2 + 12 * i;
    const uint16_t tag = static_cast<uint16_t>(get16(e));
    const uint16_t type = static_cast<uint16_t>(get16(e + 2));
    const uint32_t count = get32(e + 4);
    if (type > kFieldDouble) {
      handler.Clear();
      return;
    }
    const int64_t size = int64_t{count} * TiffTypeSize(type);
    uint8_t value[4];
    std::memcpy(value, e + 8, 4);
    if (size <= 4) {
      ToLittleEndian(value, static_cast<size_t>(size), type, little);
    } else {
      const uint32_t offset = get32(e + 8);
      if (offset == 0 || size > dataBudget || exif.Base + offset + size > exif.StreamSize) continue;
      std::vector<uint8_t> data(static_cast<size_t>(size));
      if (TiffReadAt(exif, offset, data.data(), size) != size) continue;
      ToLittleEndian(data.data(), data.size(), type, little);
      dataBudget -= size;
      const uint32_t at = static_cast<uint32_t>(block.Size());
      block.Bytes.insert(block.Bytes.end(), data.begin(), data.end());
      for (int k = 0; k < 4; ++k) value[k] = static_cast<uint8_t>(at >> (8 * k));
    }
    block.Put16At(entryAt, tag);
    block.Put16At(entryAt + 2, type);
    block.Put32At(entryAt + 4, count);
    std::memcpy(block.Bytes.data() + entryAt + 8, value, 4);
    entryAt += 12;
  }
  // Entries that were not taken leave their places empty; the count says
  // how many were.
  block.Put16At(0, static_cast<uint32_t>((entryAt - 2) / 12));
  handler.Data.WriteBuffer(block.Data(), static_cast<int64_t>(block.Size()));
  handler.ParseTags();
}

void ReadMetadataTags(const TiffIfdContext& c, TIOParamsVals& p) {
  const int32_t iptc = FindTag(kTagIptc, c);
  if (iptc >= 0 && c.Entries[static_cast<size_t>(iptc)].FieldType >= kFieldByte &&
      c.Entries[static_cast<size_t>(iptc)].FieldType <= kFieldSLong) {
    const std::vector<uint8_t> b = GetTagBytes(kTagIptc, c);
    p.IptcRecords.ParseBlock(b.data(), static_cast<int64_t>(b.size()));
  } else {
    p.IptcRecords.Clear();
  }
  const int32_t xmp = FindTag(kTagXmp, c);
  if (xmp >= 0 && (c.Entries[static_cast<size_t>(xmp)].FieldType == kFieldByte ||
                   c.Entries[static_cast<size_t>(xmp)].FieldType == kFieldUndefined)) {
    const std::vector<uint8_t> b = GetTagBytes(kTagXmp, c);
    p.XmpPacket.assign(b.begin(), b.end());
  } else {
    p.XmpPacket.clear();
  }
  if (FindTag(kTagImagingAnnotations, c) >= 0) {
    const std::vector<uint8_t> b = GetTagBytes(kTagImagingAnnotations, c);
    ReadAnnotations(p.GetImagingAnnot(), b.data(), static_cast<int64_t>(b.size()));
  }
  if (FindTag(kTagIccProfile, c) >= 0) {
    const std::vector<uint8_t> b = GetTagBytes(kTagIccProfile, c);
    p.GetInputICCProfile().LoadFromBuffer(b.data(), static_cast<int64_t>(b.size()));
  }
}

void FillParams(const TTiffDirectories& d, TIOParamsVals& p) {
  const TTIFFVars& v = d.Vars;
  p.BitsPerSample = v.BitsPerSample;
  p.SamplesPerPixel = v.SamplesPerPixel;
  p.Width = v.ImageWidth;
  p.Height = v.ImageLength;
  p.TiffByteOrder = d.Image.LittleEndian ? 1 : 0;
  p.SetAllImageCounts(d.ImageCount);
  p.SetTiffOrientation(v.Orientation);
  p.TiffCompression = CompressionCode(v.Compression, v.T4Options);
  if (v.Photometric <= kPhotometricYCbCr) p.TiffPhotometInterpret = static_cast<uint8_t>(v.Photometric);
  if (v.Photometric == kPhotometricCieLab) p.TiffPhotometInterpret = 7;
  p.TiffPlanarConfig = v.PlanarConfig;
  p.TiffDocumentName = v.DocumentName;
  p.TiffImageDescription = v.ImageDescription;
  p.TiffPageName = v.PageName;
  p.TiffPageNumber = v.PageNumber;
  p.TiffPagesCount = v.PageCount;
  p.TiffFillOrder = v.FillOrder;
  if (d.HasExif) p.ExifHasExifData = 1;
  ReadExifFields(d.Image, d.Exif, p);
  ReadGpsFields(d.Gps, p);
  ReadMakerNote(d.Exif, p.ExifMakerNote);
  // Resolution in dots per inch; centimetre units are converted.
  const double factor = v.ResolutionUnit == kResolutionUnitCentimetre ? 2.54 : 1.0;
  p.SetExifXResolution(v.XResolution * factor);
  p.SetExifYResolution(v.YResolution * factor);
  p.ExifResolutionUnit = v.ResolutionUnit;
  p.TiffXPos = TruncClamp32(static_cast<long double>(v.XPosition) * factor);
  p.TiffYPos = TruncClamp32(static_cast<long double>(v.YPosition) * factor);
  p.FreePalette();
  if (v.ColorMapCount > 0) p.SetPalette(v.ColorMap.data(), v.ColorMapCount);
}

}  // namespace
}  // namespace detail

namespace detail {
namespace {

// Where a TIFF file whose first image directory does not fit in it ends
// (its entry count, its entries and the link to the next one): its size;
// -1 when the directory is there or the header (at `header`; offsets count
// from `base`) is no classic TIFF header.
int64_t FirstDirectoryCutAt(TStream& stream, int64_t header, int64_t base) {
  const int64_t size = stream.GetSize();
  uint8_t h[8] = {};
  stream.SetPosition(header);
  if (size - header < 8 || stream.Read(h, 8) != 8) return -1;
  const bool little = h[0] == 'I' && h[1] == 'I';
  if (!little && !(h[0] == 'M' && h[1] == 'M')) return -1;
  const auto word = [little](const uint8_t* b) { return little ? b[0] | (b[1] << 8) : (b[0] << 8) | b[1]; };
  if (word(h + 2) != 42) return -1;
  const int64_t first = little ? (int64_t{h[4]} | (int64_t{h[5]} << 8) | (int64_t{h[6]} << 16) | (int64_t{h[7]} << 24))
                               : ((int64_t{h[4]} << 24) | (int64_t{h[5]} << 16) | (int64_t{h[6]} << 8) | int64_t{h[7]});
  if (first == 0) return -1;
  if (base + first + 2 > size) return size;
  uint8_t count[2] = {};
  stream.SetPosition(base + first);
  if (stream.Read(count, 2) != 2) return size;
  // Offsets are 32 bits and the count 16, so this stays far inside 64 bits.
  return base + first + 2 + int64_t{word(count)} * 12 + 4 > size ? size : -1;
}

}  // namespace
}  // namespace detail

void ReadTiff(TIMBitmap* Bitmap, TStream& Stream, int32_t& ImageCount, const TTiffReadOptions& Options,
              std::unique_ptr<TIMMask>& AlphaMask, ProgressRecord& Progress, TIOParamsVals& Params) {
  using namespace detail;
  const int64_t start = Stream.GetPosition();
  const auto read = [&] {
    TTiffReadOptions options = Options;
    options.ImageIndex = Params.TiffImageIndex;
    options.SubIndex = Params.TiffSubIndex;
    options.LzwDecompressor =
        Params.TiffLzwDecompressor != nullptr ? Params.TiffLzwDecompressor : DefaultTiffLzwDecompressor;
    options.AdjustOrientation = Params.TiffEnableAdjustOrientation != 0;
    options.NativePixelFormat = Params.IsNativePixelFormat != 0;
    options.IccProfiles = TIMRowIccProfiles{};
    options.ParamsOnly = Options.ParamsOnly || Bitmap == nullptr;
    TTiffDirectories dirs;
    LoadTiffDirectories(Stream, options, dirs, Progress);
    ImageCount = dirs.ImageCount;
    if (dirs.Empty) return;
    ReadMetadataTags(dirs.Image, Params);
    FillParams(dirs, Params);
    options.IccProfiles.InputIccProfile = Params.InputICCProfile.get();
    options.IccProfiles.AlternateInputIccProfile = Params.FallbackInputICCProfile.get();
    if (IccProfileConversion.load() && Params.InputICCProfile != nullptr)
      options.IccProfiles.DefaultICCProfile = &Params.DefaultICCProfile();
    dirs.Vars.IccProfiles = options.IccProfiles;
    dirs.Vars.Params = &Params;
    TIMMask* mask = AlphaMask.get();
    std::unique_ptr<TIMMask> made;
    TIMBitmap unused;
    DecodeTiffImage(Stream, dirs, options, Bitmap != nullptr ? *Bitmap : unused, made, mask, Progress);
    if (made) AlphaMask = std::move(made);
  };
  GuardReader(Progress, [&] {
    try {
      read();
    } catch (const EIOReadFailure& failure) {
      // Most TIFF writers put the image directory after the pixels, so a
      // file cut short loses it first, wholly (no image is found) or in part
      // (the size is missing, say): a failure of such a file is said as what
      // it is, a file that ends early.
      if (failure.Tag() != kIOTagTruncated) {
        if (const int64_t end = FirstDirectoryCutAt(Stream, start, Options.Relative ? start : 0); end >= 0)
          throw EIOTruncated(end);
      }
      throw;
    }
  });
  // A transform made while converting rows marks the profile as applied.
  if (Params.InputICCProfile != nullptr && Params.InputICCProfile->HasTransform()) Params.InputICCProfile->FreeTransform();
}
