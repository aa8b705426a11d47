// What the parameters dialog measures and writes back: each page's size is
// the writer's own for the same parameters, OK stores the page's values
// with its file kind, the colour swatches pick from what the result holds,
// and a failing writer leaves the dialog usable.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "imaging/io/iocoders.h"
#include "imaging/model/core/imarith.h"
#include "imaging/dialogs/impalettedialog.h"
#include "tests/imaging/dialogs/iopreviews_test_support.h"

namespace iopreviews_writeback_test {

namespace {

struct SizeRow {
  int32_t kind;
  TTabSheet* TfIOPreviews::*sheet;
  TIOPreviewsLayout layout;  // what the page makes of the default parameters
};

// The first preview of every page, against the writer called directly.
TEST_F(PreviewsDialogTest, EachPagesSizeIsTheWritersOwn) {
  const SizeRow rows[] = {
      {ioJPEG, &TfIOPreviews::TabSheetJPEG1, {3, 8}}, {ioTIFF, &TfIOPreviews::TabSheetTIFF1, {3, 8}},
      {ioGIF, &TfIOPreviews::TabSheetGIF1, {1, 8}},   {ioBMP, &TfIOPreviews::TabSheetBMP1, {3, 8}},
      {ioPCX, &TfIOPreviews::TabSheetPCX1, {3, 8}},   {ioPNG, &TfIOPreviews::TabSheetPNG1, {3, 8}},
      {ioTGA, &TfIOPreviews::TabSheetTGA1, {3, 8}},   {ioJ2K, &TfIOPreviews::TabSheetJ20001, {3, 8}},
  };
  io.SimplifiedParamsDialogs = false;
  for (const SizeRow& row : rows) {
    TIOParamsVals expected;
    expected.SamplesPerPixel = row.layout.Samples;
    expected.BitsPerSample = row.layout.Bits;
    const int64_t bytes = DirectSize(*io.WorkBitmap(), expected, row.kind);
    ASSERT_GT(bytes, 0);
    io.Parameters().FileKind = row.kind;
    Show({iopgFileType}, [&](TfIOPreviews& d) {
      const TIOPreviewsSizeLabels labels = d.SizeLabelsOf(d.*row.sheet);
      EXPECT_EQ(labels.CompressedValue->Caption(), Bytes(bytes)) << row.kind;
      EXPECT_EQ(labels.OriginalValue->Caption(), Bytes(64 * 3 * 48)) << row.kind;
      EXPECT_EQ(d.Imaging2->GetIMBitmap()->Width(), 64) << row.kind;
      EXPECT_EQ(d.ProgressBar1->Position(), 0);
    });
    EXPECT_TRUE(shown);
    // The source picture is never changed by a preview.
    EXPECT_EQ(io.WorkBitmap()->GetPixelFormat(), im24RGB) << row.kind;
  }
}

struct WriteRow {
  const char* page;
  int32_t kind;
  std::function<void(PreviewsDialogTest&, TfIOPreviews&)> edit;
  std::function<void(const TIOParamsVals&)> check;
};

TEST_F(PreviewsDialogTest, OkWritesEachPagesValuesWithItsFileKind) {
  using T = PreviewsDialogTest;
  const WriteRow rows[] = {
      {"JPEG", ioJPEG,
       [](T& t, TfIOPreviews& d) {
         t.Choose(d, *d.JpegDctMethodList, 2);
         t.ClickCentre(*d.JpegProgressiveBox);
       },
       [](const TIOParamsVals& p) {
         EXPECT_EQ(p.JpegDCTMethod, 2);
         EXPECT_EQ(p.JpegProgressive, 1);
       }},
      {"TIFF", ioTIFF,
       [](T& t, TfIOPreviews& d) {
         t.Type(d, *d.TiffNameEdit, "Letter");
         t.Type(d, *d.TiffImageIndexEdit, "2");
         t.ChooseText(d, *d.TiffCompressionList, "ZIP");
       },
       [](const TIOParamsVals& p) {
         EXPECT_EQ(p.TiffDocumentName, "Letter");
         EXPECT_EQ(p.TiffImageIndex, 2);
         EXPECT_EQ(p.GifImageIndex, 2) << "all image indexes at once";
         EXPECT_EQ(p.TiffCompression, 9);
       }},
      {"GIF", ioGIF,
       [](T& t, TfIOPreviews& d) {
         t.ChooseText(d, *d.GifColorsList, "16");
         t.ClickCentre(*d.GifInterlacedBox);
         t.Type(d, *d.GifDelayEdit, "25");
       },
       [](const TIOParamsVals& p) {
         EXPECT_EQ(p.BitsPerSample, 4);
         EXPECT_EQ(p.SamplesPerPixel, 3) << "samples stay";
         EXPECT_EQ(p.GifInterlaced, 1);
         EXPECT_EQ(p.GifDelayTime, 25);
       }},
      {"BMP", ioBMP,
       [](T& t, TfIOPreviews& d) {
         t.ChooseText(d, *d.BmpColorsList, "256");
         t.ChooseText(d, *d.BmpCompressionList, "RLE");
       },
       [](const TIOParamsVals& p) {
         EXPECT_EQ(p.BmpCompression, 1);
         EXPECT_EQ(p.SamplesPerPixel, 1);
         EXPECT_EQ(p.BitsPerSample, 8);
       }},
      {"PCX", ioPCX,
       [](T& t, TfIOPreviews& d) {
         t.ChooseText(d, *d.PcxColorsList, "16");
         t.ChooseText(d, *d.PcxCompressionList, "UNCOMPRESSED");
       },
       [](const TIOParamsVals& p) {
         EXPECT_EQ(p.PcxCompression, 0);
         EXPECT_EQ(p.BitsPerSample, 4);
       }},
      {"PNG", ioPNG,
       [](T& t, TfIOPreviews& d) {
         t.ChooseText(d, *d.PngColorsList, "B/W");
         t.ChooseText(d, *d.PngFilterList, "Paeth");
         t.ChooseText(d, *d.PngCompressionList, "Max");
         t.ClickCentre(*d.PngInterlacedBox);
       },
       [](const TIOParamsVals& p) {
         EXPECT_EQ(p.BitsPerSample, 1);
         EXPECT_EQ(p.SamplesPerPixel, 1);
         EXPECT_EQ(p.PngFilter, 2);
         EXPECT_EQ(p.PngCompression, 9);
         EXPECT_EQ(p.PngInterlaced, 1);
       }},
      {"TGA", ioTGA,
       [](T& t, TfIOPreviews& d) {
         t.ClickCentre(*d.TgaCompressedBox);
         t.Type(d, *d.TgaNameEdit, "Job");
         t.ChooseText(d, *d.TgaColorsList, "256");
       },
       [](const TIOParamsVals& p) {
         EXPECT_EQ(p.TgaCompressed, 0);
         EXPECT_EQ(p.TgaJobName, "Job");
         EXPECT_EQ(p.BitsPerSample, 8);
         EXPECT_EQ(p.SamplesPerPixel, 1);
       }},
      {"JPEG 2000", ioJ2K,
       [](T& t, TfIOPreviews& d) {
         t.ChooseText(d, *d.J2kColorSpaceList, "GrayScale");
         t.Type(d, *d.J2kRateEdit, "250");
       },
       [](const TIOParamsVals& p) {
         EXPECT_EQ(p.J2kColorSpace, 0);
         EXPECT_EQ(p.SamplesPerPixel, 1);
         EXPECT_EQ(p.BitsPerSample, 8);
         EXPECT_DOUBLE_EQ(p.J2kRate, 0.25);
       }},
  };
  io.SimplifiedParamsDialogs = false;
  io.PreviewsParams.insert(ioppDefaultLockPreview);
  for (const WriteRow& row : rows) {
    io.Parameters().SetDefaults();
    io.Parameters().FileKind = row.kind;
    const bool ok = Show({iopgFileType}, [&](TfIOPreviews& d) {
      row.edit(*this, d);
      ClickCentre(*d.Button1);
    });
    EXPECT_TRUE(ok) << row.page;
    EXPECT_EQ(io.Parameters().FileKind, row.kind == ioJP2 ? ioJ2K : row.kind) << row.page;
    SCOPED_TRACE(row.page);
    row.check(io.Parameters());
  }
}

void FailingLzw(const uint8_t*, int32_t, TStream&, TiffLzwEncoder*&) {
  throw std::runtime_error("the LZW coder failed");
}
void FailingGifCoder(TStream&, int32_t, int32_t, bool, const uint8_t*, int32_t) {
  throw std::runtime_error("the GIF coder failed");
}

// A writer failing inside the preview reaches the application's report;
// the dialog stays open with its labels, the cursor comes back, and the
// parameters can still be confirmed.
TEST_F(PreviewsDialogTest, AFailingWriterLeavesTheDialogUsable) {
  io.SimplifiedParamsDialogs = false;
  io.Parameters().FileKind = ioTIFF;
  io.Parameters().TiffCompression = 5;
  io.Parameters().TiffLzwCompressor = FailingLzw;
  io.PreviewsParams.insert(ioppDefaultLockPreview);
  const bool ok = Show({iopgFileType}, [&](TfIOPreviews& d) {
    EXPECT_EQ(session.exceptions().size(), 1u);
    EXPECT_EQ(Screen().Cursor, crDefault);
    EXPECT_EQ(d.SizeLabelsOf(d.TabSheetTIFF1).CompressedValue->Caption(), "---");
    // Another compression works again.
    ChooseText(d, *d.TiffCompressionList, "PACKBITS");
    EXPECT_NE(d.SizeLabelsOf(d.TabSheetTIFF1).CompressedValue->Caption(), "---");
    ClickCentre(*d.Button1);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(io.Parameters().TiffCompression, 8);
}

// The GIF swatches pick from the result's palette; when the preview could
// not make one there is nothing to pick from and no picker opens.
TEST_F(PreviewsDialogTest, GifSwatchWithoutAPaletteOpensNoPicker) {
  io.SimplifiedParamsDialogs = false;
  io.Parameters().FileKind = ioGIF;
  io.Parameters().GifLzwCompress = FailingGifCoder;
  bool pickerShown = false;
  Show({iopgFileType}, [&](TfIOPreviews& d) {
    TModalHandlerScope picker([&](TCustomForm&) { pickerShown = true; });
    ClickCentre(*d.GifBackgroundSwatch);
    EXPECT_GE(session.exceptions().size(), 2u) << "the activation's preview and the swatch's";
  });
  EXPECT_FALSE(pickerShown);
}

// A chosen swatch colour reaches the parameters; a true-colour result has
// no palette, so the colour dialog asks.
TEST_F(PreviewsDialogTest, SwatchColoursAreWrittenBack) {
  io.SimplifiedParamsDialogs = false;
  io.Parameters().FileKind = ioPNG;
  auto previous = SetColorDialogResponder([](TColorDialog&, TColor& chosen) {
    chosen = RGB(200, 10, 30);
    return true;
  });
  Show({iopgFileType}, [&](TfIOPreviews& d) {
    ClickCentre(*d.PngBackgroundSwatch);
    ClickCentre(*d.Button1);
  });
  SetColorDialogResponder(previous);
  EXPECT_EQ(io.Parameters().PngBackground, (TIMRGB{30, 10, 200}));

  // GIF: the picker shows the reduced palette; the clicked swatch's colour
  // becomes the transparent colour.
  io.Parameters().FileKind = ioGIF;
  io.Parameters().BitsPerSample = 3;
  io.Parameters().GifTransparent = 1;
  TColor picked = 0;
  bool pickerShown = false;
  Show({iopgFileType}, [&](TfIOPreviews& d) {
    TModalHandlerScope picker([&](TCustomForm& form) {
      auto& palette = dynamic_cast<TImagingPaletteDialog&>(form);
      pickerShown = true;
      EXPECT_EQ(palette.PaletteCount, 8);
      picked = palette.EntryColor(5);
      driver.mouseMove(palette, 5 * 16 + 8, 8);
      driver.click(palette, 5 * 16 + 8, 8);
    });
    ClickCentre(*d.GifTranspColorSwatch);
    EXPECT_EQ(d.GifTranspColorSwatch->Color, picked);
    ClickCentre(*d.Button1);
  });
  EXPECT_TRUE(pickerShown);
  EXPECT_NE(picked, 0) << "entry 5 of the reduced palette is not black";
  EXPECT_EQ(io.Parameters().GifTranspColor, ColorToRGBPixel(picked));
}

}  // namespace

}  // namespace iopreviews_writeback_test
