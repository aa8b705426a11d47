// The step-by-step decoder interface for camera raw decoders.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "imaging/io/jpeg/jpegraw.h"
#include "tests/imaging/io/jpeg/jpeg_support.h"

namespace jpeg_raw_test {

using namespace jpeg_test;

namespace {

// Decodes through the stream source or a fill routine that hands over
// `chunk` bytes at a time; the sum of all samples.
int64_t DecodeSum(const std::vector<uint8_t>& bytes, size_t chunk, int32_t& width, int32_t& height) {
  auto d = RawJpegNewDecompress();
  RawJpegCreateDecompress(*d);
  TMemoryStream stream;
  Load(stream, bytes);
  size_t pos = 0;
  if (chunk == 0) {
    RawJpegStreamSrc(*d, stream);
  } else {
    RawJpegSetFillCallback(*d, [&] {
      if (pos >= bytes.size()) return false;
      const size_t n = std::min(chunk, bytes.size() - pos);
      RawJpegSetSource(*d, bytes.data() + pos, n);
      pos += n;
      return true;
    });
  }
  EXPECT_EQ(RawJpegReadHeader(*d, true), kRawJpegHeaderOk);
  RawJpegStartDecompress(*d);
  width = RawJpegOutputWidth(*d);
  height = RawJpegOutputHeight(*d);
  uint8_t** rows = RawJpegAllocSampleArray(*d, kRawJpegPoolImage, width * RawJpegOutputComponents(*d), 1);
  int64_t sum = 0;
  while (RawJpegOutputScanline(*d) < height) {
    const int32_t got = RawJpegReadScanlines(*d, rows, 1);
    for (int32_t i = 0; got == 1 && i < width * RawJpegOutputComponents(*d); ++i) sum += rows[0][i];
  }
  RawJpegFinishDecompress(*d);
  RawJpegDestroyDecompress(*d);
  RawJpegFreeDecompress(d);
  EXPECT_EQ(d, nullptr);
  return sum;
}

}  // namespace

TEST(JpegRawSteps, StreamAndFillRoutineDecodeAlike) {
  const std::vector<uint8_t> bytes = EncodeGradient(37, 21, 2);
  int32_t w = 0, h = 0;
  const int64_t viaStream = DecodeSum(bytes, 0, w, h);
  EXPECT_EQ(w, 37);
  EXPECT_EQ(h, 21);
  for (size_t chunk : {1, 7, 4096}) EXPECT_EQ(DecodeSum(bytes, chunk, w, h), viaStream) << chunk;
}

TEST(JpegRawSteps, ErrorsAndFillFailuresRaise) {
  auto d = RawJpegNewDecompress();
  EXPECT_THROW(RawJpegReadHeader(*d, true), EIMJpegException);  // not created
  RawJpegCreateDecompress(*d);
  TMemoryStream junk;
  Load(junk, std::vector<uint8_t>(64, 0x42));
  RawJpegStreamSrc(*d, junk);
  try {
    RawJpegReadHeader(*d, true);
    ADD_FAILURE() << "no error";
  } catch (const EIMJpegException& e) {
    EXPECT_EQ(std::string(e.what()), "Not a JPEG file: starts with ?");
  }
  RawJpegCreateDecompress(*d);
  RawJpegSetFillCallback(*d, []() -> bool { throw std::runtime_error("source gone"); });
  EXPECT_THROW(RawJpegReadHeader(*d, true), std::runtime_error);
}

}  // namespace jpeg_raw_test
