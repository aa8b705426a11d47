// DICOM reading: the element walk, the image attributes and the pixel data
// decoders.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/dicom/dicomcodec.h"
#include "imaging/io/dicom/dicomdict.h"
#include "imaging/io/dicom/dicompixels.h"
#include "imaging/io/dicom/ljpeg.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "platform/codecs/jpegmarkers.h"
#include "imaging/model/core/imutils.h"

namespace dicomread_detail {

constexpr const char* kBigEndianSyntax = "1.2.840.10008.1.2.2";
constexpr const char* kLosslessJpeg70 = "1.2.840.10008.1.2.4.70";
constexpr const char* kLosslessJpeg57 = "1.2.840.10008.1.2.4.57";
constexpr const char* kRle = "1.2.840.10008.1.2.5";

// Uncompressed pixel data: implicit or explicit VR, either byte order (and
// a data set without a syntax).
bool IsNativeSyntax(const std::string& syntax) {
  return syntax.empty() || syntax == "1.2.840.10008.1.2" || syntax == "1.2.840.10008.1.2.1" ||
         syntax == kBigEndianSyntax;
}

// The sequential and progressive DCT syntaxes, Huffman or arithmetic coded
// (.50 baseline, .51 extended, .52 to .56 the retired ones): the JPEG
// library decodes them when the samples are 8-bit.
bool IsDctJpegSyntax(const std::string& syntax) {
  static const char* const kDct[] = {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.52",
                                     "1.2.840.10008.1.2.4.53", "1.2.840.10008.1.2.4.54", "1.2.840.10008.1.2.4.55",
                                     "1.2.840.10008.1.2.4.56"};
  for (const char* k : kDct)
    if (syntax == k) return true;
  return false;
}

// The frame header of a JPEG datastream: its SOF marker code, sample
// precision, size and component count (all 0 when no frame header comes
// before the data ends).
struct TJpegFrameInfo {
  int32_t Marker = 0;
  int32_t Precision = 0;
  int32_t Height = 0;
  int32_t Width = 0;
  int32_t Components = 0;
};

TJpegFrameInfo JpegFrameInfo(const uint8_t* data, int64_t size) {
  TJpegSegmentWalker walk(data, size, 2);  // after SOI
  TJpegSegment segment;
  while (walk.Next(segment)) {
    if (IsJpegFrameMarker(segment.Marker)) {
      // Precision, height, width and component count: six bytes.
      if (segment.PayloadSize < 6 || segment.Available < 6) return {};
      const uint8_t* f = segment.Payload;
      return TJpegFrameInfo{segment.Marker, f[0], f[1] << 8 | f[2], f[3] << 8 | f[4], f[5]};
    }
    if (segment.Marker == 0xDA) return {};
  }
  return {};
}

inline uint16_t Swap16(uint16_t v) { return uint16_t(v << 8 | v >> 8); }
inline uint32_t Swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

std::string Trim(std::string s) {
  while (!s.empty() && (std::isspace(uint8_t(s.back())) || s.back() == 0)) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::isspace(uint8_t(s[i]))) ++i;
  return s.substr(i);
}

// The first of several values (before a backslash) as a number; Default
// when it is none.
double ParseDicomDecimal(const std::string& text, double Default) {
  const std::string first = Trim(text.substr(0, text.find('\\')));
  if (first.empty()) return Default;
  const double v = ParseFloatEitherSeparator(first, Default);
  return std::isfinite(v) ? v : Default;
}

// The trimmed text as a whole number; 1 when it is not one.
int32_t ParseFrames(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty() || t.size() > 9) return 1;
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i == t.size()) return 1;
  for (size_t k = i; k < t.size(); ++k)
    if (!std::isdigit(uint8_t(t[k]))) return 1;
  const int32_t n = std::stoi(t);
  return n >= 1 ? n : 1;
}

bool LongLengthVR(const std::string& vr) {
  static const char* const kLong[] = {"OB", "UN", "OW", "SQ", "UT", "OF", "OD", "OL", "OV", "SV", "UV", "UC", "UR"};
  for (const char* k : kLong)
    if (vr == k) return true;
  return false;
}

int32_t ValueSize(const std::string& vr) {
  if (vr == "SS" || vr == "US") return 2;
  if (vr == "UL" || vr == "SL" || vr == "FL") return 4;
  if (vr == "FD") return 8;
  return 1;
}

