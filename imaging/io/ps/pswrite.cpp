#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/imencode.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/ps/psfilt.h"
#include "imaging/io/tiff/faxcodec.h"
#include "imaging/model/core/imgeometry.h"
#include "platform/datetime.h"
#include "platform/formatting.h"

using namespace codec_detail;

namespace {

constexpr size_t kPagesFieldWidth = 6;
constexpr int64_t kMaxPages = 999999;  // what the "%%Pages:" field holds
// Largest block the ASCII85 encoder takes at once.
constexpr int64_t kMaxBlockBytes = (std::numeric_limits<int32_t>::max() - 16) / 13 * 10 - 16;

// How a page's data is coded, from the image and PsCompression.
enum class TPsCoding { MonoRunLength, MonoG4, MonoG3, ColourRunLength, ColourJpeg };

TPsCoding CodingOf(bool mono, uint8_t compression) {
  if (mono) {
    // Compression 3 has no 1-bit form: run-length keeps the image.
    if (compression == 1) return TPsCoding::MonoG4;
    if (compression == 2) return TPsCoding::MonoG3;
    return TPsCoding::MonoRunLength;
  }
  return compression == 3 ? TPsCoding::ColourJpeg : TPsCoding::ColourRunLength;
}

// One ASCII85 block of `count` bytes appended to `out`; returns its
// characters without line breaks and the "~>" end.
int64_t WriteAscii85Block(TMemoryStream& out, const uint8_t* data, int64_t count, uint8_t& aborting) {
  if (count > kMaxBlockBytes) {
    aborting = 1;
    return 0;
  }
  const auto n = static_cast<int32_t>(count);
  std::vector<uint8_t> text(static_cast<size_t>(n) * 13 / 10 + 16);
  const uint8_t* src = data;
  uint8_t* dest = text.data();
  int32_t chars = 0;
  const int32_t total = Ascii85Encode(src, n, dest, chars);
  WriteWithErrorFlag(out, aborting, text.data(), total);
  return chars;
}

int64_t WriteRunLengthBlock(TMemoryStream& out, const uint8_t* data, int64_t count, uint8_t& aborting) {
  if (count > kMaxBlockBytes / 2) {
    aborting = 1;
    return 0;
  }
  std::vector<uint8_t> packed(static_cast<size_t>(count) * 3 / 2 + 2);
  const int32_t n = RunLengthEncode(data, static_cast<int32_t>(count), packed.data());
  return WriteAscii85Block(out, packed.data(), n, aborting);
}

template <class Encoder>
int64_t WriteFaxBlock(TMemoryStream& out, TIMBitmap& image, Encoder encode, uint8_t& aborting) {
  TMemoryStream coded;
  TFaxEncoderState state;
  const int32_t width = image.GetWidth();
  for (int32_t y = 0; y < image.GetHeight(); ++y) encode(image.RowPointer(y), width, coded, 1, aborting, state);
  encode(nullptr, width, coded, 1, aborting, state);
  return WriteAscii85Block(out, coded.Memory(), coded.GetSize(), aborting);
}

std::string Int(int64_t v) { return std::to_string(v); }

}  // namespace

std::string IntToStrPadded(int64_t Value, size_t Width) {
  std::string text = std::to_string(Value);
  if (text.size() < Width) text.append(Width - text.size(), ' ');
  return text;
}

std::string PsDateText(double LocalTime) { return FormatDateTime("ddd mmm dd hh:nn:ss yyyy", LocalTime); }

std::unique_ptr<PsDocument> BeginPsDocument(TStream& Stream, TIOParamsVals& Params) {
  auto doc = std::make_unique<PsDocument>();
  WriteLineToStream(Stream, "%!PS-Adobe-3.0");
  WriteLineToStream(Stream, "%%Creator: Imaging by ZiZazuzarazu");
  WriteLineToStream(Stream, "%%Title: " + Params.PsTitle);
  WriteLineToStream(Stream, "%%CreationDate: " + PsDateText(Now()));
  WriteLineToStream(Stream, "%%DocumentData: Clean7Bit");
  WriteLineToStream(Stream, "%%LanguageLevel: 2");
  doc->PagesLinePosition = Stream.GetPosition();
  WriteLineToStream(Stream, "%%Pages: " + IntToStrPadded(0, kPagesFieldWidth));
  WriteLineToStream(Stream, "%%BoundingBox: 0 0 " + Int(static_cast<int64_t>(Params.PsPaperWidth) - 1) + " " +
                                Int(static_cast<int64_t>(Params.PsPaperHeight) - 1));
  for (const char* line : {"%%EndComments", "%%BeginProlog", "10 dict begin", "%%EndProlog"})
    WriteLineToStream(Stream, line);
  doc->EndPosition = Stream.GetPosition();
  return doc;
}

