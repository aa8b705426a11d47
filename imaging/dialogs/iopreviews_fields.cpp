// The parameters dialog's field map: every page with its controls, and every
// format with what its values need beyond them (the sample layout of the
// colour lists, the image indexes written all at once). Adding a page is a
// page here, a format row, and its controls and working-copy fields in the
// dialog's header.
#include "imaging/dialogs/iopreviews_fields.h"

#include <algorithm>

#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"

namespace {

using F = TfIOPreviews;
using W = TIOPreviewsWorkingCopy;
using P = TIOParamsFields;
using S = TIOPreviewsShow;
using Word = TIOPreviewsWord;

constexpr int32_t kInt32Max = 2147483647;
constexpr int32_t kInt32Min = -2147483647 - 1;
constexpr uint8_t kLoaded = fuLoad | fuWrite;              // a setting kept as it is
constexpr uint8_t kCompared = fuLoad | fuWrite | fuPreview | fuCompared;  // a setting the preview shows

template <class T>
TIOPreviewsValue Link(T W::*work, T P::*param = nullptr) {
  return TIOPreviewsLink<T>{work, param};
}

TIOPreviewsField Label(TLabel* F::*slot, int32_t left, int32_t top, const char* caption, int16_t word = -1,
                       Word style = Word::Colon) {
  TIOPreviewsField f;
  f.Control = slot;
  f.Left = left, f.Top = top;
  f.Caption = caption;
  f.Word = word;
  f.WordStyle = style;
  return f;
}

TIOPreviewsField Group(TGroupBox* F::*slot, int32_t left, int32_t top, int32_t width, int32_t height,
                       const char* caption, int16_t word) {
  TIOPreviewsField f;
  f.Control = slot;
  f.Left = left, f.Top = top, f.Width = width, f.Height = height;
  f.Caption = caption;
  f.Word = word;
  f.WordStyle = Word::Framed;
  return f;
}

TIOPreviewsField List(TComboBox* F::*slot, int32_t left, int32_t top, int32_t width,
                      std::vector<const char*> items, S show, TIOPreviewsValue value, uint8_t uses = kCompared) {
  TIOPreviewsField f;
  f.Control = slot;
  f.Left = left, f.Top = top, f.Width = width, f.Height = 21;
  f.Items = std::move(items);
  f.Show = show;
  f.Value = std::move(value);
  f.Uses = uses;
  return f;
}

TIOPreviewsField Check(TCheckBox* F::*slot, int32_t left, int32_t top, int32_t width, const char* caption,
                       int16_t word, Word style, TIOPreviewsValue value, uint8_t uses = kCompared) {
  TIOPreviewsField f;
  f.Control = slot;
  f.Left = left, f.Top = top, f.Width = width, f.Height = 17;
  f.Caption = caption;
  f.Word = word;
  f.WordStyle = style;
  f.Show = S::Check;
  f.Value = std::move(value);
  f.Uses = uses;
  return f;
}

TIOPreviewsField Swatch(TPanel* F::*slot, int32_t left, int32_t top, TIOPreviewsValue value) {
  TIOPreviewsField f;
  f.Control = slot;
  f.Left = left, f.Top = top, f.Width = 40, f.Height = 21;
  f.Show = S::Swatch;
  f.Value = std::move(value);
  f.Uses = kLoaded;
  return f;
}

TIOPreviewsField Text(TEdit* F::*slot, int32_t left, int32_t top, int32_t width, TIOPreviewsValue value) {
  TIOPreviewsField f;
  f.Control = slot;
  f.Left = left, f.Top = top, f.Width = width, f.Height = 21;
  f.Show = S::Text;
  f.Value = std::move(value);
  f.Uses = kLoaded;
  return f;
}

TIOPreviewsField Number(TEdit* F::*slot, int32_t left, int32_t top, int32_t width, TIOPreviewsValue value,
                        uint8_t uses, int32_t fallback, int32_t low, int32_t high) {
  TIOPreviewsField f = Text(slot, left, top, width, std::move(value));
  f.Show = S::Number;
  f.Uses = uses;
  f.Fallback = fallback, f.Low = low, f.High = high;
  return f;
}

TIOPreviewsField WithSlider(TIOPreviewsField f, TTrackBar* F::*slider, int32_t left, int32_t top, int32_t width,
                            int32_t frequency) {
  f.Partner = slider;
  f.PartnerLeft = left, f.PartnerTop = top, f.PartnerWidth = width, f.PartnerHeight = 30;
  f.Frequency = frequency;
  return f;
}

TIOPreviewsField WithUpDown(TIOPreviewsField f, TUpDown* F::*upDown, int32_t left, int32_t high,
                            bool thousands) {
  f.Partner = upDown;
  f.PartnerLeft = left, f.PartnerTop = f.Top, f.PartnerWidth = 15, f.PartnerHeight = f.Height;
  f.PartnerHigh = high;
  f.Thousands = thousands;
  return f;
}

// A value without a control of its own.
TIOPreviewsField Value(TIOPreviewsValue value, uint8_t uses) {
  TIOPreviewsField f;
  f.Value = std::move(value);
  f.Uses = uses;
  return f;
}

TIOPreviewsField Grouped(TIOPreviewsField f) {
  f.InGroup = true;
  return f;
}

TIOPreviewsField Advanced(TIOPreviewsField f) {
  f.Advanced = true;
  return f;
}

TIOPreviewsPage Page(TTabSheet* F::*sheet, const char* caption, bool simplifiedRows = false) {
  TIOPreviewsPage page;
  page.Sheet = sheet;
  page.Caption = caption;
  page.SimplifiedRows = simplifiedRows;
  return page;
}

const std::vector<const char*> kGifColours = {"B/W", "4", "8", "16", "32", "64", "128", "256"};

// ---- The sample layouts of the colour lists ----

constexpr TIOPreviewsLayout kBmp[] = {{1, 1}, {1, 4}, {1, 8}, {3, 8}, {3, 8}};
constexpr TIOPreviewsLayout kPcx[] = {{1, 1}, {1, 4}, {1, 8}, {3, 8}};
constexpr TIOPreviewsLayout kPngTga[] = {{1, 1}, {1, 8}, {3, 8}};

// BMP and PCX: samples 1 with bits 1, 4, 8 give the first three entries;
// three samples the true-colour entry (BMP: of 5 or 8 bits). Other layouts
// leave the index as it was.
void LoadBmpColours(const TIOParamsVals& p, W& w) {
  const int32_t s = p.SamplesPerPixel, b = p.BitsPerSample;
  if (s == 1 && (b == 1 || b == 4 || b == 8)) w.BmpColors = b == 1 ? 0 : b == 4 ? 1 : 2;
  else if (s == 3 && (b == 5 || b == 8)) w.BmpColors = 3;
}
void LoadPcxColours(const TIOParamsVals& p, W& w) {
  const int32_t s = p.SamplesPerPixel, b = p.BitsPerSample;
  if (s == 1 && (b == 1 || b == 4 || b == 8)) w.PcxColors = b == 1 ? 0 : b == 4 ? 1 : 2;
  else if (s == 3) w.PcxColors = 3;
}
int32_t PngTgaColoursIndex(const TIOParamsVals& p) {
  return p.SamplesPerPixel == 1 ? (p.BitsPerSample == 1 ? 0 : 1) : 2;
}

std::vector<TIOPreviewsPage> MakePages() {
  std::vector<TIOPreviewsPage> pages;

  // JPEG, full.
  TIOPreviewsPage jpeg = Page(&F::TabSheetJPEG1, "JPEG");
  jpeg.Fields = {
      Label(&F::LabelJpegQuality1, 8, 10, "Quality:", 38),
      WithSlider(Number(&F::JpegQualityEdit, 100, 6, 40, Link(&W::JpegQuality, &P::JpegQuality), kCompared, 50,
                        0, 100),
                 &F::JpegQualitySlider, 146, 2, 240, 5),
      Label(&F::LabelJpegDCT, 8, 42, "DCT Method:", 39),
      [] {
        TIOPreviewsField f = List(&F::JpegDctMethodList, 100, 38, 90, {"ISLOW", "IFAST", "FLOAT"}, S::Index,
                                  Link(&W::JpegDCTMethod, &P::JpegDCTMethod), kCompared | fuInRange);
        f.Low = 0, f.High = 2;
        return f;
      }(),
      Label(&F::LabelJpegPhotometric, 8, 70, "Photometric:", 49),
      List(&F::JpegColorSpaceList, 100, 66, 90, {"RGB", "GrayScale", "YCbCr", "CMYK", "YCbCrK"}, S::Index,
           Link(&W::JpegColorSpace, &P::JpegColorSpace)),
      Group(&F::GroupJpegAdvanced, 200, 36, 188, 96, " Advanced ", 45),
      Grouped(Label(&F::LabelJpegSmooth, 8, 20, "Smoothing factor:", 40)),
      Grouped(WithUpDown(Number(&F::JpegSmoothingEdit, 112, 16, 46, Link(&W::JpegSmooth, &P::JpegSmooth),
                                kCompared, 0, 0, 100),
                         &F::JpegSmoothingUpDown, 158, 100, true)),
      Grouped(Check(&F::JpegOptimalHuffmanBox, 8, 46, 170, "&Optimal Huffman", 42, Word::Plain,
                    Link(&W::JpegOptimalHuffman, &P::JpegOptimalHuffman))),
      Grouped(Check(&F::JpegProgressiveBox, 8, 68, 170, "P&rogressive", 46, Word::Plain,
                    Link(&W::JpegProgressive, &P::JpegProgressive))),
  };
  pages.push_back(std::move(jpeg));

  // JPEG, simplified: the quality only.
  TIOPreviewsPage jpegSimple = Page(&F::TabSheetJPEG2, "JPEG", true);
  jpegSimple.Fields = {
      Label(&F::LabelJpegQuality2, 8, 10, "Quality:", 38),
      WithSlider(Number(&F::JpegSimpleQualityEdit, 100, 6, 40, Link(&W::JpegQuality, &P::JpegQuality), kCompared,
                        50, 0, 100),
                 &F::JpegSimpleQualitySlider, 146, 2, 240, 5),
  };
  pages.push_back(std::move(jpegSimple));

  // TIFF, full. The compression, photometric and colour lists follow each
  // other (TiffChange); the layout is the colour list's.
  TIOPreviewsPage tiff = Page(&F::TabSheetTIFF1, "TIFF");
  tiff.Fields = {
      Value(Link(&W::TiffLzwDecompress, &P::TiffLzwDecompressor), fuLoad | fuPreview),
      Value(Link(&W::TiffLzwCompress, &P::TiffLzwCompressor), fuLoad | fuPreview),
      Label(&F::LabelTiffCompression1, 8, 8, "Compression:", 47),
      List(&F::TiffCompressionList, 98, 4, 114, {}, S::TiffCompression,
           Link(&W::TiffCompression, &P::TiffCompression)),
      Label(&F::LabelTiffImageIndex, 8, 34, "Image index:", 48),
      // Written through SetAllImageIndexes.
      WithUpDown(Number(&F::TiffImageIndexEdit, 98, 30, 50, Link(&W::TiffImageIndex, &P::TiffImageIndex), fuLoad,
                        0, 0, kInt32Max),
                 &F::TiffImageIndexUpDown, 148, 1000, false),
      Label(&F::LabelTiffPhotometric, 8, 60, "Photometric:", 49),
      List(&F::TiffPhotometricList, 98, 56, 114,
           {"WHITEISZERO/Gray", "BLACKISZERO/Gray", "RGB", "RGBPALETTE", "TRANSPMASK", "CMYK", "YCBCR", "CIELAB"},
           S::Index, Link(&W::TiffPhotometInterpret, &P::TiffPhotometInterpret)),
      Label(&F::LabelTiffColors1, 8, 86, "Colors:", 58),
      List(&F::TiffColorsList, 98, 82, 114, {"B/W", "16", "256", "65536", "16M"}, S::None, {}, 0),
      Group(&F::GroupTiffScanned, 218, 0, 172, 166, " Scanned document info ", 50),
      Grouped(Label(&F::LabelTiffName, 6, 18, "&Name:", 51)),
      Grouped(Text(&F::TiffNameEdit, 88, 14, 78, Link(&W::TiffDocumentName, &P::TiffDocumentName))),
      Grouped(Label(&F::LabelTiffDescription, 6, 42, "&Description:", 52)),
      Grouped(Text(&F::TiffDescriptionEdit, 88, 38, 78, Link(&W::TiffImageDescription, &P::TiffImageDescription))),
      Grouped(Label(&F::LabelTiffPageName, 6, 66, "P&age name:", 53)),
      Grouped(Text(&F::TiffPageNameEdit, 88, 62, 78, Link(&W::TiffPageName, &P::TiffPageName))),
      Grouped(Label(&F::LabelTiffPageNumber, 6, 90, "Page N&umber:", 54)),
      Grouped(Number(&F::TiffPageNumberEdit, 88, 86, 30, Link(&W::TiffPageNumber, &P::TiffPageNumber), kLoaded, 0,
                     kInt32Min, kInt32Max)),
      Grouped(Label(&F::LabelTiffOf, 121, 90, "o&f", 55, Word::Plain)),
      Grouped(Number(&F::TiffPagesCountEdit, 136, 86, 30, Link(&W::TiffPagesCount, &P::TiffPagesCount), kLoaded, 0,
                     kInt32Min, kInt32Max)),
      Grouped(Label(&F::LabelTiffXPos, 6, 114, "H&oriz. Position (inch):", 56)),
      Grouped(Number(&F::TiffXPosEdit, 130, 110, 36, Link(&W::TiffXPos, &P::TiffXPos), kLoaded, 0, kInt32Min,
                     kInt32Max)),
      Grouped(Label(&F::LabelTiffYPos, 6, 138, "&Vert. Position (inch):", 57)),
      Grouped(Number(&F::TiffYPosEdit, 130, 134, 36, Link(&W::TiffYPos, &P::TiffYPos), kLoaded, 0, kInt32Min,
                     kInt32Max)),
  };
  tiff.Change = &F::TiffChange;
  tiff.Follow = &F::ShowTiffColours;
  pages.push_back(std::move(tiff));

  // TIFF, simplified.
  TIOPreviewsPage tiffSimple = Page(&F::TabSheetTIFF2, "TIFF", true);
  tiffSimple.Fields = {
      Label(&F::LabelTiffCompression2, 8, 8, "Compression:", 47),
      List(&F::TiffSimpleCompressionList, 98, 4, 114, {}, S::TiffCompression,
           Link(&W::TiffCompression, &P::TiffCompression)),
      Label(&F::LabelTiffColors2, 8, 34, "Colors:", 58),
      List(&F::TiffSimpleColorsList, 98, 30, 114, {"2", "16", "256", "16777216"}, S::None, {}, 0),
  };
  tiffSimple.Change = &F::TiffSimpleChange;
  tiffSimple.Follow = &F::ShowTiffSimpleColours;
  pages.push_back(std::move(tiffSimple));

  // GIF, full. The image descriptor holds 16-bit positions and the control
  // extension a 16-bit delay.
  TIOPreviewsPage gif = Page(&F::TabSheetGIF1, "GIF");
  gif.Fields = {
      Value(Link(&W::GifLzwDecompress, &P::GifLzwDecompress), fuLoad | fuPreview),
      Value(Link(&W::GifLzwCompress, &P::GifLzwCompress), fuLoad | fuPreview),
      Label(&F::LabelGifImageIndex, 8, 8, "Image index:", 48),
      // Written through SetAllImageIndexes.
      WithUpDown(Number(&F::GifImageIndexEdit, 100, 4, 50, Link(&W::GifImageIndex, &P::GifImageIndex), fuLoad, 0,
                        0, kInt32Max),
                 &F::GifImageIndexUpDown, 150, 1000, false),
      Label(&F::LabelGifColors1, 8, 34, "Colors:", 58),
      List(&F::GifColorsList, 100, 30, 80, kGifColours, S::IndexPlusOne, Link(&W::GifBitsPerSample),
           fuCompared),
      Check(&F::GifTransparentBox, 8, 58, 110, "&Transparent:", 59, Word::Colon,
            Link(&W::GifTransparent, &P::GifTransparent), kLoaded),
      Label(&F::LabelGifTranspColor, 8, 84, "T&ransparent color:", 60),
      Swatch(&F::GifTranspColorSwatch, 120, 80, Link(&W::GifTranspColor, &P::GifTranspColor)),
      Group(&F::GroupGifAdvanced, 200, 0, 190, 164, " Advanced ", 45),
      Grouped(Check(&F::GifInterlacedBox, 8, 18, 150, "I&nterlaced:", 61, Word::Colon,
                    Link(&W::GifInterlaced, &P::GifInterlaced))),
      Grouped(Label(&F::LabelGifBackground, 8, 46, "&Background:", 62)),
      Grouped(Swatch(&F::GifBackgroundSwatch, 112, 42, Link(&W::GifBackground, &P::GifBackground))),
      Grouped(Label(&F::LabelGifDelay, 8, 74, "&Delay time:", 65)),
      Grouped(Number(&F::GifDelayEdit, 112, 70, 40, Link(&W::GifDelayTime, &P::GifDelayTime), kLoaded, 0, 0,
                     65535)),
      Grouped(Label(&F::LabelGifDelayUnit, 156, 74, "1/100 s")),
      Grouped(Label(&F::LabelGifXPos, 8, 102, "&Horiz. Position:", 63)),
      Grouped(Number(&F::GifXPosEdit, 112, 98, 40, Link(&W::GifXPos, &P::GifXPos), kLoaded, 0, 0, 65535)),
      Grouped(Label(&F::LabelGifYPos, 8, 130, "&Vert. Position:", 64)),
      Grouped(Number(&F::GifYPosEdit, 112, 126, 40, Link(&W::GifYPos, &P::GifYPos), kLoaded, 0, 0, 65535)),
  };
  gif.Follow = &F::FollowGifTransparency;
  pages.push_back(std::move(gif));

  TIOPreviewsPage gifSimple = Page(&F::TabSheetGIF2, "GIF", true);
  gifSimple.Fields = {
      Label(&F::LabelGifColors2, 8, 8, "Colors:", 58),
      List(&F::GifSimpleColorsList, 100, 4, 80, kGifColours, S::IndexPlusOne, Link(&W::GifBitsPerSample),
           fuCompared),
  };
  pages.push_back(std::move(gifSimple));

  TIOPreviewsPage bmp = Page(&F::TabSheetBMP1, "BMP");
  bmp.Fields = {
      Label(&F::LabelBmpCompression, 8, 8, "Compression:", 47),
      List(&F::BmpCompressionList, 100, 4, 120, {"UNCOMPRESSED", "RLE"}, S::Flag,
           Link(&W::BmpCompression, &P::BmpCompression)),
      Label(&F::LabelBmpColors, 8, 34, "Colors:", 58),
      List(&F::BmpColorsList, 100, 30, 120, {"B/W", "16", "256", "16M", "16M (32bit)"}, S::Index,
           Link(&W::BmpColors), fuCompared),
  };
  pages.push_back(std::move(bmp));

  TIOPreviewsPage pcx = Page(&F::TabSheetPCX1, "PCX");
  pcx.Fields = {
      Label(&F::LabelPcxCompression, 8, 8, "Compression:", 47),
      List(&F::PcxCompressionList, 100, 4, 120, {"UNCOMPRESSED", "RLE"}, S::Flag,
           Link(&W::PcxCompression, &P::PcxCompression)),
      Label(&F::LabelPcxColors, 8, 34, "Colors:", 58),
      List(&F::PcxColorsList, 100, 30, 120, {"B/W", "16", "256", "16M"}, S::Index, Link(&W::PcxColors),
           fuCompared),
  };
  pages.push_back(std::move(pcx));

  TIOPreviewsPage png = Page(&F::TabSheetPNG1, "PNG");
  png.Fields = {
      Label(&F::LabelPngColors, 8, 8, "Colors:", 58),
      List(&F::PngColorsList, 100, 4, 80, {"B/W", "256", "16M"}, S::Index, Link(&W::PngColors), fuCompared),
      Advanced(Label(&F::LabelPngBackground, 8, 34, "&Background:", 62)),
      Advanced(Swatch(&F::PngBackgroundSwatch, 100, 30, Link(&W::PngBackground, &P::PngBackground))),
      Advanced(Group(&F::GroupPngAdvanced, 200, 0, 190, 100, " Advanced ", 45)),
      Grouped(Label(&F::LabelPngFilter, 8, 20, "Filter:", 66)),
      Grouped(List(&F::PngFilterList, 96, 16, 80, {"None", "Sub", "Paeth"}, S::Index,
                   Link(&W::PngFilter, &P::PngFilter))),
      Grouped(Check(&F::PngInterlacedBox, 8, 46, 150, "I&nterlaced:", 61, Word::Plain,
                    Link(&W::PngInterlaced, &P::PngInterlaced))),
      Grouped(Label(&F::LabelPngCompression, 8, 72, "Compression:", 47)),
      Grouped(List(&F::PngCompressionList, 96, 68, 80, {"None", "1", "2", "3", "4", "5", "6", "7", "8", "Max"},
                   S::Index, Link(&W::PngCompression, &P::PngCompression))),
  };
  pages.push_back(std::move(png));

  TIOPreviewsPage tga = Page(&F::TabSheetTGA1, "TGA");
  tga.Fields = {
      Label(&F::LabelTgaColors, 8, 8, "Colors:", 58),
      List(&F::TgaColorsList, 100, 4, 80, {"B/W", "256", "16M"}, S::Index, Link(&W::TgaColors), fuCompared),
      Check(&F::TgaCompressedBox, 8, 34, 150, "Compression:", 47, Word::Colon,
            Link(&W::TgaCompressed, &P::TgaCompressed)),
      Advanced(Label(&F::LabelTgaBackground, 8, 62, "&Background:", 62)),
      Advanced(Swatch(&F::TgaKeyColorSwatch, 100, 58, Link(&W::TgaKeyColor, &P::TgaKeyColor))),
      Advanced(Label(&F::LabelTgaName, 200, 8, "&Name:", 51)),
      Advanced(Text(&F::TgaNameEdit, 284, 4, 104, Link(&W::TgaJobName, &P::TgaJobName))),
      Advanced(Label(&F::LabelTgaDescription, 200, 34, "&Description:", 52)),
      Advanced(Text(&F::TgaDescriptionEdit, 284, 30, 104, Link(&W::TgaImageId, &P::TgaImageId))),
  };
  pages.push_back(std::move(tga));

  // JPEG 2000: the rate in thousandths.
  TIOPreviewsPage j2k = Page(&F::TabSheetJ20001, "JPEG2000");
  j2k.Fields = {
      Label(&F::LabelJ2kRate, 8, 10, "Rate:", 123),
      [] {
        TIOPreviewsField f = WithSlider(
            Number(&F::J2kRateEdit, 100, 6, 40, Link(&W::J2kRate, &P::J2kRate), kCompared, 1000, 0, 1000),
            &F::J2kRateSlider, 146, 2, 240, 20);
        f.Show = S::Thousandths;
        return f;
      }(),
      Advanced(Label(&F::LabelJ2kPhotometric, 8, 42, "Photometric:", 49)),
      Advanced(List(&F::J2kColorSpaceList, 100, 38, 90, {"GrayScale", "RGB", "YCbCr"}, S::Index,
                    Link(&W::J2kColorSpace, &P::J2kColorSpace))),
  };
  pages.push_back(std::move(j2k));
  return pages;
}

int32_t PageIndex(TTabSheet* F::*sheet) {
  const std::vector<TIOPreviewsPage>& pages = PreviewsPages();
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].Sheet == sheet) return static_cast<int32_t>(i);
  return -1;
}

