// The preview of binary EPS files: the header's sections are checked
// against the file before anything is read, and the TIFF preview comes out
// as the TIFF reader reads it on its own.
#include "imaging/io/ps/epspreview.h"

#include <gtest/gtest.h>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/tiff/tiffilt.h"
#include "tests/gallery/library_files.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace epspreview_test {

using namespace codec_test;

namespace {

std::vector<uint8_t> SmallTiff() {
  std::unique_ptr<TIMBitmap> image = MakeRgb(6, 4, [](int32_t x, int32_t y) { return TIMRGB{uint8_t(x * 40), uint8_t(y * 60), 90}; });
  return TiffFileBytes(*image, ioTiffLZW);
}

// The read's tag ("" for a read that succeeded).
std::string ReadTag(const std::vector<uint8_t>& bytes, TIMBitmap& b) {
  TMemoryStream s;
  LoadBytes(s, bytes);
  TIOParamsVals p;
  TProgress progress;
  std::unique_ptr<TIMMask> mask;
  ReadEpsPreview(s, b, p, progress.Record, mask);
  return progress.Failed() ? LastIOErrorTag() : "";
}

}  // namespace

TEST(EpsPreview, TheTiffPreviewReadsAsTheTiffItself) {
  const std::vector<uint8_t> tiff = SmallTiff();
  const std::vector<uint8_t> eps = BinaryEpsBytes(tiff);
  TMemoryStream s;
  LoadBytes(s, eps);
  EXPECT_TRUE(IsBinaryEpsStream(s));
  EXPECT_EQ(s.GetPosition(), 0);
  TIMBitmap fromEps, fromTiff;
  ASSERT_EQ(ReadTag(eps, fromEps), "");
  TMemoryStream t;
  LoadBytes(t, tiff);
  TIOParamsVals p;
  TProgress progress;
  std::unique_ptr<TIMMask> mask;
  int32_t count = 0;
  ReadTiff(&fromTiff, t, count, {}, mask, progress.Record, p);
  ASSERT_FALSE(progress.Failed());
  ASSERT_EQ(fromEps.Width(), 6);
  ASSERT_EQ(fromEps.Height(), 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(fromEps.GetPixel24(x, y), fromTiff.GetPixel24(x, y)) << x << "," << y;

  TIOBufferCursor cur(eps);
  const TEpsBinaryHeader h = ReadEpsBinaryHeader(cur);
  EXPECT_EQ(h.PostScript.Offset, kEpsBinaryHeaderSize);
  EXPECT_FALSE(h.Wmf.Present());
  EXPECT_EQ(h.Tiff.Offset + h.Tiff.Length, static_cast<int64_t>(eps.size()));
  EXPECT_EQ(h.Checksum, 0xFFFF);
}

TEST(EpsPreview, SectionsOutsideTheFileAreRefusedBeforeReading) {
  const std::vector<uint8_t> good = BinaryEpsBytes(SmallTiff());
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> v = good;
    codec_detail::PutLe32(v.data() + at, value);
    return v;
  };
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 29);
  std::vector<uint8_t> text(good.begin() + kEpsBinaryHeaderSize, good.end());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* tag;
  } cases[] = {
      {"TIFF one byte past the end", cut, "bad-section"},
      {"TIFF offset inside the header", with(20, 29), "bad-section"},
      {"TIFF offset near 2^32", with(20, 0xFFFFFFF0u), "bad-section"},
      {"TIFF length near 2^32", with(24, 0xFFFFFFFFu), "bad-section"},
      {"WMF length without an offset", with(16, 4), "bad-section"},
      {"PostScript past the end", with(8, 0x7FFFFFFFu), "bad-section"},
      {"no TIFF preview", with(24, 0), "no-tiff-preview"},
      {"header one byte short", shortHeader, kIOTagTruncated},
      {"text only", text, "not-binary-eps"},
      {"empty", {}, "not-binary-eps"},
  };
  for (const Case& c : cases) {
    TIMBitmap b;
    EXPECT_EQ(ReadTag(c.bytes, b), c.tag) << c.what;
    EXPECT_TRUE(b.IsEmpty()) << c.what;
  }
  // An absent section's offset is not looked at.
  TIMBitmap b;
  EXPECT_EQ(ReadTag(with(12, 0xFFFFFFFFu), b), "");
}

}  // namespace epspreview_test
