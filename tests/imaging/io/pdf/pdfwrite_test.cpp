// The PDF writer's document: objects, content lines, compressions and the
// 1-bit fallbacks.
#include <gtest/gtest.h>

#include "imaging/io/pdf/pdffilt.h"
#include "pspdf_test_support.h"

namespace pdfwrite_test {

namespace {

std::string WritePdf(TIMBitmap& image, TIOParamsVals& params, int* abortFlag = nullptr) {
  return WrittenBy(WritePdfStream, image, params, abortFlag);
}

TEST(PdfWriter, OnePageFileHasTheObjectsInOrder) {
  auto image = MakeColour(1190, 500);
  TIOParamsVals params;
  params.PdfCompression = 0;
  const std::string pdf = WritePdf(*image, params);
  EXPECT_NE(pdf.find("1 0 obj\n<< /Type /Catalog\n/Pages 6 0 R\n>>"), std::string::npos);
  EXPECT_NE(pdf.find("2 0 obj\n<< /ProcSet [/PDF /ImageB ]\n/XObject << /lm1 3 0 R\n>>\n>>"), std::string::npos);
  EXPECT_NE(pdf.find("3 0 obj\n<< /Type /XObject\n/Subtype /Image\n/Length 1785000\n/ColorSpace /DeviceRGB\n"
                     "/BitsPerComponent 8\n/Width 1190\n/Height 500\n>>\nstream\n"),
            std::string::npos);
  EXPECT_NE(pdf.find("4 0 obj\n<< /Length 32\n>>\nstream\nq\n595 0 0 250 0 592 cm\n/lm1 Do\nQ\nendstream"),
            std::string::npos);
  EXPECT_NE(pdf.find("5 0 obj\n<< /Type /Page\n/Resources 2 0 R\n/MediaBox [0 0 595 842 ]\n/Contents 4 0 R\n"
                     "/Parent 6 0 R\n>>"),
            std::string::npos);
  EXPECT_NE(pdf.find("6 0 obj\n<< /Type /Pages\n/Kids [5 0 R ]\n/Count 1\n>>"), std::string::npos);
  // Empty texts leave only the date.
  EXPECT_NE(pdf.find("7 0 obj\n<< /CreationDate (D:"), std::string::npos);
  EXPECT_NE(pdf.find("/Info 7 0 R"), std::string::npos);
}

TEST(PdfWriter, RedComesFirstInUncompressedColourData) {
  auto image = MakeRgb(2, 1, [](int32_t x, int32_t) { return x == 0 ? Rgb(10, 20, 30) : Rgb(40, 50, 60); });
  TIOParamsVals params;
  params.PdfCompression = 0;
  const std::string pdf = WritePdf(*image, params);
  EXPECT_NE(pdf.find(std::string("stream\n\x0A\x14\x1E\x28\x32\x3C\nendstream")), std::string::npos);
}

TEST(PdfWriter, FilterAndColourSpaceFollowTheCompression) {
  struct Case {
    bool Mono;
    uint8_t Compression;
    const char* Expected;  // text of the image dictionary after Length
    uint8_t After;         // PdfCompression after the call
  };
  const Case cases[] = {
      {true, 0, "\n/ColorSpace /DeviceGray\n/BitsPerComponent 1\n", 0},
      {true, 1, "\n/Filter [/RunLengthDecode ]\n/ColorSpace /DeviceGray\n", 1},
      {true, 2, "\n/Filter /CCITTFaxDecode\n/DecodeParms << /K -1\n/BlackIs1 true\n/Columns 37\n/Rows 9\n"
                "/EndOfLine false\n/Uncompressed true\n/EncodedByteAlign false\n/EndOfBlock false\n>>\n"
                "/ColorSpace /DeviceGray\n", 2},
      {true, 3, "\n/Filter /CCITTFaxDecode\n/DecodeParms << /K 1\n", 3},
      {true, 4, "\n/Filter /CCITTFaxDecode\n/DecodeParms << /K 1\n", 3},
      {true, 5, "\n/Filter /LZWDecode\n/ColorSpace /DeviceGray\n", 5},
      {true, 9, "\n/ColorSpace /DeviceGray\n/BitsPerComponent 1\n", 9},
      {false, 0, "\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n", 0},
      {false, 1, "\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n", 1},
      {false, 2, "\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n", 2},
      {false, 3, "\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n", 3},
      {false, 4, "\n/Filter /DCTDecode\n/ColorSpace /DeviceRGB\n", 4},
      {false, 5, "\n/Filter /LZWDecode\n/ColorSpace /DeviceRGB\n", 5},
      {false, 200, "\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n", 200},
  };
  for (const Case& c : cases) {
    auto image = c.Mono ? MakeMono(37, 9) : MakeColour(37, 9);
    TIOParamsVals params;
    params.PdfCompression = c.Compression;
    int flag = 0;
    const std::string pdf = WritePdf(*image, params, &flag);
    EXPECT_EQ(flag, 0);
    const size_t at = pdf.find("/Subtype /Image\n/Length ");
    ASSERT_NE(at, std::string::npos);
    const size_t after = pdf.find('\n', at + 16);
    EXPECT_EQ(pdf.substr(after, std::string(c.Expected).size()), c.Expected)
        << int(c.Mono) << " " << int(c.Compression);
    EXPECT_EQ(params.PdfCompression, c.After);
    EXPECT_EQ(params.BitsPerSample, c.Mono ? 1 : 8);
    EXPECT_EQ(params.SamplesPerPixel, c.Mono ? 1 : 3);
  }
}

TEST(PdfWriter, GrayJpegNamesDeviceGray) {
  auto image = MakeColour(16, 16);
  TIOParamsVals params;
  params.PdfCompression = 4;
  params.JpegColorSpace = 1;
  const std::string pdf = WritePdf(*image, params);
  EXPECT_NE(pdf.find("/Filter /DCTDecode\n/ColorSpace /DeviceGray\n"), std::string::npos);
  EXPECT_EQ(params.JpegColorSpace, 1);
}

TEST(PdfWriter, OtherPixelFormatsAreWrittenAsColour) {
  auto image = MakeColour(5, 4);
  image->SetPixelFormat(im8g);
  TIOParamsVals params;
  params.PdfCompression = 0;
  const std::string pdf = WritePdf(*image, params);
  EXPECT_NE(pdf.find("/Length 60\n/ColorSpace /DeviceRGB\n"), std::string::npos);
}

TEST(PdfWriter, EmptyImageWritesNothingAndFails) {
  TIMBitmap empty;
  TIOParamsVals params;
  int flag = 0;
  EXPECT_EQ(WritePdf(empty, params, &flag), "");
  EXPECT_EQ(flag, 1);
}

TEST(PdfWriter, InformationTextsAndTwoPagesShareTheResources) {
  TIOParamsVals params;
  params.PdfCompression = 0;
  params.PdfTitle = "T(1)";
  params.PdfProducer = "qrcl";
  params.PdfAuthor = "J\xC3\xBCrgen";
  auto doc = CreatePdfDocument();
  TestProgress progress;
  auto a = MakeMono(8, 8);
  auto b = MakeColour(3, 3);
  AddPdfPage(*doc, *a, params, progress.Record);
  AddPdfPage(*doc, *b, params, progress.Record);
  TMemoryStream s;
  FinishPdfDocument(doc, s, params);
  EXPECT_EQ(doc, nullptr);
  FinishPdfDocument(doc, s, params);  // nothing without a document
  const std::string pdf = TextOf(s);
  EXPECT_NE(pdf.find("/XObject << /lm1 3 0 R\n/lm2 6 0 R\n>>"), std::string::npos);
  EXPECT_NE(pdf.find("/Kids [5 0 R 8 0 R ]\n/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("<< /Title (T\\(1\\))\n/Author (\xFE\xFF\x00J\x00\xFC\x00r\x00g\x00\x65\x00r\x00n)\n"
                     "/Producer (qrcl)\n/CreationDate (D:"),
            std::string::npos);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

TEST(PdfWriter, DateCarriesTheUtcOffset) {
  const TDateTime t = EncodeDate(2024, 3, 9) + EncodeTime(7, 5, 30, 0);
  EXPECT_EQ(PdfDateText(t, 60), "D:20240309070530+01'00'");
  EXPECT_EQ(PdfDateText(t, -330), "D:20240309070530-05'30'");
  EXPECT_EQ(PdfDateText(t, 0), "D:20240309070530+00'00'");
}

TEST(PdfWriter, OddSizesWriteWholeFiles) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{30000, 1}, std::pair{1, 300}}) {
    for (bool mono : {true, false}) {
      for (uint8_t compression = 0; compression <= 6; ++compression) {
        auto image = mono ? MakeMono(w, h) : MakeColour(w, h);
        TIOParamsVals params;
        params.PdfCompression = compression;
        int flag = 0;
        const std::string pdf = WritePdf(*image, params, &flag);
        EXPECT_EQ(flag, 0) << w << "x" << h << " " << mono << " " << int(compression);
        EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
        EXPECT_NE(pdf.find("/Width " + std::to_string(w) + "\n/Height " + std::to_string(h)), std::string::npos);
      }
    }
  }
}

}  // namespace

}  // namespace pdfwrite_test