struct TReader {
  TIOParamsVals& Params;
  ProgressRecord& Progress;
  TDicomImage Image;
  bool BigEndian = false;
  // Pixel data written as 16-bit words in big-endian order (OW): bytes of
  // 8-bit samples stand swapped in pairs.
  bool PixelWordsBigEndian = false;
  std::string TransferSyntax;

  void Walk(TIOBufferCursor& cur, TIMBitmap& bitmap, bool paramsOnly) {
    while (cur.Remaining() >= 4) {
      uint16_t group = cur.U16LE(), element = cur.U16LE();
      if (group != 2 && BigEndian) {
        group = Swap16(group);
        element = Swap16(element);
      }
      const bool swap = BigEndian && group != 2;
      const std::string dictVR = DicomDictionaryVR(group, element);
      const std::string two = cur.ReadString(2);
      const bool explicitForm = group == 2 || (std::isupper(uint8_t(two[0])) && std::isupper(uint8_t(two[1])));
      std::string vr = dictVR;
      int64_t length;
      auto u16 = [&] { return swap ? Swap16(cur.U16LE()) : cur.U16LE(); };
      auto u32 = [&] { return swap ? Swap32(cur.U32LE()) : cur.U32LE(); };
      if (explicitForm) {
        if (dictVR == "xs") vr = two;
        if (dictVR == "!!") {
          cur.Seek(cur.Position() - 2);
          length = u32();
        } else if (LongLengthVR(two)) {
          cur.Skip(2);
          length = u32();
        } else {
          length = u16();
        }
      } else {
        cur.Seek(cur.Position() - 2);
        length = u32();
      }
      if (group == 0x7FE0 && element == 0x0010) {
        PixelWordsBigEndian = swap && explicitForm && two == "OW";
        SetImageParams();
        if (!paramsOnly) DecodePixelData(cur, bitmap);
        return;
      }
      if (length == 0xFFFFFFFFLL) continue;  // undefined: the items follow as elements
      if (length > cur.Remaining()) FailRead(kIOTagTruncated);
      const int32_t size = ValueSize(vr);
      int64_t number = 0;
      if (length > 0 && length / size == 1 && (size == 1 || size == 2 || size == 4)) {
        const int64_t at = cur.Position();
        number = size == 1 ? cur.U8() : size == 2 ? u16() : u32();
        cur.Seek(at);
      }
      std::vector<uint8_t> block;
      if (length > 0) block = cur.ReadBytes(length);
      const std::string text(block.begin(), block.end());
      Params.DicomTags.AddTag(group, element, std::vector<uint8_t>(block), vr);
      if (group == 2 && element == 0x0010) {
        TransferSyntax = Trim(text.substr(0, text.find('\0')));
        if (TransferSyntax == kBigEndianSyntax) BigEndian = true;
      } else if (group == 0x0028) {
        Attribute(element, number, text);
      }
    }
    SetImageParams();
  }

  void Attribute(uint16_t element, int64_t number, const std::string& text) {
    TDicomImage& im = Image;
    switch (element) {
      case 0x0002: im.SamplesPerPixel = int32_t(number); break;
      case 0x0004: im.Photometric = Trim(text); break;
      case 0x0006: im.PlanarConfiguration = int32_t(number); break;
      case 0x0008: im.NumberOfFrames = ParseFrames(text); break;
      case 0x0010: im.Rows = int32_t(number); break;
      case 0x0011: im.Columns = int32_t(number); break;
      case 0x0100:
        im.BitsAllocated = int32_t(number);
        if (im.BitsStored == 0) im.BitsStored = im.BitsAllocated;
        break;
      case 0x0101:
        im.BitsStored = int32_t(number);
        if (im.BitsAllocated == 0) im.BitsAllocated = im.BitsStored;
        break;
      case 0x0103: im.PixelRepresentation = int32_t(number); break;
      case 0x1050:
        im.WindowCenter = ParseDicomDecimal(text, -1);
        if (im.WindowCenter == 0) im.WindowCenter = -1;
        break;
      case 0x1051: im.WindowWidth = ParseDicomDecimal(text, -1); break;
      case 0x1052: im.RescaleIntercept = ParseDicomDecimal(text, -1); break;
      case 0x1053: im.RescaleSlope = ParseDicomDecimal(text, -1); break;
      default: break;
    }
  }