void AddPsPage(PsDocument& Document, TStream& Stream, TIMBitmap& Bitmap, ProgressRecord& Progress,
               TIOParamsVals& Params) {
  if (Bitmap.IsEmpty() || Bitmap.GetWidth() < 1 || Bitmap.GetHeight() < 1) {
    SetAborting(Progress);
    return;
  }
  // The page count as the "%%Pages: " line holds it.
  char field[kPagesFieldWidth + 1] = {};
  Stream.SetPosition(Document.PagesLinePosition + 9);
  Stream.Read(field, kPagesFieldWidth);
  char* end = nullptr;
  int64_t count = std::strtoll(field, &end, 10);
  if (end == field || count < 0) count = 1;
  if (count >= kMaxPages) {
    SetAborting(Progress);
    return;
  }
  Stream.SetPosition(Document.PagesLinePosition);
  WriteLineToStream(Stream, "%%Pages: " + IntToStrPadded(count + 1, kPagesFieldWidth));
  Stream.SetPosition(Document.EndPosition);
  WritePsPage(Stream, Bitmap, Params, Params.PsPaperHeight, Params.PsPaperWidth, static_cast<int32_t>(count + 1),
              Progress);
  Document.EndPosition = Stream.GetPosition();
}

void EndPsDocument(std::unique_ptr<PsDocument>& Document, TStream& Stream) {
  if (!Document) return;
  Stream.SetPosition(Document->EndPosition);
  for (const char* line : {"%%Trailer", "end", "%%EOF"}) WriteLineToStream(Stream, line);
  Document.reset();
}

void WritePsStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress) {
  if (Bitmap.IsEmpty() || Bitmap.GetWidth() < 1 || Bitmap.GetHeight() < 1) {
    SetAborting(Progress);
    return;
  }
  auto doc = BeginPsDocument(Stream, Params);
  AddPsPage(*doc, Stream, Bitmap, Progress, Params);
  EndPsDocument(doc, Stream);
}

int64_t EncodePsImageData(TMemoryStream& Data, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress) {
  const bool mono = Bitmap.GetPixelFormat() == im1g;
  TConvertedImage image(Bitmap, mono ? im1g : im24RGB);
  const int32_t width = image->GetWidth();
  const int32_t height = image->GetHeight();
  if (width < 1 || height < 1) return 0;
  Progress.Step = 100.0 / height;
  uint8_t aborting = 0;
  int64_t chars = 0;
  switch (CodingOf(mono, Params.PsCompression)) {
    case TPsCoding::MonoRunLength: {
      const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
      std::vector<uint8_t> joined;
      joined.reserve(rowBytes * static_cast<size_t>(height));
      for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = image->RowPointer(y);
        joined.insert(joined.end(), row, row + rowBytes);
        Progress.Report(y);
      }
      chars = WriteRunLengthBlock(Data, joined.data(), static_cast<int64_t>(joined.size()), aborting);
      break;
    }
    case TPsCoding::MonoG4:
      chars = WriteFaxBlock(Data, *image, EncodeRowG4, aborting);
      break;
    case TPsCoding::MonoG3:
      chars = WriteFaxBlock(Data, *image, EncodeRowG3_2D, aborting);
      break;
    case TPsCoding::ColourJpeg: {
      // DCTDecode gives gray or YCbCr data as it is; other JPEG colour
      // spaces would not match the component count the page names.
      const uint8_t asked = Params.JpegColorSpace;
      Params.JpegColorSpace = asked == 1 ? 1 : 2;
      TMemoryStream jpeg;
      try {
        WriteJpegStream(jpeg, *image, Params, Progress);
      } catch (...) {
        Params.JpegColorSpace = asked;
        throw;
      }
      Params.JpegColorSpace = asked;
      chars = WriteAscii85Block(Data, jpeg.Memory(), jpeg.GetSize(), aborting);
      break;
    }
    case TPsCoding::ColourRunLength: {
      std::vector<uint8_t> channel(static_cast<size_t>(width));
      for (int32_t y = 0; y < height && aborting == 0; ++y) {
        const uint8_t* row = image->RowPointer(y);
        // Red, green, blue: the pixels are stored blue first.
        for (int c = 2; c >= 0; --c) {
          for (int32_t x = 0; x < width; ++x) channel[static_cast<size_t>(x)] = row[3 * x + c];
          chars += WriteRunLengthBlock(Data, channel.data(), width, aborting);
        }
        Progress.Report(y);
      }
      break;
    }
  }
  if (aborting != 0) SetAborting(Progress);
  return chars;
}