TIOPreviewsFormat Format(uint16_t bit, int32_t written, int32_t preview, TIOPreviewsResult result, TTabSheet* F::*full,
                         TTabSheet* F::*simplified, TIOPreviewsFormatSteps steps = {}) {
  TIOPreviewsFormat f;
  f.PageBit = bit;
  f.WrittenKind = written;
  f.PreviewKind = preview;
  f.Result = result;
  f.FullPage = PageIndex(full);
  f.SimplifiedPage = PageIndex(simplified);
  f.Steps = steps;
  return f;
}

std::vector<TIOPreviewsFormat> MakeFormats() {
  std::vector<TIOPreviewsFormat> formats;
  formats.push_back(Format(iopgJPEG, ioJPEG, ioJPEG, TIOPreviewsResult::Decoded, &F::TabSheetJPEG1, &F::TabSheetJPEG2));
  formats.push_back(Format(
      iopgTIFF, ioTIFF, ioTIFF, TIOPreviewsResult::Tiff, &F::TabSheetTIFF1, &F::TabSheetTIFF2,
      {[](const TIOParamsVals& p, W& w) {
         w.TiffSamplesPerPixel = p.SamplesPerPixel;
         w.TiffBitsPerSample = p.BitsPerSample;
       },
       [](const W& w, TIOParamsVals& p) {
         p.SetAllImageIndexes(w.TiffImageIndex);
         WriteLayout(p, {w.TiffSamplesPerPixel, w.TiffBitsPerSample});
       },
       [](const W& w, TIOParamsVals& p) { WriteLayout(p, {w.TiffSamplesPerPixel, w.TiffBitsPerSample}); }}));
  formats.push_back(Format(
      iopgGIF, ioGIF, ioGIF, TIOPreviewsResult::Reduced, &F::TabSheetGIF1, &F::TabSheetGIF2,
      {[](const TIOParamsVals& p, W& w) { w.GifBitsPerSample = p.BitsPerSample; },
       [](const W& w, TIOParamsVals& p) {
         p.SetAllImageIndexes(w.GifImageIndex);
         // The samples stay as they are.
         p.BitsPerSample = w.GifBitsPerSample;
       },
       [](const W& w, TIOParamsVals& p) { WriteLayout(p, {1, w.GifBitsPerSample}); }}));
  formats.push_back(Format(iopgBMP, ioBMP, ioBMP, TIOPreviewsResult::Converted, &F::TabSheetBMP1, &F::TabSheetBMP1,
                           {LoadBmpColours, [](const W& w, TIOParamsVals& p) { WriteLayout(p, Pick(kBmp, w.BmpColors)); },
                            [](const W& w, TIOParamsVals& p) { WriteLayout(p, Pick(kBmp, w.BmpColors)); }}));
  formats.push_back(Format(iopgPCX, ioPCX, ioPCX, TIOPreviewsResult::Converted, &F::TabSheetPCX1, &F::TabSheetPCX1,
                           {LoadPcxColours, [](const W& w, TIOParamsVals& p) { WriteLayout(p, Pick(kPcx, w.PcxColors)); },
                            [](const W& w, TIOParamsVals& p) { WriteLayout(p, Pick(kPcx, w.PcxColors)); }}));
  formats.push_back(Format(
      iopgPNG, ioPNG, ioPNG, TIOPreviewsResult::Reduced, &F::TabSheetPNG1, &F::TabSheetPNG1,
      {[](const TIOParamsVals& p, W& w) { w.PngColors = PngTgaColoursIndex(p); },
       [](const W& w, TIOParamsVals& p) { WriteLayout(p, Pick(kPngTga, w.PngColors)); },
       [](const W& w, TIOParamsVals& p) { WriteLayout(p, Pick(kPngTga, w.PngColors)); }}));
  formats.push_back(Format(
      iopgTGA, ioTGA, ioTGA, TIOPreviewsResult::Reduced, &F::TabSheetTGA1, &F::TabSheetTGA1,
      {[](const TIOParamsVals& p, W& w) { w.TgaColors = PngTgaColoursIndex(p); },
       [](const W& w, TIOParamsVals& p) { WriteLayout(p, Pick(kPngTga, w.TgaColors)); },
       [](const W& w, TIOParamsVals& p) { WriteLayout(p, Pick(kPngTga, w.TgaColors)); }}));
  // JPEG 2000 writes eight-bit samples, one for gray and three otherwise;
  // the preview measures three whatever the colour space.
  formats.push_back(Format(iopgJ2000, ioJ2K, ioJ2K, TIOPreviewsResult::Decoded, &F::TabSheetJ20001, &F::TabSheetJ20001,
                           {nullptr,
                            [](const W& w, TIOParamsVals& p) { WriteLayout(p, {w.J2kColorSpace == 0 ? 1 : 3, 8}); },
                            [](const W&, TIOParamsVals& p) { WriteLayout(p, {3, 8}); }}));
  return formats;
}

}  // namespace

void WriteLayout(TIOParamsVals& Params, TIOPreviewsLayout Layout) {
  Params.SamplesPerPixel = Layout.Samples;
  Params.BitsPerSample = Layout.Bits;
}

const std::vector<TIOPreviewsPage>& PreviewsPages() {
  static const std::vector<TIOPreviewsPage> pages = MakePages();
  return pages;
}

const std::vector<TIOPreviewsFormat>& PreviewsFormats() {
  static const std::vector<TIOPreviewsFormat> formats = MakeFormats();
  return formats;
}