  void SetImageParams() {
    Params.BitsPerSample = Image.BitsStored;
    Params.SamplesPerPixel = Image.SamplesPerPixel;
    Params.Width = Image.Columns;
    Params.Height = Image.Rows;
    Params.SetAllImageCounts(Image.NumberOfFrames);
  }

  void DecodePixelData(TIOBufferCursor& cur, TIMBitmap& bitmap) {
    CheckImageHeader(Image.Columns, Image.Rows, 8, 0, TIOImageLimits{65535, 65535, 0});
    if (Image.SamplesPerPixel < 1) FailRead("bad-samples");
    const int64_t valueStart = cur.Position();
    // Native data are never encapsulated, even when their first samples
    // read as an item tag.
    if (!IsNativeSyntax(TransferSyntax) && cur.Remaining() >= 8 && cur.U16LE() == 0xFFFE && cur.U16LE() == 0xE000) {
      const int64_t tableLength = cur.U32LE();
      if (tableLength > cur.Remaining()) FailRead(kIOTagTruncated);
      TIOBufferCursor table = cur.Sub(tableLength);
      const int64_t entries = tableLength / 4;
      if (entries > 0) {
        const int64_t frame = std::clamp<int64_t>(Params.TiffImageIndex, 0, entries - 1);
        table.Seek(frame * 4);
        const int64_t offset = table.U32LE();
        Params.SetAllImageIndexes(int32_t(frame));
        if (offset > cur.Remaining()) FailRead("bad-offset");
        cur.Skip(offset);
      }
      if (cur.Remaining() < 8 || cur.U16LE() != 0xFFFE || cur.U16LE() != 0xE000) FailRead("bad-item");
      cur.U32LE();  // the fragment's length: the decoders stop at the end of their data
    } else {
      cur.Seek(valueStart);
    }
    const uint8_t* data = cur.Here();
    const int64_t size = cur.Remaining();
    if (IsDctJpegSyntax(TransferSyntax)) {
      ReadDctJpeg(data, size, bitmap);
    } else if (TransferSyntax == kLosslessJpeg70 || TransferSyntax == kLosslessJpeg57) {
      ReadLossless(data, size, bitmap);
    } else if (TransferSyntax == kRle) {
      DecodeDicomRle(data, size, Image, bitmap);
    } else if (cur.Position() != valueStart) {
      // Fragments of a coding not read here (JPEG-LS, JPEG 2000, MPEG,
      // hierarchical JPEG...) are not pixels.
      FailRead("unsupported-transfer-syntax", "pixel data coded as " + TransferSyntax + " are not read");
    } else if (PixelWordsBigEndian && Image.BitsAllocated <= 8) {
      std::vector<uint8_t> bytes(data, data + size);
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
      DecodeDicomNative(bytes.data(), size, Image, BigEndian, bitmap);
    } else {
      DecodeDicomNative(data, size, Image, BigEndian, bitmap);
    }
  }

  void ReadDctJpeg(const uint8_t* data, int64_t size, TIMBitmap& bitmap) {
    const TJpegFrameInfo frame = JpegFrameInfo(data, size);
    // The frame header must be found by walking the markers from the start
    // (the JPEG library would also pass over stray bytes to find one).
    if (frame.Marker == 0) FailRead("jpeg-no-frame");
    // Hierarchical frames (SOF5..7, SOF13..15) and lossless ones have no
    // decoder in the JPEG library.
    if (frame.Marker == 0xC3 || frame.Marker == 0xC5 || frame.Marker == 0xC6 || frame.Marker == 0xC7 ||
        frame.Marker == 0xCB || frame.Marker == 0xCD || frame.Marker == 0xCE || frame.Marker == 0xCF)
      FailRead("jpeg-process", "JPEG frame type " + std::to_string(frame.Marker - 0xC0) + " is not decoded");
    if (frame.Precision > 8)
      FailRead("jpeg-12-bit", "pixel data coded as " + TransferSyntax + " hold " + std::to_string(frame.Precision) +
                                  "-bit JPEG samples; the JPEG library decodes 8-bit samples only");
    // Only a frame of the size and samples the header states is decoded (a
    // tiny progressive frame may claim a huge picture).
    if (frame.Width != Image.Columns || frame.Height != Image.Rows || frame.Components != Image.SamplesPerPixel)
      FailRead("fragment-mismatch");
    TMemoryStream jpeg;
    jpeg.Write(data, size);
    jpeg.SetPosition(0);
    TIOParamsVals fresh;
    // The DICOM read reports no progress: the frame's decoder only shares
    // the abort byte.
    ProgressRecord silent;
    silent.Aborting = Progress.Aborting;
    ReadJpegStream(jpeg, bitmap, fresh, silent, {.DiscardIccMarkers = true, .ReadIcc = true, .NativePixelFormat = true});
    // The frame's refusal is the picture's, for the JPEG reader's reason (a
    // fragment of a few bytes whose frame claims a huge picture: "ratio").
    if (IsAborting(Progress)) {
      const std::string tag = LastIOErrorTag();
      if (tag.empty()) FailRead("jpeg-error");
      FailRead(tag, LastIOErrorMessage(), LastIOErrorNumbers());
    }
    if (bitmap.CurrentPixelFormat() == im8g) {
      DicomRescaleWindow(bitmap, Image);
      DicomInvertMonochrome(bitmap, Image);
    }
  }

