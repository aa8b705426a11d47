// DICOM pixel decoders and the gray value mapping.
#include "imaging/io/dicom/dicompixels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/impackbits.h"
#include "imaging/io/common/iolimits.h"

namespace {

void Need(int64_t have, int64_t need) {
  if (need > have) FailRead(kIOTagTruncated);
}

void Allocate(TIMBitmap& b, const TDicomImage& im, TIMPixelFormatKind f) {
  if (!b.AllocateImage(im.Columns, im.Rows, f)) FailRead(kIOTagAlloc);
}

// Rows of native pixel data, of which the file may hold slightly fewer
// than declared (CheckRawDataPresent lets that through): a row the data do
// not reach reads as zeros.
class TNativeRows {
 public:
  TNativeRows(const uint8_t* data, int64_t size, int64_t rowBytes)
      : data_(data), size_(size), rowBytes_(rowBytes), scratch_(size_t(rowBytes), 0) {}
  const uint8_t* Row(int64_t y) {
    const int64_t at = y * rowBytes_;
    if (at + rowBytes_ <= size_) return data_ + at;
    const int64_t have = std::clamp<int64_t>(size_ - at, 0, rowBytes_);
    std::fill(scratch_.begin(), scratch_.end(), uint8_t(0));
    if (have > 0) std::memcpy(scratch_.data(), data_ + at, size_t(have));
    return scratch_.data();
  }

 private:
  const uint8_t* data_;
  int64_t size_;
  int64_t rowBytes_;
  std::vector<uint8_t> scratch_;
};

}  // namespace

void DecodeDicomNative(const uint8_t* Data, int64_t Size, const TDicomImage& Image, bool BigEndian,
                       TIMBitmap& Bitmap) {
  const int64_t w = Image.Columns, h = Image.Rows;
  const int32_t stored = Image.BitsStored;
  if (Image.SamplesPerPixel == 1 && stored >= 1 && stored <= 8) {
    const int64_t step = Image.BitsAllocated > 8 ? 2 : 1;
    CheckRawDataPresent(w * h * step, Size);
    Allocate(Bitmap, Image, im8g);
    const uint32_t mask = (1u << stored) - 1;
    TNativeRows rows(Data, Size, w * step);
    for (int64_t y = 0; y < h; ++y) {
      uint8_t* dst = Bitmap.RowPointer(int32_t(y));
      const uint8_t* src = rows.Row(y);
      for (int64_t x = 0; x < w; ++x) {
        const uint8_t v = step == 2 && BigEndian ? src[2 * x + 1] : src[x * step];
        dst[x] = uint8_t((v & mask) << (8 - stored));
      }
    }
    DicomInvertMonochrome(Bitmap, Image);
  } else if (Image.SamplesPerPixel == 1 && stored >= 9 && stored <= 16) {
    CheckRawDataPresent(w * h * 2, Size);
    Allocate(Bitmap, Image, im16gray);
    TNativeRows rows(Data, Size, w * 2);
    for (int64_t y = 0; y < h; ++y) {
      uint16_t* dst = reinterpret_cast<uint16_t*>(Bitmap.RowPointer(int32_t(y)));
      const uint8_t* src = rows.Row(y);
      for (int64_t x = 0; x < w; ++x)
        dst[x] = BigEndian ? uint16_t(src[2 * x] << 8 | src[2 * x + 1]) : uint16_t(src[2 * x + 1] << 8 | src[2 * x]);
    }
    DicomRescaleWindow(Bitmap, Image);
    DicomInvertMonochrome(Bitmap, Image);
  } else if (Image.SamplesPerPixel == 3 && stored >= 1 && stored <= 8) {
    CheckRawDataPresent(w * h * 3, Size);
    Allocate(Bitmap, Image, im24RGB);
    const int shift = 8 - stored;
    for (int64_t y = 0; y < h; ++y) {
      uint8_t* dst = Bitmap.RowPointer(int32_t(y));
      for (int64_t x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          const int64_t at = Image.PlanarConfiguration == 1 ? c * w * h + y * w + x : (y * w + x) * 3 + c;
          dst[3 * x + (2 - c)] = at < Size ? uint8_t(Data[at] << shift) : 0;
        }
    }
  }
}

