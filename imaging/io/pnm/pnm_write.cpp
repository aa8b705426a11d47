// The PNM writer (P4, P5, P6).
#include <string>
#include <vector>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/pnm/pnmfilt.h"
#include "imaging/model/colour/imcolorrows.h"
#include "imaging/io/common/imencode.h"

using namespace codec_detail;

namespace {

enum class TPnmKind { None, P4, P5, P6Wide24, P6Wide48, P6 };

TPnmKind ChooseKind(TIMBitmap& bitmap, const TIOParamsVals& params) {
  const TIMPixelFormatKind f = bitmap.GetPixelFormat();
  const int32_t bits = params.BitsPerSample;
  const int32_t samples = params.SamplesPerPixel;
  if ((bits == 1 && samples == 1) || f == im1g) return TPnmKind::P4;
  if (bits == 8 && samples == 1) return TPnmKind::P5;
  if (bits == 16 && samples == 3 && f == im24RGB) return TPnmKind::P6Wide24;
  if (f == imRGB48) return TPnmKind::P6Wide48;
  if ((bits == 8 && samples == 3) || f == im24RGB) return TPnmKind::P6;
  return TPnmKind::None;
}

}  // namespace

void WritePnmStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress) {
  TWriteFlag flag(Progress);
  const TPnmKind kind = Bitmap.IsEmpty() ? TPnmKind::None : ChooseKind(Bitmap, Params);
  // Nothing to write is a failure, not an empty file.
  if (kind == TPnmKind::None) {
    flag.Fail();
    return;
  }
  const int32_t width = Bitmap.GetWidth();
  const int32_t height = Bitmap.GetHeight();
  std::string header = kind == TPnmKind::P4 ? "P4 " : kind == TPnmKind::P5 ? "P5 " : "P6 ";
  for (int i = 0; i < Params.PxmComments.Count(); ++i) header += "\n# " + Params.PxmComments[i] + "\n";
  header += std::to_string(width) + " " + std::to_string(height);
  if (kind == TPnmKind::P5 || kind == TPnmKind::P6) header += " 255";
  if (kind == TPnmKind::P6Wide24 || kind == TPnmKind::P6Wide48) header += " 65535";
  header += "\n";
  WriteWithErrorFlag(Stream, flag.Byte(), header.data(), static_cast<int32_t>(header.size()));

  const TIMPixelFormatKind sourceFormat =
      kind == TPnmKind::P4 ? im1g : kind == TPnmKind::P6Wide48 ? imRGB48 : im24RGB;
  TConvertedImage src(Bitmap, sourceFormat);
  Progress.Step = 100.0 / height;
  Progress.Value = 0;
  const int64_t lineBytes = kind == TPnmKind::P4   ? (static_cast<int64_t>(width) + 7) / 8
                            : kind == TPnmKind::P5 ? width
                            : kind == TPnmKind::P6 ? 3 * static_cast<int64_t>(width)
                                                   : 6 * static_cast<int64_t>(width);
  std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
  // Gray rows go through the parameters' colour profile when one applies.
  const TIMRowIccProfiles profiles{Params.InputICCProfile.get(), Params.FallbackInputICCProfile.get(),
                                   Params.HasDefaultICCProfile() ? &Params.DefaultICCProfile() : nullptr};
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = (*src).RowPointer(y);
    switch (kind) {
      case TPnmKind::P4:
        for (int64_t i = 0; i < lineBytes; ++i) line[static_cast<size_t>(i)] = static_cast<uint8_t>(~row[i]);
        break;
      case TPnmKind::P5:
        ConvertCmykRows(row, crfBGR, line.data(), crfGray, width, &profiles);
        break;
      case TPnmKind::P6:
        for (int32_t x = 0; x < width; ++x) {
          line[3 * static_cast<size_t>(x)] = row[3 * x + 2];
          line[3 * static_cast<size_t>(x) + 1] = row[3 * x + 1];
          line[3 * static_cast<size_t>(x) + 2] = row[3 * x];
        }
        break;
      case TPnmKind::P6Wide24:
        // Each byte v becomes the word v x 257 (v in both bytes).
        for (int32_t x = 0; x < width; ++x)
          for (int c = 0; c < 3; ++c) {
            const uint8_t v = row[3 * x + 2 - c];
            line[6 * static_cast<size_t>(x) + 2 * c] = v;
            line[6 * static_cast<size_t>(x) + 2 * c + 1] = v;
          }
        break;
      default: {
        const auto* words = reinterpret_cast<const uint16_t*>(row);
        for (int64_t i = 0; i < 3 * static_cast<int64_t>(width); ++i) {
          line[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(words[i] >> 8);
          line[2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(words[i]);
        }
        break;
      }
    }
    WriteWithErrorFlag(Stream, flag.Byte(), line.data(), static_cast<int32_t>(lineBytes));
    ++Progress.Value;
    if (Progress.OnProgress) Progress.Report(Progress.Value);
  }
}
