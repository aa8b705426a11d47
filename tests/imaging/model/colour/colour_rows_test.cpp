#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "imaging/model/colour/imcolorrows.h"
#include "imaging/model/colour/imcolorspace.h"
#include "imaging/model/imstartup.h"
#include "tests/support/cmyk_formula.h"

namespace colour_rows_test {

namespace {

class ColourRows : public ::testing::Test {
 protected:
  void SetUp() override {
    StartupImagingModel();
    IccProfileConversion = false;
  }
  void TearDown() override { IccProfileConversion = false; }
};

std::vector<uint8_t> Convert(const std::vector<uint8_t>& src, int32_t from, int32_t to, int64_t count,
                             const TIMRowIccProfiles* params = nullptr, size_t outBytes = 12) {
  std::vector<uint8_t> out(outBytes, 0xEE);
  ConvertCmykRows(src.data(), from, out.data(), to, count, params);
  return out;
}

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream f(std::string(QRCL_TEST_DATA) + "/icc/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST_F(ColourRows, SinglePixelCmykFormulas) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  // Without a CMYK profile the formulas apply.
  EXPECT_EQ(CmykToRgb(TIMCMYK{255, 255, 255, 255}), (TIMRGB{255, 255, 255}));
  EXPECT_EQ(CmykToRgb(TIMCMYK{255, 255, 255, 0}), (TIMRGB{0, 0, 0}));
  EXPECT_EQ(RgbToCmyk(TIMRGB{0, 0, 0}), (TIMCMYK{0, 0, 0, 1}));
  EXPECT_EQ(RgbToCmyk(TIMRGB{0, 0, 255}), (TIMCMYK{255, 0, 0, 255}));
}

TEST_F(ColourRows, FormulaPairs) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  using V = std::vector<uint8_t>;
  V rgb = {10, 20, 30, 200, 100, 50};
  EXPECT_EQ(Convert(rgb, crfRGB, crfBGR, 2), (V{30, 20, 10, 50, 100, 200, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(Convert(rgb, crfBGR, crfBGR, 2), (V{10, 20, 30, 200, 100, 50, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  // Blue 50, green 100, red 200.
  EXPECT_EQ(Convert(V{50, 100, 200}, crfBGR, crfCMYKStored, 1), (V{255, 127, 63, 200, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(Convert(V{255, 255, 255}, crfBGR, crfCIELab, 1)[0], 250);
  EXPECT_EQ(Convert(V{0, 0, 255, 255, 255, 255}, crfBGR, crfGray, 2)[0], 53);
  EXPECT_EQ(Convert(V{0, 0, 255, 255, 255, 255}, crfBGR, crfGray, 2)[1], 255);
  EXPECT_EQ(Convert(V{255, 127, 63, 200}, crfCMYKStored, crfBGR, 1), (V{49, 99, 200, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(Convert(V{250, 0, 0}, crfCIELab, crfBGR, 1)[0], 249);
  EXPECT_EQ(Convert(V{0x34, 0x12, 0x78, 0x56, 0xbc, 0x9a}, crfRGB16LE, crfBGR, 1), (V{0x9a, 0x56, 0x12, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(Convert(V{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc}, crfRGB16BE, crfBGR, 1), (V{0x9a, 0x56, 0x12, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(Convert(V{128, 128, 128}, crfYCbCr, crfBGR, 1), (V{128, 128, 128, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  const V ycc = Convert(V{255, 0, 255}, crfYCbCr, crfBGR, 1);
  EXPECT_EQ(ycc[2], 255);
  EXPECT_EQ(ycc[0], 28);
  // Pairs outside the table write nothing.
  EXPECT_EQ(Convert(rgb, crfRGB, crfCMYKStored, 2), V(12, 0xEE));
  EXPECT_EQ(Convert(rgb, crfGray, crfBGR, 2), V(12, 0xEE));
  EXPECT_EQ(Convert(rgb, 17, crfBGR, 2), V(12, 0xEE));
}

TEST_F(ColourRows, InkRowsAreNotComplementedInPlace) {
  // The expected colours are the plain CMYK formula's.
  FormulaCmykScope formula;
  const std::vector<uint8_t> ink = {0, 0, 0, 255, 0, 0, 0, 0};  // full black, no ink
  std::vector<uint8_t> src = ink;
  std::vector<uint8_t> out(6);
  ConvertCmykRows(src.data(), crfCMYKInk, out.data(), crfBGR, 2, nullptr);
  EXPECT_EQ(src, ink);
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
}

TEST_F(ColourRows, EmbeddedProfileOnlyForTheLayoutsItWrites) {
  const auto grayBytes = Fixture("test_gray.icc");
  TIMICC gray;
  gray.LoadFromBuffer(grayBytes.data(), static_cast<int64_t>(grayBytes.size()));
  TIMICC srgb;
  srgb.LoadSystemSRGB();
  TIMICC invalid;
  TIMRowIccProfiles params{&invalid, &gray, &srgb};  // the alternate profile stands in

  const std::vector<uint8_t> g = {0, 255};
  // Off: gray rows have no formula, nothing is written.
  EXPECT_EQ(Convert(g, crfGray, crfBGR, 2, &params, 6), std::vector<uint8_t>(6, 0xEE));
  IccProfileConversion = true;
  const auto out = Convert(g, crfGray, crfBGR, 2, &params, 6);
  EXPECT_LE(out[0], 3);
  EXPECT_GE(out[3], 250);

  // A layout the transform does not write falls back to the formula.
  TIMICC srgbIn;
  srgbIn.LoadSystemSRGB();
  TIMRowIccProfiles rgbParams{&srgbIn, nullptr, &srgb};
  EXPECT_EQ(Convert({0, 0, 255}, crfBGR, crfGray, 1, &rgbParams)[0], 53);
  EXPECT_EQ(Convert({255, 255, 255}, crfBGR, crfCIELab, 1, &rgbParams)[0], 250);

  // An applied profile is not used again.
  gray.Applied = true;
  EXPECT_EQ(Convert(g, crfGray, crfBGR, 2, &params, 6), std::vector<uint8_t>(6, 0xEE));
  // Nor is a profile without a valid output profile.
  gray.Applied = false;
  TIMRowIccProfiles noOutput{&gray, nullptr, &invalid};
  EXPECT_EQ(Convert(g, crfGray, crfBGR, 2, &noOutput, 6), std::vector<uint8_t>(6, 0xEE));
}

TEST_F(ColourRows, TheRowConverterDefaultsToConvertCmykRows) {
  EXPECT_EQ(ConvertRowsProc.load(), &ConvertCmykRows);
}

}  // namespace

}  // namespace colour_rows_test
