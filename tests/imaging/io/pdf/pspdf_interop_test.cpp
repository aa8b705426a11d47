// Our PostScript and PDF documents rendered by Ghostscript and checked by
// qpdf and poppler: the pixels must come back (exactly for lossless data),
// and the PDF tools must accept the files and report the image we put in.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "../../../support/temp_folder.h"
#include "imaging/io/pdf/pdffilt.h"
#include "imaging/io/ps/psfilt.h"
#include "pspdf_test_support.h"

namespace pspdf_interop_test {

namespace {

class InteropPsPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"gs", "qpdf", "pdfinfo", "pdfimages", "pdftoppm"})
      ASSERT_TRUE(ToolPresent(tool)) << tool << " is missing (scripts/install-deps.sh)";
  }

  // Writes the document, renders it at 72 dpi on a page of the image's
  // size (one pixel a point) and returns what Ghostscript drew.
  ToolPicture RenderedBack(TIMBitmap& image, bool pdf, uint8_t compression, TIOParamsVals& params) {
    const int32_t w = image.GetWidth();
    const int32_t h = image.GetHeight();
    TMemoryStream s;
    TestProgress progress;
    if (pdf) {
      params.PdfPaperWidth = w;
      params.PdfPaperHeight = h;
      params.PdfCompression = compression;
      WritePdfStream(s, image, params, progress.Record);
    } else {
      params.PsPaperWidth = w;
      params.PsPaperHeight = h;
      params.PsCompression = compression;
      WritePsStream(s, image, params, progress.Record);
    }
    EXPECT_EQ(progress.Flag(), 0);
    path_ = dir_ / (pdf ? "doc.pdf" : "doc.ps");
    WriteFileBytes(path_, BytesOf(s));
    const std::string out = dir_ / "page.ppm";
    const std::string size = pdf ? "" : " -g" + std::to_string(w) + "x" + std::to_string(h);
    if (!RunCommand("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r72" + size + " -sOutputFile=" + out + " " +
                    path_))
      return {};
    return ParseToolPicture(ReadFileBytes(out));
  }

  static double Psnr(const std::vector<TIMRGB>& a, const std::vector<TIMRGB>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      const double d[3] = {double(a[i].Red) - b[i].Red, double(a[i].Green) - b[i].Green,
                           double(a[i].Blue) - b[i].Blue};
      sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    }
    const double mse = sum / (3.0 * a.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
  }

  TempFolder dir_;
  std::string path_;
};

TEST_F(InteropPsPdf, GhostscriptDrawsEveryLosslessPageExactly) {
  struct Case {
    bool Pdf;
    bool Mono;
    uint8_t Compression;
  };
  const Case cases[] = {{false, true, 0},  {false, true, 1},  {false, true, 2},  {false, true, 3},
                        {false, false, 0}, {false, false, 2}, {true, true, 0},   {true, true, 1},
                        {true, true, 2},   {true, true, 3},   {true, true, 4},   {true, true, 5},
                        {true, true, 8},   {true, false, 0},  {true, false, 1},  {true, false, 5}};
  for (const Case& c : cases) {
    auto image = c.Mono ? MakeMono(45, 23) : MakeColour(45, 23);
    TIOParamsVals params;
    const ToolPicture pic = RenderedBack(*image, c.Pdf, c.Compression, params);
    const std::string what = std::string(c.Pdf ? "pdf" : "ps") + (c.Mono ? " mono " : " colour ") +
                             std::to_string(c.Compression);
    ASSERT_TRUE(pic.Ok) << what;
    ASSERT_EQ(pic.Width, 45) << what;
    ASSERT_EQ(pic.Height, 23) << what;
    const std::vector<TIMRGB> ours = PixelsOf(*image);
    size_t wrong = 0;
    for (size_t i = 0; i < ours.size(); ++i)
      wrong += ours[i].Red != pic.Pixels[i].Red || ours[i].Green != pic.Pixels[i].Green ||
               ours[i].Blue != pic.Pixels[i].Blue;
    EXPECT_EQ(wrong, 0u) << what;
    if (c.Pdf) {
      EXPECT_TRUE(RunCommand("qpdf --check " + path_ + " >/dev/null")) << what;
    }
  }
}

