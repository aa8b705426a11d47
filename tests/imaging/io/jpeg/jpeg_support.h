// Helpers of the JPEG codec tests: test images, encoding to bytes, decoding
// from bytes, and hand-made marker segments.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/io/iodefaults.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imicc.h"
#include "platform/classes.h"
#include "tests/imaging/io/codec_test_support.h"

namespace jpeg_test {

// A smooth colour gradient (im24RGB) that survives JPEG coding closely.
std::unique_ptr<TIMBitmap> Gradient(int32_t width, int32_t height);

void Load(TMemoryStream& s, const std::vector<uint8_t>& bytes);

// Encodes `bitmap` with `params`; `aborted` tells whether the flag was set.
std::vector<uint8_t> Encode(TIMBitmap& bitmap, TIOParamsVals& params, bool* aborted = nullptr);
// Encodes a gradient with the given colour space and options.
std::vector<uint8_t> EncodeGradient(int32_t width, int32_t height, uint8_t colorSpace, bool progressive = false);

struct Decoded {
  std::unique_ptr<TIMBitmap> Bitmap = std::make_unique<TIMBitmap>();
  int32_t Rows = 0;
  bool Aborted = false;
};
struct ReadOptions {
  bool ParamsOnly = false;
  bool ReadMetadata = true;
  bool ReadIcc = true;
  bool DiscardIcc = true;
  bool Native = false;
  int32_t MaxRows = -1;
  bool NoteDamage = false;
  TStream* Tables = nullptr;
  // Called for each progress report.
  std::function<void(int32_t)> OnPercent = {};
};
Decoded Decode(const std::vector<uint8_t>& bytes, TIOParamsVals& params, const ReadOptions& options = {});
// ReadJpegStream on `in` into `bitmap`; `aborted` tells whether the flag was set.
int32_t ReadInto(TStream& in, TIMBitmap& bitmap, TIOParamsVals& params, const ReadOptions& options, bool& aborted);

// A marker segment FF code, length, payload.
std::vector<uint8_t> Segment(uint8_t code, const std::vector<uint8_t>& payload);
// Inserts segments right after SOI.
std::vector<uint8_t> InsertAfterSoi(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& segments);
// An APP2 ICC chunk with sequence number `seq` of `count`, carrying `data`.
std::vector<uint8_t> IccChunk(uint8_t seq, uint8_t count, const std::vector<uint8_t>& data);

// Runs a shell command (its errors silenced); the exit status.
int Shell(const std::string& command);
// The standard output of a command.
std::string Capture(const std::string& command);
std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Largest absolute difference between two im24RGB images of one size.
int MaxDifference(TIMBitmap& a, TIMBitmap& b);

}  // namespace jpeg_test