void DecodeDicomRle(const uint8_t* Data, int64_t Size, const TDicomImage& Image, TIMBitmap& Bitmap) {
  Need(Size, 64);
  auto u32 = [&](int64_t at) {
    return uint32_t(Data[at]) | uint32_t(Data[at + 1]) << 8 | uint32_t(Data[at + 2]) << 16 |
           uint32_t(Data[at + 3]) << 24;
  };
  const int64_t segments = u32(0);
  const int64_t w = Image.Columns, h = Image.Rows, plane = w * h;
  int32_t needed;
  TIMPixelFormatKind format;
  if (Image.SamplesPerPixel == 1 && Image.BitsStored <= 8) {
    needed = 1, format = im8g;
  } else if (Image.SamplesPerPixel == 1 && Image.BitsStored <= 16) {
    needed = 2, format = im16gray;
  } else if (Image.SamplesPerPixel == 3 && Image.BitsStored <= 8) {
    needed = 3, format = im24RGB;
  } else {
    return;
  }
  if (segments < needed || segments > 15) FailRead("bad-rle");
  // Each segment runs from its offset to the next one's (the last to the
  // end of the data); offsets go forward, so no two segments share bytes.
  // Two bytes of a segment make at most 128 samples: a segment too short to
  // hold its plane is cut short, and is refused as cut-short native data
  // are, before a picture of absent samples is made. Shared bytes would let
  // one run of a few megabytes stand for every plane of a huge picture.
  std::vector<int64_t> starts(static_cast<size_t>(needed)), ends(static_cast<size_t>(needed));
  for (int32_t s = 0; s < needed; ++s) {
    const int64_t start = u32(4 + 4 * s);
    int64_t end = s + 1 < segments ? int64_t(u32(8 + 4 * s)) : Size;
    if (start < 64 || start > Size) FailRead("bad-rle");
    if (s > 0 && start < ends[size_t(s - 1)])
      FailRead("bad-rle", "RLE segment " + std::to_string(s + 1) + " starts at byte " + std::to_string(start) +
                              ", before segment " + std::to_string(s) + " ends");
    if (end < start || end > Size) end = Size;
    if (plane > (end - start) / 2 * 128)
      FailRead(kIOTagTruncated, "RLE segment " + std::to_string(s + 1) + " holds " + std::to_string(end - start) +
                                    " bytes, which make at most " + std::to_string((end - start) / 2 * 128) +
                                    " of the " + std::to_string(plane) + " samples of its plane");
    starts[size_t(s)] = start;
    ends[size_t(s)] = end;
  }
  Allocate(Bitmap, Image, format);
  // One plane at a time, laid into the picture before the next is decoded:
  // the picture and a single plane are held at once.
  std::vector<uint8_t> p = ZeroBuffer(plane);
  for (int32_t s = 0; s < needed; ++s) {
    std::fill(p.begin(), p.end(), uint8_t(0));
    UnpackBits(Data + starts[size_t(s)], ends[size_t(s)] - starts[size_t(s)], p.data(), plane);
    for (int64_t y = 0; y < h; ++y) {
      uint8_t* dst = Bitmap.RowPointer(int32_t(y));
      const uint8_t* src = p.data() + y * w;
      if (format == im8g) {
        std::memcpy(dst, src, size_t(w));
      } else if (format == im16gray) {
        // Segment 0 holds the high bytes, segment 1 the low ones.
        for (int64_t x = 0; x < w; ++x) {
          uint16_t v;
          std::memcpy(&v, dst + 2 * x, 2);
          v = s == 0 ? uint16_t((v & 0x00FF) | src[x] << 8) : uint16_t((v & 0xFF00) | src[x]);
          std::memcpy(dst + 2 * x, &v, 2);
        }
      } else {
        for (int64_t x = 0; x < w; ++x) dst[3 * x + (2 - s)] = src[x];
      }
    }
  }
  if (format != im24RGB) {
    DicomRescaleWindow(Bitmap, Image);
    DicomInvertMonochrome(Bitmap, Image);
  }
}

