// Targa writing: header, colour map, raw or run-length rows, extension area
// and footer.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/io/common/ioprogress.h"
#include "imaging/io/gif/writerimage.h"
#include "imaging/io/tga/tgacodec.h"
#include "imaging/io/tga/tgaformat.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/io/common/imencode.h"
#include "imaging/model/quant/neurquant.h"
#include "platform/datetime.h"

using namespace tgaformat;

namespace tgawrite_detail {

void Put16(std::vector<uint8_t>& out, int64_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Run-length packets of one row (pixels of `bytes` bytes): runs of 2..128
// equal pixels, raw packets of up to 128 that end before a pair of equal
// pixels.
void EncodeRow(const uint8_t* px, int32_t count, int32_t bytes, std::vector<uint8_t>& out) {
  auto same = [&](int32_t a, int32_t b) { return std::memcmp(px + a * bytes, px + b * bytes, bytes) == 0; };
  int32_t i = 0;
  while (i < count) {
    int32_t run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>((run - 1) | 128));
      out.insert(out.end(), px + i * bytes, px + (i + 1) * bytes);
      i += run;
      continue;
    }
    int32_t n = 1;
    while (i + n < count && n < 128 && !(i + n + 1 < count && same(i + n, i + n + 1))) ++n;
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), px + i * bytes, px + (i + n) * bytes);
    i += n;
  }
}

// Aspect ratio and gamma as a 16-bit fraction: four decimals when the value
// allows, a smaller denominator for values of 6.5536 and more; negative
// values, NaN and infinities give 0 / 0 (not stored).
void PutRatio(std::vector<uint8_t>& out, double value) {
  int64_t num = 0;
  int64_t den = 0;
  if (std::isfinite(value) && value > 0) {
    den = 10000;
    if (value * 10000 > 65535) den = value >= 65535 ? 1 : static_cast<int64_t>(65535 / value);
    const double n = std::trunc(value * static_cast<double>(den));
    num = n > 65535 ? 65535 : static_cast<int64_t>(n);
  }
  Put16(out, num);
  Put16(out, den);
}

void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t field) {
  const size_t n = text.size() < field - 1 ? text.size() : field - 1;
  std::memcpy(out.data() + at, text.data(), n);
}

}  // namespace tgawrite_detail

using namespace tgawrite_detail;