TEST_F(InteropPsPdf, GhostscriptDrawsJpegPagesClosely) {
  for (bool pdf : {false, true}) {
    auto image = MakeRgb(64, 40, [](int32_t x, int32_t y) {
      return Rgb(static_cast<uint8_t>(4 * x), static_cast<uint8_t>(6 * y), static_cast<uint8_t>(128 + x - y));
    });
    TIOParamsVals params;
    params.JpegQuality = 95;
    const ToolPicture pic = RenderedBack(*image, pdf, pdf ? 4 : 3, params);
    ASSERT_TRUE(pic.Ok) << pdf;
    ASSERT_EQ(pic.Pixels.size(), 64u * 40u);
    EXPECT_GT(Psnr(PixelsOf(*image), pic.Pixels), 30.0) << pdf;
  }
}

TEST_F(InteropPsPdf, MultiPagePostScriptRendersEveryPage) {
  TIOParamsVals params;
  params.PsPaperWidth = 20;
  params.PsPaperHeight = 10;
  params.PsCompression = 0;
  TMemoryStream s;
  TestProgress progress;
  auto doc = BeginPsDocument(s, params);
  auto mono = MakeMono(20, 10);
  auto colour = MakeColour(20, 10);
  AddPsPage(*doc, s, *mono, progress.Record, params);
  AddPsPage(*doc, s, *colour, progress.Record, params);
  AddPsPage(*doc, s, *mono, progress.Record, params);
  EndPsDocument(doc, s);
  const std::string path = dir_ / "three.ps";
  WriteFileBytes(path, BytesOf(s));
  ASSERT_TRUE(RunCommand("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r72 -g20x10 -sOutputFile=" +
                         (dir_ / "p%d.ppm") + " " + path));
  for (int page = 1; page <= 3; ++page) {
    const ToolPicture pic = ParseToolPicture(ReadFileBytes(dir_ / ("p" + std::to_string(page) + ".ppm")));
    ASSERT_TRUE(pic.Ok) << page;
    EXPECT_EQ(pic.Pixels, PixelsOf(page == 2 ? *colour : *mono)) << page;
  }
}

TEST_F(InteropPsPdf, PopplerReportsTheImageOfEveryPdf) {
  struct Case {
    bool Mono;
    uint8_t Compression;
    const char* Encoding;  // pdfimages -list "enc" column
    const char* Colour;
    int Bits;
  };
  const Case cases[] = {{true, 0, "image", "gray", 1},   {true, 1, "image", "gray", 1},
                        {true, 2, "ccitt", "gray", 1},   {true, 3, "ccitt", "gray", 1},
                        {true, 5, "image", "gray", 1},   {false, 0, "image", "rgb", 8},
                        {false, 4, "jpeg", "rgb", 8},    {false, 5, "image", "rgb", 8}};
  for (const Case& c : cases) {
    auto image = c.Mono ? MakeMono(61, 33) : MakeColour(61, 33);
    TIOParamsVals params;
    params.PdfCompression = c.Compression;
    params.PdfTitle = "Probe";
    TMemoryStream s;
    TestProgress progress;
    WritePdfStream(s, *image, params, progress.Record);
    const std::string path = dir_ / "probe.pdf";
    WriteFileBytes(path, BytesOf(s));
    const std::string what = std::string(c.Mono ? "mono " : "colour ") + std::to_string(c.Compression);
    EXPECT_TRUE(RunCommand("qpdf --check " + path + " >/dev/null")) << what;
    const std::string info = CommandOutput("pdfinfo " + path);
    EXPECT_NE(info.find("Title:           Probe"), std::string::npos) << what;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << what;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << what << info;
    // page num type width height color comp bpc enc ...
    const std::string list = CommandOutput("pdfimages -list " + path);
    const size_t row = list.find("\n   1     0 image");
    ASSERT_NE(row, std::string::npos) << what << list;
    std::istringstream fields(list.substr(row));
    std::string page, num, type, width, height, colour, comp, bpc, enc;
    fields >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc;
    EXPECT_EQ(width, "61") << what;
    EXPECT_EQ(height, "33") << what;
    EXPECT_EQ(colour, c.Colour) << what;
    EXPECT_EQ(bpc, std::to_string(c.Bits)) << what;
    EXPECT_EQ(enc, c.Encoding) << what;
    EXPECT_TRUE(RunCommand("pdftoppm -r 10 " + path + " " + (dir_ / "pp") + " >/dev/null")) << what;
  }
}

}  // namespace

}  // namespace pspdf_interop_test
