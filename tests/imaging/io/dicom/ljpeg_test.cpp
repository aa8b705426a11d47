// The lossless JPEG decoder on fragments encoded here: predictors,
// precisions, components, restarts, stuffing and damage.
#include <gtest/gtest.h>

#include "imaging/io/dicom/ljpeg.h"
#include "tests/imaging/io/dicom/dicom_builder.h"

namespace ljpeg_test {

using namespace dicom_test;

namespace {

std::vector<uint16_t> Samples(int w, int h, int comps, uint32_t mask) {
  std::vector<uint16_t> s;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < comps; ++c) s.push_back(uint16_t(((x * 37 + y * 1013 + c * 77) ^ (x * y * 5)) & mask));
  return s;
}

}  // namespace

TEST(LosslessJpeg, RoundTripsEveryPredictorPrecisionAndRestart) {
  struct Case {
    int precision, components, predictor, restart;
  };
  for (const Case& c : {Case{16, 1, 1, 0}, Case{8, 1, 7, 0}, Case{12, 1, 4, 0}, Case{8, 3, 1, 0},
                        Case{8, 3, 6, 0}, Case{12, 1, 2, 7}, Case{8, 1, 5, 7}, Case{16, 1, 3, 3}, Case{2, 1, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.precision << "/" << c.components << "/" << c.predictor << "/" << c.restart);
    const int w = 7, h = 5;
    const auto samples = Samples(w, h, c.components, (1u << c.precision) - 1);
    const Buf data = EncodeLossless(samples, w, h, c.components, c.precision, c.predictor, c.restart);
    TLosslessJpegImage image;
    ASSERT_EQ(DecodeLosslessJpeg(data.data(), int64_t(data.size()), image), TLosslessJpegResult::Decoded);
    EXPECT_EQ(image.Width, w);
    EXPECT_EQ(image.Height, h);
    EXPECT_EQ(image.Components, c.components);
    EXPECT_EQ(image.Samples, samples);
  }
}

TEST(LosslessJpeg, StuffedBytesAndBaselineFrames) {
  // All 0xFF samples give 0xFF bytes in the scan, stuffed with 0x00.
  const std::vector<uint16_t> white(64, 0xFFFF);
  const Buf data = EncodeLossless(white, 8, 8, 1, 16, 1);
  bool stuffed = false;
  for (size_t i = 0; i + 1 < data.size(); ++i) stuffed |= data[i] == 0xFF && data[i + 1] == 0;
  ASSERT_TRUE(stuffed);
  TLosslessJpegImage image;
  ASSERT_EQ(DecodeLosslessJpeg(data.data(), int64_t(data.size()), image), TLosslessJpegResult::Decoded);
  EXPECT_EQ(image.Samples, white);
  Buf baseline = data;
  baseline[3] = 0xC0;  // SOF0 instead of SOF3
  EXPECT_EQ(DecodeLosslessJpeg(baseline.data(), int64_t(baseline.size()), image), TLosslessJpegResult::NotLossless);
}

TEST(LosslessJpeg, DamageIsRefused) {
  const auto samples = Samples(6, 4, 1, 0xFFF);
  const Buf good = EncodeLossless(samples, 6, 4, 1, 12, 1);
  // Offsets: SOI 0; SOF3 at 2 (length 4..5, precision 6); DHT at 2 + 2 + 11 = 15.
  const size_t dht = 2 + 2 + 2 + 9;
  auto with = [&](size_t at, uint8_t v) {
    Buf b = good;
    b[at] = v;
    return b;
  };
  Buf fiveTables = good;
  {
    Buf table(good.begin() + ptrdiff_t(dht + 4), good.begin() + ptrdiff_t(dht + 4 + 34));
    Buf seg = {0xFF, 0xC4, 0, uint8_t(2 + 34 * 5)};
    for (int i = 0; i < 5; ++i) seg.insert(seg.end(), table.begin(), table.end());
    fiveTables.insert(fiveTables.begin() + ptrdiff_t(dht), seg.begin(), seg.end());
  }
  const size_t sos = dht + 2 + 2 + 34;
  struct Row {
    const char* name;
    Buf data;
  };
  const std::vector<Row> rows = {
      {"short", Buf(good.begin(), good.begin() + 31)},
      {"marker length 1", with(5, 1)},
      {"precision 1", with(6, 1)},
      {"precision 17", with(6, 17)},
      {"over-subscribed counts", with(dht + 4 + 1 + 1, 3)},  // three 2-bit codes plus 17 5-bit ones
      {"symbol 17", with(dht + 4 + 1 + 16 + 3, 17)},
      {"fifth table", fiveTables},
      {"predictor 0", with(sos + 4 + 3, 0)},
      {"predictor 8", with(sos + 4 + 3, 8)},
      {"point transform 12", with(sos + 4 + 5, 12)},
      {"zero width", with(10, 0)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TLosslessJpegImage image;
    EXPECT_EQ(DecodeLosslessJpeg(r.data.data(), int64_t(r.data.size()), image), TLosslessJpegResult::Failed);
  }
  // Scan data cut short decode (as zero bits) without reading past the end;
  // a scan too short for one bit per sample is refused.
  Buf cut = good;
  cut.resize(cut.size() - 4);
  TLosslessJpegImage image;
  EXPECT_EQ(DecodeLosslessJpeg(cut.data(), int64_t(cut.size()), image), TLosslessJpegResult::Decoded);
  const Buf big = EncodeLossless(std::vector<uint16_t>(200 * 100, 0), 200, 100, 1, 8, 1);
  cut = Buf(big.begin(), big.begin() + ptrdiff_t(sos + 4 + 6 + 2));
  EXPECT_EQ(DecodeLosslessJpeg(cut.data(), int64_t(cut.size()), image), TLosslessJpegResult::Failed);
}

}  // namespace ljpeg_test