void WriteTga(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
              TIMMask* Mask) {
  const TIMPixelFormatKind format = Bitmap.GetPixelFormat();
  if ((format != im24RGB && format != im1g) || Bitmap.IsEmpty() || Bitmap.Width() > 65535 ||
      Bitmap.Height() > 65535)
    return SetAborting(Progress);
  const int32_t width = Bitmap.Width();
  const int32_t height = Bitmap.Height();
  const int64_t p0 = Stream.GetPosition();
  std::unique_ptr<TIMBitmap> owned;
  TIMBitmap* work = &Bitmap;
  std::array<TIMRGB, 256> palette{};
  palette[1] = TIMRGB{255, 255, 255};
  std::unique_ptr<TIMQuantizer> quantizer;
  int32_t depth;
  if (Params.SamplesPerPixel == 1 && (Params.BitsPerSample == 1 || Params.BitsPerSample == 4 ||
                                      Params.BitsPerSample == 8)) {
    depth = Params.BitsPerSample;
    if (depth == 1) {
      TIMRGB c0, c1;
      work = OneBitWorkImage(Bitmap, owned, c0, c1);
      Params.TgaCompressed = 0;
    } else {
      if (format == im24RGB) {
        quantizer = std::make_unique<TIMQuantizer>(Bitmap, palette.data(), 1 << depth);
        Params.SetPalette(palette.data(), 1 << depth);
      }
      if (depth == 4) Params.TgaCompressed = 0;
    }
  } else {
    // Colour; a single sample at another depth is written as colour too.
    depth = Mask != nullptr && !Mask->AllSet ? 32 : 24;
    if (depth == 32) Params.TgaCompressed = 0;
  }
  // One bit and sixteen colours are stored a byte per pixel: other
  // programs do not read Targa files of depth 1 or 4. Two-level images
  // become gray 0 and 255, sixteen colours a 16-entry colour map.
  const bool gray = depth == 1 || (depth == 8 && Params.TgaGrayLevel);
  const bool mapped = depth == 4 || (depth == 8 && !gray);
  const bool packed = Params.TgaCompressed != 0;
  const int32_t fileDepth = depth < 8 ? 8 : depth;

  std::vector<uint8_t> out;
  // The image id is one length byte's worth: 254 characters and a NUL.
  const std::string id = Params.TgaImageId.substr(0, 254);
  out.push_back(static_cast<uint8_t>(id.size() + 1));
  out.push_back(mapped ? 1 : 0);
  const uint8_t type = mapped ? 1 : (gray ? 3 : 2);
  out.push_back(static_cast<uint8_t>(packed ? type + 8 : type));
  Put16(out, 0);
  Put16(out, mapped ? (1 << depth) : 0);
  out.push_back(mapped ? 24 : 0);
  Put16(out, Params.TgaXPos);
  Put16(out, Params.TgaYPos);
  Put16(out, width);
  Put16(out, height);
  out.push_back(static_cast<uint8_t>(fileDepth));
  out.push_back(static_cast<uint8_t>(depth == 32 ? 0x28 : 0x20));
  out.insert(out.end(), id.begin(), id.end());
  out.push_back(0);
  if (mapped)
    for (int32_t i = 0; i < (1 << depth); ++i) out.insert(out.end(), {palette[i].Blue, palette[i].Green, palette[i].Red});
  uint8_t failed = 0;
  WriteWithErrorFlag(Stream, failed, out.data(), static_cast<int32_t>(out.size()));

  const int32_t pixelBytes = depth == 32 ? 4 : (depth == 24 ? 3 : 1);
  std::vector<uint8_t> px(static_cast<size_t>(width) * pixelBytes + 4);
  auto indexOf = [&](const uint8_t* p) -> uint8_t {
    if (!quantizer) return 0;
    const int32_t i = quantizer->ColorIndex(TIMRGB{p[0], p[1], p[2]});
    return static_cast<uint8_t>(i < 0 ? 0 : i);
  };
  ProgressStart(Progress, height);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = work->RowPointer(y);
    const bool mono = work->GetPixelFormat() == im1g;
    auto bit = [&](int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
    out.clear();
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* d = px.data() + static_cast<size_t>(x) * pixelBytes;
      if (depth == 1) {
        d[0] = bit(x) ? 255 : 0;
      } else if (depth <= 8) {
        d[0] = mono ? static_cast<uint8_t>(bit(x)) : indexOf(row + 3 * x);
        if (gray) d[0] = static_cast<uint8_t>(RGBToGray(palette[d[0]]));
      } else if (mono) {
        d[0] = d[1] = d[2] = bit(x) ? 255 : 0;
      } else {
        std::memcpy(d, row + 3 * x, 3);
      }
      if (depth == 32) d[3] = static_cast<uint8_t>(Mask->GetPixel(x, y));
    }
    if (packed)
      EncodeRow(px.data(), width, pixelBytes, out);
    else
      out.assign(px.begin(), px.begin() + static_cast<ptrdiff_t>(width) * pixelBytes);
    WriteWithErrorFlag(Stream, failed, out.data(), static_cast<int32_t>(out.size()));
    ProgressRow(Progress, y);
  }

  const int64_t extension = Stream.GetPosition() - p0;
  out.assign(static_cast<size_t>(kExtensionSize), 0);
  out[0] = static_cast<uint8_t>(kExtensionSize & 0xFF);
  out[1] = static_cast<uint8_t>(kExtensionSize >> 8);
  PutText(out, 2, Params.TgaAuthor, 41);
  uint16_t year, month, day, hour, minute, second, msec;
  DecodeDate(Params.TgaDate, year, month, day);
  DecodeTime(Params.TgaDate, hour, minute, second, msec);
  std::vector<uint8_t> fields;
  for (uint16_t v : {month, day, year, hour, minute, second}) Put16(fields, v);
  std::memcpy(out.data() + 367, fields.data(), fields.size());
  PutText(out, 379, Params.TgaJobName, 41);
  out[471] = Params.TgaKeyColor.Red;
  out[472] = Params.TgaKeyColor.Green;
  out[473] = Params.TgaKeyColor.Blue;
  fields.clear();
  PutRatio(fields, Params.TgaAspectRatio);
  PutRatio(fields, Params.TgaGamma);
  std::memcpy(out.data() + 474, fields.data(), fields.size());
  // Footer.
  for (int32_t k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>((extension >> (8 * k)) & 0xFF));
  out.insert(out.end(), 4, 0);
  out.insert(out.end(), kFooterSignature, kFooterSignature + 17);
  out.push_back(0);
  WriteWithErrorFlag(Stream, failed, out.data(), static_cast<int32_t>(out.size()));
  if (failed) SetAborting(Progress);
}