void DicomRescaleWindow(TIMBitmap& Bitmap, const TDicomImage& Image) {
  const TIMPixelFormatKind f = Bitmap.CurrentPixelFormat();
  if (f != im8g && f != im16gray) return;
  const bool wide = f == im16gray;
  const double top = wide ? 65535.0 : 255.0;
  const int64_t w = Bitmap.Width(), h = Bitmap.Height();
  const bool windowed = Image.WindowCenter != -1 && Image.WindowWidth != -1;
  const double center = Image.WindowCenter, width = Image.WindowWidth;
  const double low = std::trunc(center - 0.5 - (width - 1) / 2), high = std::trunc(center - 0.5 + (width - 1) / 2);
  const bool isSigned = Image.PixelRepresentation == 1;
  // The mapping depends on the stored value alone: it is worked out once
  // for each value the picture holds, then the extremes of those stretch
  // the result over the full range.
  const size_t kinds = wide ? 65536 : 256;
  std::vector<uint8_t> present(kinds, 0);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* row = Bitmap.RowPointer(int32_t(y));
    if (wide) {
      for (int64_t x = 0; x < w; ++x) {
        uint16_t u;
        std::memcpy(&u, row + 2 * x, 2);
        present[u] = 1;
      }
    } else {
      for (int64_t x = 0; x < w; ++x) present[row[x]] = 1;
    }
  }
  std::vector<double> values(kinds, 0.0);
  double smallest = INFINITY, largest = -INFINITY;
  for (size_t k = 0; k < kinds; ++k) {
    if (!present[k]) continue;
    const double s = isSigned ? (wide ? double(int16_t(uint16_t(k))) : double(int8_t(uint8_t(k)))) : double(k);
    double v = s * Image.RescaleSlope + Image.RescaleIntercept;
    if (windowed) {
      if (width <= 1) {
        v = v < center - 0.5 ? 0 : top;
      } else if (v <= low) {
        v = 0;
      } else if (v >= high) {
        v = top;
      } else {
        v = ((v - (center - 0.5)) / (width - 1) + 0.5) * top;
      }
    }
    if (!std::isfinite(v)) v = 0;
    values[k] = v;
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  }
  const double span = largest - smallest;
  std::vector<uint16_t> mapped(kinds, 0);
  for (size_t k = 0; k < kinds; ++k) {
    if (!present[k]) continue;
    const double v = values[k];
    double out = span > 0 ? (v - smallest) / span * top : v;
    if (!std::isfinite(out)) out = 0;  // extremes so far apart that the span overflows
    mapped[k] = uint16_t(std::clamp(std::trunc(out), 0.0, top));
  }
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* row = Bitmap.RowPointer(int32_t(y));
    if (wide) {
      for (int64_t x = 0; x < w; ++x) {
        uint16_t u;
        std::memcpy(&u, row + 2 * x, 2);
        u = mapped[u];
        std::memcpy(row + 2 * x, &u, 2);
      }
    } else {
      for (int64_t x = 0; x < w; ++x) row[x] = uint8_t(mapped[row[x]]);
    }
  }
}

void DicomInvertMonochrome(TIMBitmap& Bitmap, const TDicomImage& Image) {
  std::string p = Image.Photometric;
  for (char& c : p) c = char(std::toupper(uint8_t(c)));
  if (p != "MONOCHROME1") return;
  const TIMPixelFormatKind f = Bitmap.CurrentPixelFormat();
  if (f != im8g && f != im16gray) return;
  const int64_t bytes = int64_t(Bitmap.Width()) * (f == im16gray ? 2 : 1);
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* row = Bitmap.RowPointer(y);
    for (int64_t i = 0; i < bytes; ++i) row[i] = uint8_t(~row[i]);
  }
}