  void ReadLossless(const uint8_t* data, int64_t size, TIMBitmap& bitmap) {
    TLosslessJpegImage frame;
    const TLosslessJpegResult r = DecodeLosslessJpeg(data, size, frame);
    if (r == TLosslessJpegResult::Failed) FailRead("lossless-jpeg");
    if (r == TLosslessJpegResult::NotLossless) return;
    // Only a fragment matching the header fills the image.
    const bool wide = Image.BitsStored > 8;
    if (frame.Width != Image.Columns || frame.Height != Image.Rows || frame.Components != Image.SamplesPerPixel ||
        (frame.Precision > 8) != wide || (frame.Components == 3 && wide))
      FailRead("fragment-mismatch");
    const TIMPixelFormatKind format = frame.Components == 3 ? im24RGB : wide ? im16gray : im8g;
    if (!bitmap.AllocateImage(frame.Width, frame.Height, format)) FailRead(kIOTagAlloc);
    const int64_t rowSamples = int64_t(frame.Width) * frame.Components;
    for (int32_t y = 0; y < frame.Height; ++y) {
      const uint16_t* src = frame.Samples.data() + y * rowSamples;
      uint8_t* dst = bitmap.RowPointer(y);
      if (format == im16gray) {
        std::memcpy(dst, src, size_t(rowSamples) * 2);
      } else if (format == im8g) {
        for (int64_t x = 0; x < rowSamples; ++x) dst[x] = uint8_t(src[x]);
      } else {
        for (int32_t x = 0; x < frame.Width; ++x) {
          dst[3 * x + 2] = uint8_t(src[3 * x]);
          dst[3 * x + 1] = uint8_t(src[3 * x + 1]);
          dst[3 * x] = uint8_t(src[3 * x + 2]);
        }
      }
    }
    if (format != im24RGB) {
      DicomRescaleWindow(bitmap, Image);
      DicomInvertMonochrome(bitmap, Image);
    }
  }
};

}  // namespace dicomread_detail

bool IsDicomStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  char magic[4] = {};
  bool ok = false;
  if (Stream.Seek(128, TSeekOrigin::soCurrent) == start + 128 && Stream.Read(magic, 4) == 4) ok = std::memcmp(magic, "DICM", 4) == 0;
  Stream.SetPosition(start);
  return ok;
}

void ReadDicomStream(TStream& Stream, TIOParamsVals& Params, TIMBitmap& Bitmap, ProgressRecord& Progress,
                     bool ParamsOnly) {
  GuardReader(Progress, [&] {
    std::vector<uint8_t> data;
    {
      TIOStreamCursor whole(Stream);
      data = whole.ReadBytes(whole.Size());
    }
    TIOBufferCursor cur(data);
    if (!(data.size() >= 132 && std::memcmp(data.data() + 128, "DICM", 4) == 0)) {
      cur.Seek(0);  // no preamble: the data set from the start
    } else {
      cur.Seek(132);
    }
    std::unique_ptr<TIMBitmap> aside;
    TIMBitmap& target = Bitmap.Location() == imTBitmap ? *(aside = std::make_unique<TIMBitmap>()) : Bitmap;
    dicomread_detail::TReader reader{Params, Progress, {}, false, false, {}};
    reader.Walk(cur, target, ParamsOnly);
    if (aside) {
      if (!aside->IsEmpty() && aside->CurrentPixelFormat() != im1g && aside->CurrentPixelFormat() != im24RGB)
        aside->ChangePixelFormat(im24RGB);
      Bitmap.AssignFrom(*aside);
    }
  });
}
