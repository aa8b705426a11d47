// Lossless JPEG decoding: marker walk, Huffman tables, unstuffing, the
// seven predictors and restart intervals.
#include "imaging/io/dicom/ljpeg.h"

#include <array>
#include <cstring>

#include "imaging/io/common/iolimits.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "platform/codecs/jpegmarkers.h"

namespace ljpeg_detail {

struct THuffTable {
  std::array<int32_t, 17> MinCode{};
  std::array<int32_t, 17> MaxCode{};  // -1: no code of that length
  std::array<int32_t, 17> ValPtr{};
  std::vector<uint8_t> Symbols;
  int32_t MaxLength = 0;

  // Canonical codes from the 16 counts; false when they are over-subscribed.
  bool Build(const uint8_t* counts) {
    int32_t code = 0, k = 0;
    for (int len = 1; len <= 16; ++len) {
      const int32_t n = counts[len - 1];
      ValPtr[size_t(len)] = k;
      MinCode[size_t(len)] = code;
      code += n;
      k += n;
      MaxCode[size_t(len)] = n > 0 ? code - 1 : -1;
      if (n > 0) MaxLength = len;
      if (code > (1 << len)) return false;
      code <<= 1;
    }
    return true;
  }
};

// Most significant bit first over the unstuffed scan; past the end every
// bit is 0.
struct TBits {
  const uint8_t* Data;
  int64_t Size;
  int64_t Pos = 0;
  int32_t Bit = 0;  // bits of Data[Pos] already used

  int32_t ReadBit() {
    if (Pos >= Size) return 0;
    const int32_t b = (Data[Pos] >> (7 - Bit)) & 1;
    if (++Bit == 8) {
      Bit = 0;
      ++Pos;
    }
    return b;
  }
  int32_t ReadBits(int32_t n) {
    int32_t v = 0;
    for (int32_t i = 0; i < n; ++i) v = (v << 1) | ReadBit();
    return v;
  }
  // Continues after the next restart marker (0xFF 0xD0..0xD7) from the
  // next whole byte; at the end when there is none.
  void Restart() {
    if (Bit != 0) {
      Bit = 0;
      ++Pos;
    }
    while (Pos + 1 < Size && !(Data[Pos] == 0xFF && Data[Pos + 1] >= 0xD0 && Data[Pos + 1] <= 0xD7)) ++Pos;
    Pos = Pos + 1 < Size ? Pos + 2 : Size;
  }
};

int32_t DecodeDiff(TBits& bits, const THuffTable& t) {
  int32_t code = 0, symbol = -1;
  for (int32_t len = 1; len <= t.MaxLength; ++len) {
    code = (code << 1) | bits.ReadBit();
    if (t.MaxCode[size_t(len)] >= 0 && code <= t.MaxCode[size_t(len)] && code >= t.MinCode[size_t(len)]) {
      symbol = t.Symbols[size_t(t.ValPtr[size_t(len)] + code - t.MinCode[size_t(len)])];
      break;
    }
  }
  if (symbol < 0) symbol = t.Symbols.empty() ? 0 : t.Symbols.back();
  if (symbol == 0) return 0;
  if (symbol == 16) return 32768;
  const int32_t v = bits.ReadBits(symbol);
  return v >= (1 << (symbol - 1)) ? v : v - ((1 << symbol) - 1);
}

}  // namespace ljpeg_detail

using namespace ljpeg_detail;

