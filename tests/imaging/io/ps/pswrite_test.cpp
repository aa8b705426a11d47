// The PostScript writer's document: header, page lines, the page count
// rewritten in place, and the 1-bit fallbacks.
#include <gtest/gtest.h>

#include "../pdf/pspdf_test_support.h"
#include "imaging/io/ps/psfilt.h"
#include "platform/datetime.h"

namespace pswrite_test {

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

std::string WritePs(TIMBitmap& image, TIOParamsVals& params, int* abortFlag = nullptr) {
  return WrittenBy(WritePsStream, image, params, abortFlag);
}

TEST(PsWriter, OnePageMonoDocumentLines) {
  auto image = MakeMono(1190, 595);
  TIOParamsVals params;
  params.PsCompression = 0;
  const std::vector<std::string> l = Lines(WritePs(*image, params));
  ASSERT_GT(l.size(), 25u);
  const std::vector<std::string> head = {"%!PS-Adobe-3.0", "%%Creator: Imaging by ZiZazuzarazu", "%%Title: No Title"};
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 3), head);
  EXPECT_EQ(l[3].rfind("%%CreationDate: ", 0), 0u);
  const std::vector<std::string> rest = {"%%DocumentData: Clean7Bit",
                                         "%%LanguageLevel: 2",
                                         "%%Pages: 1     ",
                                         "%%BoundingBox: 0 0 594 841",
                                         "%%EndComments",
                                         "%%BeginProlog",
                                         "10 dict begin",
                                         "%%EndProlog",
                                         "%%Page: 1 1",
                                         "0 842 translate",
                                         "595 -297 scale",
                                         "1190 595 1",
                                         "[ 1190 0 0 595 0 0 ]",
                                         "currentfile /ASCII85Decode filter /RunLengthDecode filter"};
  EXPECT_EQ(std::vector<std::string>(l.begin() + 4, l.begin() + 18), rest);
  EXPECT_EQ(l[18].rfind("%%BeginData:      ", 0), 0u);
  EXPECT_EQ(l[19], "image");
  const std::vector<std::string> tail = {"%%EndData", "showpage", "%%Trailer", "end", "%%EOF"};
  EXPECT_EQ(std::vector<std::string>(l.end() - 5, l.end()), tail);
  EXPECT_EQ(l[l.size() - 6].substr(l[l.size() - 6].size() - 2), "~>");
  // The byte count covers the operator line and the data up to %%EndData.
  size_t bytes = 0;
  for (size_t i = 19; i < l.size() - 5; ++i) bytes += l[i].size() + 2;
  EXPECT_EQ(l[18], "%%BeginData:      " + std::to_string(bytes) + " ASCII Bytes");
}

TEST(PsWriter, DataSourceFollowsTheCompression) {
  struct Case {
    bool Mono;
    uint8_t Compression;
    const char* Source;
    const char* Operator;
  };
  const Case cases[] = {
      {true, 0, "currentfile /ASCII85Decode filter /RunLengthDecode filter", "image"},
      {true, 1, "currentfile /ASCII85Decode filter << /K -1 /BlackIs1 true /Columns 21 /Rows 7 /EndOfLine false "
                "/Uncompressed true /EncodedByteAlign false /EndOfBlock false >> /CCITTFaxDecode filter", "image"},
      {true, 2, "currentfile /ASCII85Decode filter << /K 1 /BlackIs1 true /Columns 21", "image"},
      {true, 3, "currentfile /ASCII85Decode filter /RunLengthDecode filter", "image"},
      {true, 7, "currentfile /ASCII85Decode filter /RunLengthDecode filter", "image"},
      {false, 0, "{currentfile /ASCII85Decode filter /RunLengthDecode filter rstr readstring pop}", "colorimage"},
      {false, 1, "{currentfile /ASCII85Decode filter /RunLengthDecode filter gstr readstring pop}", "colorimage"},
      {false, 2, "/bstr 21 string def", "colorimage"},
      {false, 3, "currentfile /ASCII85Decode filter << >> /DCTDecode filter\r\nfalse 3\r\n", "colorimage"},
  };
  for (const Case& c : cases) {
    auto image = c.Mono ? MakeMono(21, 7) : MakeColour(21, 7);
    TIOParamsVals params;
    params.PsCompression = c.Compression;
    int flag = 0;
    const std::string ps = WritePs(*image, params, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_NE(ps.find(c.Source), std::string::npos) << int(c.Mono) << " " << int(c.Compression);
    EXPECT_NE(ps.find(std::string(" ASCII Bytes\r\n") + c.Operator + "\r\n"), std::string::npos);
    EXPECT_NE(ps.find("\r\n21 7 " + std::string(c.Mono ? "1" : "8") + "\r\n"), std::string::npos);
    EXPECT_EQ(params.BitsPerSample, c.Mono ? 1 : 8);
    EXPECT_EQ(params.SamplesPerPixel, c.Mono ? 1 : 3);
  }
}

TEST(PsWriter, ColourRunLengthDataHasThreeBlocksPerRow) {
  auto image = MakeColour(9, 4);
  TIOParamsVals params;
  params.PsCompression = 0;
  TMemoryStream data;
  TestProgress progress;
  progress.Listen();
  const int64_t chars = EncodePsImageData(data, *image, params, progress.Record);
  const std::string text = TextOf(data);
  size_t blocks = 0;
  for (size_t at = text.find("~>"); at != std::string::npos; at = text.find("~>", at + 1)) ++blocks;
  EXPECT_EQ(blocks, 12u);
  size_t digits = 0;
  for (const std::string& l : Lines(text))
    if (l != "~>" && !l.empty()) digits += l.size() - (l.size() >= 2 && l.substr(l.size() - 2) == "~>" ? 2 : 0);
  EXPECT_EQ(static_cast<int64_t>(digits), chars);
  EXPECT_EQ(progress.Reported, (std::vector<int32_t>{0, 25, 50, 75}));
}

TEST(PsWriter, PagesLineCountsEveryPageAndKeepsItsLength) {
  TIOParamsVals params;
  params.PsCompression = 0;
  TMemoryStream s;
  TestProgress progress;
  auto doc = BeginPsDocument(s, params);
  const std::string before = Lines(TextOf(s))[6];
  auto image = MakeMono(10, 10);
  for (int i = 0; i < 3; ++i) AddPsPage(*doc, s, *image, progress.Record, params);
  EndPsDocument(doc, s);
  EXPECT_EQ(doc, nullptr);
  EndPsDocument(doc, s);  // nothing without a document
  const std::vector<std::string> l = Lines(TextOf(s));
  EXPECT_EQ(l[6], "%%Pages: 3     ");
  EXPECT_EQ(l[6].size(), before.size());
  const std::string text = TextOf(s);
  EXPECT_NE(text.find("%%Page: 3 3\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 33), "showpage\r\n%%Trailer\r\nend\r\n%%EOF\r\n");
}

TEST(PsWriter, EmptyImageWritesNothingAndFails) {
  TIMBitmap empty;
  TIOParamsVals params;
  int flag = 0;
  EXPECT_EQ(WritePs(empty, params, &flag), "");
  EXPECT_EQ(flag, 1);
}

TEST(PsWriter, PaddedNumbersAndDates) {
  EXPECT_EQ(IntToStrPadded(0, 6), "0     ");
  EXPECT_EQ(IntToStrPadded(1234567, 6), "1234567");
  const TDateTime t = EncodeDate(2024, 3, 9) + EncodeTime(7, 5, 30, 0);
  EXPECT_EQ(PsDateText(t), "Sat Mar 09 07:05:30 2024");
}

}  // namespace

}  // namespace pswrite_test