void WritePsPage(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, int32_t PageHeight, int32_t PageWidth,
                 int32_t PageNumber, ProgressRecord& Progress) {
  const bool mono = Bitmap.GetPixelFormat() == im1g;
  const int32_t width = Bitmap.GetWidth();
  const int32_t height = Bitmap.GetHeight();
  Params.BitsPerSample = mono ? 1 : 8;
  Params.SamplesPerPixel = mono ? 1 : 3;
  const TPsCoding coding = CodingOf(mono, Params.PsCompression);

  WriteLineToStream(Stream, "%%Page: " + Int(PageNumber) + " " + Int(PageNumber));
  WriteLineToStream(Stream, "0 " + Int(PageHeight) + " translate");
  int32_t w = 0;
  int32_t h = 0;
  ScaleToFit(width, height, PageWidth, PageHeight, w, h);
  WriteLineToStream(Stream, Int(w) + " -" + Int(h) + " scale");
  WriteLineToStream(Stream, Int(width) + " " + Int(height) + " " + Int(Params.BitsPerSample));
  WriteLineToStream(Stream, "[ " + Int(width) + " 0 0 " + Int(height) + " 0 0 ]");

  TMemoryStream data;
  EncodePsImageData(data, Bitmap, Params, Progress);

  std::vector<std::string> lines;
  std::string op;
  const std::string faxParms = " /BlackIs1 true /Columns " + Int(width) + " /Rows " + Int(height) +
                               " /EndOfLine false /Uncompressed true /EncodedByteAlign false /EndOfBlock false >>"
                               " /CCITTFaxDecode filter";
  switch (coding) {
    case TPsCoding::ColourJpeg:
      lines = {"currentfile /ASCII85Decode filter << >> /DCTDecode filter",
               Params.JpegColorSpace == 1 ? "false 1" : "false 3"};
      op = "colorimage";
      break;
    case TPsCoding::ColourRunLength:
      for (const char* s : {"rstr", "gstr", "bstr"}) lines.push_back("/" + std::string(s) + " " + Int(width) + " string def");
      for (const char* s : {"rstr", "gstr", "bstr"})
        lines.push_back("{currentfile /ASCII85Decode filter /RunLengthDecode filter " + std::string(s) +
                        " readstring pop}");
      lines.push_back("true 3");
      op = "colorimage";
      break;
    case TPsCoding::MonoRunLength:
      lines = {"currentfile /ASCII85Decode filter /RunLengthDecode filter"};
      op = "image";
      break;
    case TPsCoding::MonoG4:
      lines = {"currentfile /ASCII85Decode filter << /K -1" + faxParms};
      op = "image";
      break;
    case TPsCoding::MonoG3:
      lines = {"currentfile /ASCII85Decode filter << /K 1" + faxParms};
      op = "image";
      break;
  }
  for (const std::string& line : lines) WriteLineToStream(Stream, line);
  // The count covers every byte between this line and "%%EndData".
  WriteLineToStream(Stream, "%%BeginData:      " + Int(static_cast<int64_t>(op.size()) + 2 + data.GetSize()) +
                                " ASCII Bytes");
  WriteLineToStream(Stream, op);
  if (data.GetSize() > 0) Stream.WriteBuffer(data.Memory(), data.GetSize());
  WriteLineToStream(Stream, "%%EndData");
  WriteLineToStream(Stream, "showpage");
}