TLosslessJpegResult DecodeLosslessJpeg(const uint8_t* Data, int64_t Size, TLosslessJpegImage& Image) {
  using R = TLosslessJpegResult;
  if (Data == nullptr || Size <= 31) return R::Failed;
  int32_t precision = 0, width = 0, height = 0, components = 0, predictor = 0, pointTransform = 0;
  int64_t restartInterval = 0;
  bool lossless = false, scanFound = false;
  std::vector<THuffTable> tables;
  int64_t scanStart = 0;
  auto word = [&](int64_t at) { return int32_t(Data[at] << 8 | Data[at + 1]); };
  TJpegSegmentWalker walk(Data, Size, 2);  // after SOI
  TJpegSegment segment;
  while (!scanFound && walk.Next(segment)) {
    if (segment.Standalone()) continue;
    if (!segment.Complete) break;
    const uint8_t code = segment.Marker;
    const int64_t end = segment.End();
    int64_t p = segment.PayloadOffset;
    if (IsJpegFrameMarker(code)) {
      if (end - p < 6) return R::Failed;
      precision = Data[p];
      height = word(p + 1);
      width = word(p + 3);
      components = Data[p + 5];
      if (code == 0xC3) lossless = true;
    } else if (code == 0xC4) {
      while (end - p > 17) {
        if (tables.size() == 4) return R::Failed;
        const uint8_t* counts = Data + p + 1;
        int32_t total = 0;
        for (int i = 0; i < 16; ++i) total += counts[i];
        if (total > 17 || end - (p + 17) < total) return R::Failed;
        THuffTable t;
        if (!t.Build(counts)) return R::Failed;
        for (int32_t i = 0; i < total; ++i) {
          const uint8_t s = Data[p + 17 + i];
          if (s > 16) return R::Failed;
          t.Symbols.push_back(s);
        }
        tables.push_back(std::move(t));
        p += 17 + total;
      }
    } else if (code == 0xDA) {
      if (end - p < 1) return R::Failed;
      const int64_t n = Data[p];
      if (end - p < 1 + 2 * n + 3) return R::Failed;
      p += 1 + 2 * n;
      predictor = Data[p];
      pointTransform = Data[p + 2] & 15;
      scanFound = true;
      scanStart = end;
    } else if (code == 0xDD) {
      if (end - p < 2) return R::Failed;
      restartInterval = word(p);
    }
  }
  if (!scanFound) return R::Failed;
  if (!lossless) return R::NotLossless;
  if (tables.empty()) return R::Failed;
  if (precision < 2 || precision > 16 || pointTransform >= precision) return R::Failed;
  if (predictor < 1 || predictor > 7) return R::Failed;
  if (components != 1 && components != 3) return R::Failed;
  if (width < 1 || height < 1 || int64_t(width) * height > kIOPixelBudget) return R::Failed;
  // A second scan after this one is damage.
  // Unstuff: 0xFF 0x00 is one 0xFF; the data end at 0xFF 0xD9.
  std::vector<uint8_t> scan;
  scan.reserve(size_t(Size - scanStart));
  for (int64_t i = scanStart; i < Size; ++i) {
    const uint8_t b = Data[i];
    if (b == 0xFF && i + 1 < Size) {
      if (Data[i + 1] == 0xD9) break;
      if (Data[i + 1] == 0xDA) return R::Failed;
      scan.push_back(b);
      if (Data[i + 1] == 0x00) ++i;
      continue;
    }
    scan.push_back(b);
  }
  // Every sample takes at least one bit: a frame its scan cannot cover is
  // refused before its memory is asked for.
  if (int64_t(width) * height * components > 8 * int64_t(scan.size()) + 64) return R::Failed;

  Image.Width = width;
  Image.Height = height;
  Image.Components = components;
  Image.Precision = precision;
  Image.Samples.assign(size_t(int64_t(width) * height * components), 0);
  const uint32_t mask = precision <= 8 ? 0xFFu : 0xFFFFu;
  const int32_t initial = 1 << (precision - pointTransform - 1);
  TBits bits{scan.data(), int64_t(scan.size())};
  const int64_t rowSamples = int64_t(width) * components;
  int64_t sinceRestart = 0;
  bool freshStart = true;  // prediction restarts as at the top of the image
  int64_t freshRow = 0;
  for (int64_t y = 0; y < height; ++y) {
    uint16_t* row = Image.Samples.data() + y * rowSamples;
    const uint16_t* above = y > 0 ? row - rowSamples : nullptr;
    for (int64_t x = 0; x < width; ++x) {
      if (restartInterval > 0 && sinceRestart == restartInterval) {
        bits.Restart();
        sinceRestart = 0;
        freshStart = true;
        freshRow = y;
      }
      for (int32_t c = 0; c < components; ++c) {
        const THuffTable& t = tables.size() >= size_t(components) ? tables[size_t(c)] : tables[0];
        const int64_t i = x * components + c;
        int32_t pred;
        if (freshStart && x == 0 && c >= 0) {
          pred = initial;
        } else if (y == freshRow) {
          pred = row[i - components];
        } else if (x == 0) {
          pred = above[i];
        } else {
          const int32_t ra = row[i - components], rb = above[i], rc = above[i - components];
          switch (predictor) {
            case 1: pred = ra; break;
            case 2: pred = rb; break;
            case 3: pred = rc; break;
            case 4: pred = ra + rb - rc; break;
            case 5: pred = ra + ((rb - rc) >> 1); break;
            case 6: pred = rb + ((ra - rc) >> 1); break;
            default: pred = (ra + rb) >> 1; break;
          }
        }
        row[i] = uint16_t(uint32_t(pred + DecodeDiff(bits, t)) & mask);
      }
      freshStart = false;
      ++sinceRestart;
    }
  }
  return R::Decoded;
}
