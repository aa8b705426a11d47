#include "tests/imaging/io/jpeg/jpeg_support.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include "tests/support/outside_tools.h"

namespace jpeg_test {

std::unique_ptr<TIMBitmap> Gradient(int32_t width, int32_t height) {
  auto b = TIMBitmap::CreateSized(width, height, im24RGB);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = b->RowPointer(y);
    for (int32_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      row[3 * x + 2] = static_cast<uint8_t>(128 + (x - y) / 4);
    }
  }
  return b;
}

void Load(TMemoryStream& s, const std::vector<uint8_t>& bytes) {
  s.SetSize(0);
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
}

std::vector<uint8_t> Encode(TIMBitmap& bitmap, TIOParamsVals& params, bool* aborted) {
  TMemoryStream out;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  WriteJpegStream(out, bitmap, params, progress);
  if (aborted != nullptr) *aborted = abort != 0;
  return BytesOf(out);
}

std::vector<uint8_t> EncodeGradient(int32_t width, int32_t height, uint8_t colorSpace, bool progressive) {
  auto b = Gradient(width, height);
  TIOParamsVals params;
  params.JpegColorSpace = colorSpace;
  params.JpegQuality = 95;
  params.JpegProgressive = progressive ? 1 : 0;
  return Encode(*b, params);
}

int32_t ReadInto(TStream& in, TIMBitmap& bitmap, TIOParamsVals& params, const ReadOptions& o, bool& aborted) {
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  if (o.OnPercent) progress.OnProgress = [&o](TObject*, int32_t percent) { o.OnPercent(percent); };
  const int32_t rows = ReadJpegStream(in, bitmap, params, progress,
                                      {.Tables = o.Tables,
                                       .ParamsOnly = o.ParamsOnly,
                                       .ReadMetadata = o.ReadMetadata,
                                       .DiscardIccMarkers = o.DiscardIcc,
                                       .ReadIcc = o.ReadIcc,
                                       .MaxRows = o.MaxRows,
                                       .NativePixelFormat = o.Native,
                                       .NoteDamage = o.NoteDamage});
  aborted = abort != 0;
  return rows;
}

Decoded Decode(const std::vector<uint8_t>& bytes, TIOParamsVals& params, const ReadOptions& o) {
  Decoded d;
  TMemoryStream in;
  Load(in, bytes);
  d.Rows = ReadInto(in, *d.Bitmap, params, o, d.Aborted);
  return d;
}

std::vector<uint8_t> Segment(uint8_t code, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> s{0xFF, code, static_cast<uint8_t>((payload.size() + 2) >> 8),
                         static_cast<uint8_t>((payload.size() + 2) & 0xFF)};
  s.insert(s.end(), payload.begin(), payload.end());
  return s;
}

std::vector<uint8_t> InsertAfterSoi(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& segments) {
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), segments.begin(), segments.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

std::vector<uint8_t> IccChunk(uint8_t seq, uint8_t count, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> p{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, seq, count};
  p.insert(p.end(), data.begin(), data.end());
  return Segment(0xE2, p);
}

int Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

std::string Capture(const std::string& command) { return ShellOutput(command); }
std::vector<uint8_t> ReadFile(const std::string& path) { return ReadFileBytes(path); }
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) { WriteFileBytes(path, bytes); }

int MaxDifference(TIMBitmap& a, TIMBitmap& b) {
  int worst = 0;
  for (int32_t y = 0; y < a.Height(); ++y) {
    const uint8_t* ra = a.RowPointer(y);
    const uint8_t* rb = b.RowPointer(y);
    for (int32_t i = 0; i < a.Width() * 3; ++i) worst = std::max(worst, std::abs(ra[i] - rb[i]));
  }
  return worst;
}

}  // namespace jpeg_test
