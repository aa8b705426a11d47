#include <cstring>
#include <ctime>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/imencode.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/pdf/pdffilt.h"
#include "imaging/io/tiff/faxcodec.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/model/core/imgeometry.h"
#include "platform/encoding.h"
#include "platform/formatting.h"

using namespace codec_detail;

namespace {

TIMPDFNumericObject* Num(double v) { return new TIMPDFNumericObject(v); }
TIMPDFNameObject* Name(const std::string& v) { return new TIMPDFNameObject(v); }

void AppendBytes(std::vector<uint8_t>& out, const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }

std::vector<uint8_t> StreamBytes(TMemoryStream& s) {
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

// The rows of a 1-bit image through the CCITT row encoder `encode`.
template <class Encoder>
std::vector<uint8_t> FaxData(TIMBitmap& image, Encoder encode, uint8_t& aborting) {
  TMemoryStream out;
  TFaxEncoderState state;
  const int32_t width = image.GetWidth();
  for (int32_t y = 0; y < image.GetHeight(); ++y) encode(image.RowPointer(y), width, out, 1, aborting, state);
  encode(nullptr, width, out, 1, aborting, state);
  return StreamBytes(out);
}

// `rowBytes` bytes of each row (made by `row`) through the parameters' LZW
// encoder.
template <class RowFn>
std::vector<uint8_t> LzwData(TIOParamsVals& params, int32_t height, int32_t rowBytes, RowFn row) {
  TTiffLzwCompressor compress = params.TiffLzwCompressor != nullptr ? params.TiffLzwCompressor : TiffLzwCompress;
  TMemoryStream out;
  TiffLzwEncoder* state = nullptr;
  for (int32_t y = 0; y < height; ++y) compress(row(y), rowBytes, out, state);
  if (state != nullptr || height > 0) compress(nullptr, 0, out, state);
  return StreamBytes(out);
}

TIMPDFDictionaryObject* FaxParms(int32_t k, int32_t width, int32_t height) {
  auto* d = new TIMPDFDictionaryObject();
  d->Add("K", Num(k));
  d->Add("BlackIs1", new TIMPDFBooleanObject(true));
  d->Add("Columns", Num(width));
  d->Add("Rows", Num(height));
  d->Add("EndOfLine", new TIMPDFBooleanObject(false));
  d->Add("Uncompressed", new TIMPDFBooleanObject(true));
  d->Add("EncodedByteAlign", new TIMPDFBooleanObject(false));
  d->Add("EndOfBlock", new TIMPDFBooleanObject(false));
  return d;
}

// The image stream of a 1-bit image (a set bit white).
std::unique_ptr<TIMPDFStreamObject> MonoImage(TIMBitmap& image, TIOParamsVals& params, ProgressRecord& progress) {
  const int32_t width = image.GetWidth();
  const int32_t height = image.GetHeight();
  const int32_t rowBytes = (width + 7) / 8;
  if (params.PdfCompression == 4) params.PdfCompression = 3;
  std::vector<uint8_t> data;
  std::string filter;
  TIMPDFDictionaryObject* decodeParms = nullptr;
  switch (params.PdfCompression) {
    case 1: {
      std::vector<uint8_t> joined;
      joined.reserve(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
      for (int32_t y = 0; y < height; ++y) AppendBytes(joined, image.RowPointer(y), static_cast<size_t>(rowBytes));
      data.resize(joined.size() * 3 / 2 + 2);
      data.resize(static_cast<size_t>(
          RunLengthEncode(joined.data(), static_cast<int32_t>(joined.size()), data.data())));
      filter = "RLE";
      break;
    }
    case 2:
    case 3: {
      uint8_t aborting = 0;
      data = params.PdfCompression == 2 ? FaxData(image, EncodeRowG4, aborting)
                                        : FaxData(image, EncodeRowG3_2D, aborting);
      if (aborting != 0) SetAborting(progress);
      filter = "CCITTFaxDecode";
      decodeParms = FaxParms(params.PdfCompression == 2 ? -1 : 1, width, height);
      break;
    }
    case 5:
      data = LzwData(params, height, rowBytes, [&](int32_t y) { return image.RowPointer(y); });
      filter = "LZWDecode";
      break;
    default:
      // 0, and values with no coding of their own: the rows as they are.
      for (int32_t y = 0; y < height; ++y) AppendBytes(data, image.RowPointer(y), static_cast<size_t>(rowBytes));
  }
  auto stream = std::make_unique<TIMPDFStreamObject>(data.data(), static_cast<int32_t>(data.size()));
  if (filter == "RLE") {
    auto* array = new TIMPDFArrayObject();
    array->Add(Name("RunLengthDecode"));
    stream->Dictionary->Add("Filter", array);
  } else if (!filter.empty()) {
    stream->Dictionary->Add("Filter", Name(filter));
  }
  if (decodeParms != nullptr) stream->Dictionary->Add("DecodeParms", decodeParms);
  stream->Dictionary->Add("ColorSpace", Name("DeviceGray"));
  stream->Dictionary->Add("BitsPerComponent", Num(1));
  return stream;
}

// The image stream of an im24RGB image.
std::unique_ptr<TIMPDFStreamObject> ColourImage(TIMBitmap& image, TIOParamsVals& params, ProgressRecord& progress) {
  const int32_t width = image.GetWidth();
  const int32_t height = image.GetHeight();
  const int32_t rowBytes = width * 3;
  std::vector<uint8_t> data;
  std::vector<uint8_t> rgb(static_cast<size_t>(rowBytes));
  auto rgbRow = [&](int32_t y) {
    const uint8_t* row = image.RowPointer(y);
    for (int32_t x = 0; x < width; ++x) {
      rgb[3 * static_cast<size_t>(x)] = row[3 * x + 2];
      rgb[3 * static_cast<size_t>(x) + 1] = row[3 * x + 1];
      rgb[3 * static_cast<size_t>(x) + 2] = row[3 * x];
    }
    return rgb.data();
  };
  std::string filter;
  std::string space = "DeviceRGB";
  if (params.PdfCompression == 5) {
    data = LzwData(params, height, rowBytes, rgbRow);
    filter = "LZWDecode";
  } else if (params.PdfCompression == 4) {
    // DCTDecode takes gray or YCbCr data as it is; other JPEG colour spaces
    // would not match the colour space named, so they are written as YCbCr.
    const uint8_t asked = params.JpegColorSpace;
    params.JpegColorSpace = asked == 1 ? 1 : 2;
    TMemoryStream out;
    try {
      WriteJpegStream(out, image, params, progress);
    } catch (...) {
      params.JpegColorSpace = asked;
      throw;
    }
    params.JpegColorSpace = asked;
    data = StreamBytes(out);
    filter = "DCTDecode";
    if (asked == 1) space = "DeviceGray";
  } else {
    data.reserve(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) AppendBytes(data, rgbRow(y), static_cast<size_t>(rowBytes));
  }
  auto stream = std::make_unique<TIMPDFStreamObject>(data.data(), static_cast<int32_t>(data.size()));
  if (!filter.empty()) stream->Dictionary->Add("Filter", Name(filter));
  stream->Dictionary->Add("ColorSpace", Name(space));
  stream->Dictionary->Add("BitsPerComponent", Num(8));
  return stream;
}

// Bytes a page's data may reach: the stream length is a 32-bit count.
constexpr int64_t kMaxPdfStreamBytes = 0x7FFFFFFF / 2;

}  // namespace

std::unique_ptr<PdfDocument> CreatePdfDocument() {
  auto doc = std::make_unique<PdfDocument>();
  doc->Catalog = CreatePdfCatalog(doc->Objects);
  auto resources = std::make_unique<TIMPDFDictionaryObject>();
  resources->Shared = true;
  auto* procSet = new TIMPDFArrayObject();
  procSet->Add(Name("PDF"));
  procSet->Add(Name("ImageB"));
  resources->Add("ProcSet", procSet);
  resources->Add("XObject", new TIMPDFDictionaryObject());
  doc->Resources = AddPdfObject(doc->Objects, std::move(resources));
  return doc;
}

void AddPdfPage(PdfDocument& Document, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress) {
  if (Bitmap.IsEmpty() || Bitmap.GetWidth() < 1 || Bitmap.GetHeight() < 1) {
    SetAborting(Progress);
    return;
  }
  const bool mono = Bitmap.GetPixelFormat() == im1g;
  TConvertedImage image(Bitmap, mono ? im1g : im24RGB);
  const int32_t width = image->GetWidth();
  const int32_t height = image->GetHeight();
  const int64_t rowBytes = mono ? (static_cast<int64_t>(width) + 7) / 8 : 3 * static_cast<int64_t>(width);
  if (rowBytes * height > kMaxPdfStreamBytes) {
    SetAborting(Progress);
    return;
  }
  Params.BitsPerSample = mono ? 1 : 8;
  Params.SamplesPerPixel = mono ? 1 : 3;
  std::unique_ptr<TIMPDFStreamObject> imageStream =
      mono ? MonoImage(*image, Params, Progress) : ColourImage(*image, Params, Progress);
  TIMPDFDictionaryObject& dict = *imageStream->Dictionary;
  dict.Insert(0, "Type", Name("XObject"));
  dict.Insert(1, "Subtype", Name("Image"));
  dict.Add("Width", Num(width));
  dict.Add("Height", Num(height));
  TIMPDFStreamObject* img = AddPdfObject(Document.Objects, std::move(imageStream));
  Document.Images.push_back(img);
  const std::string n = std::to_string(Document.Images.size());

  int32_t w = 0;
  int32_t h = 0;
  ScaleToFit(width, height, Params.PdfPaperWidth, Params.PdfPaperHeight, w, h);
  const std::string content = "q\n" + std::to_string(w) + " 0 0 " + std::to_string(h) + " 0 " +
                              std::to_string(static_cast<int64_t>(Params.PdfPaperHeight) - h) + " cm\n/lm" + n +
                              " Do\nQ";
  TIMPDFStreamObject* contents = AddPdfObject(
      Document.Objects, std::make_unique<TIMPDFStreamObject>(content.data(), static_cast<int32_t>(content.size())));
  Document.Contents.push_back(contents);

  if (auto* xobjects = dynamic_cast<TIMPDFDictionaryObject*>(Document.Resources->Find("XObject")))
    xobjects->Add("lm" + n, new TIMPDFRefObject(img->Number, 0));
  auto* mediaBox = new TIMPDFArrayObject();
  mediaBox->Add(Num(0));
  mediaBox->Add(Num(0));
  mediaBox->Add(Num(Params.PdfPaperWidth));
  mediaBox->Add(Num(Params.PdfPaperHeight));
  CreatePdfPage(Document.Objects, Document.Pages, Document.Resources, contents->Number, mediaBox);
}

std::string PdfDateText(TDateTime LocalTime, int32_t OffsetMinutes) {
  const int32_t a = OffsetMinutes < 0 ? -OffsetMinutes : OffsetMinutes;
  char offset[16];
  std::snprintf(offset, sizeof offset, "%c%02d'%02d'", OffsetMinutes < 0 ? '-' : '+', (a / 60) % 100, a % 60);
  return "D:" + FormatDateTime("yyyymmddhhnnss", LocalTime, DefaultFormatSettings()) + offset;
}

int32_t LocalUtcOffsetMinutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int32_t>(local.tm_gmtoff / 60);
}

std::string PdfTextString(const std::string& Utf8) {
  bool ascii = true;
  for (const char ch : Utf8) ascii = ascii && static_cast<uint8_t>(ch) < 0x80;
  if (ascii) return Utf8;
  std::string out = "\xFE\xFF";
  auto put = [&](uint32_t unit) {
    out += static_cast<char>(unit >> 8);
    out += static_cast<char>(unit & 0xFF);
  };
  for (size_t pos = 0; pos < Utf8.size();) {
    const char32_t cp = NextCodePoint(Utf8, pos);
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

void FinishPdfDocument(std::unique_ptr<PdfDocument>& Document, TStream& Stream, TIOParamsVals& Params) {
  if (!Document) return;
  PdfDocument& doc = *Document;
  CreatePdfPages(doc.Objects, doc.Pages);
  auto info = std::make_unique<TIMPDFDictionaryObject>();
  const std::pair<const char*, const std::string*> texts[] = {
      {"Title", &Params.PdfTitle},       {"Author", &Params.PdfAuthor},   {"Subject", &Params.PdfSubject},
      {"Keywords", &Params.PdfKeywords}, {"Creator", &Params.PdfCreator}, {"Producer", &Params.PdfProducer}};
  for (const auto& [key, text] : texts)
    if (!text->empty()) info->Add(key, new TIMPDFStringObject(PdfTextString(*text)));
  info->Add("CreationDate", new TIMPDFStringObject(PdfDateText(Now(), LocalUtcOffsetMinutes())));
  TIMPDFDictionaryObject* infoObject = AddPdfObject(doc.Objects, std::move(info));
  WritePdfHeader(Stream);
  WritePdfObjects(Stream, doc.Objects);
  WritePdfXrefAndTrailer(Stream, doc.Objects, *infoObject);
  Document.reset();
}

void WritePdfStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress) {
  auto doc = CreatePdfDocument();
  AddPdfPage(*doc, Bitmap, Params, Progress);
  // A page that could not be made leaves no file behind.
  if (doc->Pages.empty()) return;
  FinishPdfDocument(doc, Stream, Params);
}
