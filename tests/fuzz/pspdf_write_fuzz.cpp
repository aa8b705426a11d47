// fuzz-link: qrcl_imaging_io
// The PostScript and PDF writers on small random images and parameters: the
// PDF's cross-reference table is parsed back and every offset must point at
// its object's header, startxref at the table, and /Size must count the
// objects; the PostScript document must carry its one page, its trailer and
// a byte count that matches the data. The first bytes choose the format,
// size, compression and paper; the rest are pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/pdf/pdffilt.h"
#include "imaging/io/ps/psfilt.h"
#include "imaging/model/imstartup.h"

namespace {

struct TInput {
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
  uint8_t Next() { return Pos < Size ? Data[Pos++] : 0; }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string TextOf(TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.GetSize()));
}

void CheckPdf(const std::string& pdf) {
  Check(pdf.compare(0, 9, "%PDF-1.4\n") == 0);
  const size_t tail = pdf.rfind("startxref\n");
  Check(tail != std::string::npos);
  const size_t x = std::strtoul(pdf.c_str() + tail + 10, nullptr, 10);
  Check(pdf.compare(x, 5, "xref\n") == 0);
  const size_t countAt = x + 5;
  Check(pdf.compare(countAt, 2, "0 ") == 0);
  const size_t size = std::strtoul(pdf.c_str() + countAt + 2, nullptr, 10);
  Check(size >= 2);
  size_t line = pdf.find('\n', countAt) + 1;
  Check(pdf.compare(line, 20, "0000000000 65535 f \n") == 0);
  for (size_t n = 1; n < size; ++n) {
    line += 20;
    Check(line + 20 <= pdf.size() && pdf.compare(line + 10, 10, " 00000 n \n") == 0);
    const size_t at = std::strtoul(pdf.substr(line, 10).c_str(), nullptr, 10);
    const std::string header = std::to_string(n) + " 0 obj\n";
    Check(pdf.compare(at, header.size(), header) == 0);
  }
  Check(pdf.compare(line + 20, 8, "trailer\n") == 0);
  Check(pdf.find("<< /Size " + std::to_string(size) + "\n", line) != std::string::npos);
  Check(pdf.size() >= 6 && pdf.compare(pdf.size() - 6, 6, "%%EOF\n") == 0);
}

void CheckPs(const std::string& ps) {
  Check(ps.compare(0, 16, "%!PS-Adobe-3.0\r\n") == 0);
  Check(ps.find("\r\n%%Pages: 1     \r\n") != std::string::npos);
  Check(ps.find("\r\n%%Page: 1 1\r\n") != std::string::npos);
  const std::string end = "%%EndData\r\nshowpage\r\n%%Trailer\r\nend\r\n%%EOF\r\n";
  Check(ps.size() > end.size() && ps.compare(ps.size() - end.size(), end.size(), end) == 0);
  const size_t begin = ps.find("%%BeginData:      ");
  Check(begin != std::string::npos);
  const size_t count = std::strtoul(ps.c_str() + begin + 18, nullptr, 10);
  const size_t data = ps.find("\r\n", begin) + 2;
  Check(data + count == ps.size() - end.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingModel();
    StartupIODefaults();
    return true;
  }();
  (void)started;
  TInput in{data, size};
  const uint8_t mode = in.Next();
  const bool pdf = (mode & 1) != 0;
  const bool mono = (mode & 2) != 0;
  const int32_t width = 1 + in.Next() % 64;
  const int32_t height = 1 + in.Next() % 64;
  const uint8_t compression = in.Next() % 8;
  const int32_t paperWidth = static_cast<int32_t>(in.Next()) * 8 - 16;
  const int32_t paperHeight = static_cast<int32_t>(in.Next()) * 8 - 16;
  TIMBitmap image;
  if (!image.AllocateImage(width, height, mono ? im1g : im24RGB)) return 0;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = image.RowPointer(y);
    for (int32_t i = 0; i < image.GetRowLength(); ++i) row[i] = in.Next();
  }
  TIOParamsVals params;
  params.JpegQuality = 1 + in.Next() % 100;
  params.JpegColorSpace = in.Next() % 5;
  std::atomic<uint8_t> aborting{0};
  ProgressRecord progress;
  progress.Aborting = &aborting;
  TMemoryStream out;
  try {
    if (pdf) {
      params.PdfPaperWidth = paperWidth;
      params.PdfPaperHeight = paperHeight;
      params.PdfCompression = compression;
      WritePdfStream(out, image, params, progress);
    } else {
      params.PsPaperWidth = paperWidth;
      params.PsPaperHeight = paperHeight;
      params.PsCompression = compression;
      WritePsStream(out, image, params, progress);
    }
  } catch (const EIMJpegException&) {
    return 0;
  }
  Check(aborting.load() == 0);
  if (pdf) CheckPdf(TextOf(out));
  else CheckPs(TextOf(out));
  return 0;
}
