// Every way a CMYK pixel becomes RGB gives the same colour: rows of the
// codecs, single pixels, the bitmap's pixel-format conversion and its pixel
// access, down to full ink on all four plates.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imcolorrows.h"
#include "imaging/model/colour/imcolorspace.h"
#include "imaging/model/colour/imicc.h"
#include "imaging/model/imstartup.h"
#include "tests/support/cmyk_formula.h"

namespace cmyk_paths_test {

namespace {

// Stored CMYK (255 minus ink): no ink, each plate alone, 400 % ink, and
// mixes around the press profile's ink limit.
std::vector<TIMCMYK> Samples() {
  std::vector<TIMCMYK> s = {{255, 255, 255, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255},
                            {255, 255, 255, 0},   {0, 0, 0, 0},       {0, 0, 0, 255},     {40, 40, 40, 0},
                            {0, 0, 255, 0},       {128, 64, 32, 16},  {10, 20, 30, 1},    {1, 1, 1, 1}};
  for (int v = 0; v < 256; v += 15) s.push_back(TIMCMYK{uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v)});
  return s;
}

}  // namespace

class CmykPaths : public testing::TestWithParam<bool> {};

// Through the built-in press profile, and by the plain formula.
TEST_P(CmykPaths, RowsPixelsAndBitmapConversionAgree) {
  StartupImagingModel();
  ASSERT_TRUE(InitCmykTransforms());
  const bool formula = GetParam();
  std::unique_ptr<FormulaCmykScope> scope = formula ? std::make_unique<FormulaCmykScope>() : nullptr;
  const std::vector<TIMCMYK> samples = Samples();
  const int32_t n = int32_t(samples.size());

  std::vector<TIMRGB> rows(samples.size());
  CmykRowToRgb(samples.data(), rows.data(), n);

  std::vector<uint8_t> ink;
  for (const TIMCMYK& c : samples)
    for (uint8_t b : {c.Cyan, c.Magenta, c.Yellow, c.Black}) ink.push_back(uint8_t(255 - b));
  std::vector<TIMRGB> inkRows(samples.size());
  ConvertCmykRows(ink.data(), crfCMYKInk, inkRows.data(), crfBGR, n, nullptr);

  // The rows of a codec that converts through the picture's own profile,
  // here the built-in one itself, and a transform between two profiles.
  std::vector<TIMRGB> viaProfile(samples.size());
  TIMICC own;
  own.Assign(*CmykProfile());
  TIMICC srgb;
  srgb.LoadSystemSRGB();
  ASSERT_TRUE(own.Transform(srgb, crfCMYKStored, crfBGR, 0, 0, samples.data(), viaProfile.data(), n));
  if (formula) viaProfile = rows;  // no profile takes part in the formula

  TIMBitmap bitmap;
  ASSERT_TRUE(bitmap.AllocateImage(n, 1, imCMYK));
  for (int32_t x = 0; x < n; ++x)
    bitmap.SetPixel32(x, 0,
                      uint32_t(samples[x].Cyan) | uint32_t(samples[x].Magenta) << 8 |
                          uint32_t(samples[x].Yellow) << 16 | uint32_t(samples[x].Black) << 24);
  std::vector<TIMRGB> access;
  for (int32_t x = 0; x < n; ++x) access.push_back(bitmap.GetPixelAsRGB(x, 0));
  bitmap.SetPixelFormat(im24RGB);
  ASSERT_EQ(bitmap.GetPixelFormat(), im24RGB);

  for (int32_t x = 0; x < n; ++x) {
    const TIMCMYK& c = samples[x];
    SCOPED_TRACE(testing::Message() << "stored " << int(c.Cyan) << "," << int(c.Magenta) << "," << int(c.Yellow)
                                    << "," << int(c.Black));
    const TIMRGB single = CmykToRgb(c);
    const TIMRGB converted = bitmap.GetPixel24(x, 0);
    for (const TIMRGB& other : {single, inkRows[x], access[x], converted, viaProfile[x]}) {
      EXPECT_EQ(other.Red, rows[x].Red);
      EXPECT_EQ(other.Green, rows[x].Green);
      EXPECT_EQ(other.Blue, rows[x].Blue);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ProfileAndFormula, CmykPaths, testing::Bool());

}  // namespace cmyk_paths_test
