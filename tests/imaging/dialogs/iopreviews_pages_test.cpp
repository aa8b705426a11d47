// The parameters dialog's pages: which are shown and which is active, the
// TIFF compression lists with and without the LZW encoder, the captions of
// a language, the simplified layout, and the hook the library installs.
#include <gtest/gtest.h>

#include "imaging/io/iodefaults.h"
#include "imaging/model/core/imwords.h"
#include "imaging/dialogs/impalettedialog.h"
#include "tests/imaging/dialogs/iopreviews_test_support.h"

namespace iopreviews_pages_test {

namespace {

struct SelectRow {
  TIOPreviewPages pages;
  int32_t kind;
  bool result;
  uint16_t stored;
};

// Only iopgFileType with a kind that has no page leaves nothing to show.
TEST_F(PreviewsDialogTest, SelectPagesAddsTheKindsPageAndRefusesAnEmptyChoice) {
  const SelectRow rows[] = {
      {{iopgFileType}, 0, false, iopgFileType},
      {{iopgFileType}, ioDICOM, false, iopgFileType},
      {{iopgFileType}, ioTIFF, true, iopgFileType | iopgTIFF},
      {{iopgFileType}, ioGIF, true, iopgFileType | iopgGIF},
      {{iopgFileType}, ioJPEG, true, iopgFileType | iopgJPEG},
      {{iopgFileType}, ioPCX, true, iopgFileType | iopgPCX},
      {{iopgFileType}, ioBMP, true, iopgFileType | iopgBMP},
      {{iopgFileType}, ioPNG, true, iopgFileType | iopgPNG},
      {{iopgFileType}, ioTGA, true, iopgFileType | iopgTGA},
      {{iopgFileType}, ioJP2, true, iopgFileType | iopgJ2000},
      {{iopgFileType}, ioJ2K, true, iopgFileType | iopgJ2000},
      {{iopgPNG}, ioJPEG, true, iopgPNG},
      {{}, 0, true, 0},
      {{iopgAll}, 0, true, iopgAll},
  };
  for (const SelectRow& row : rows) {
    TIOParamsVals params;
    params.FileKind = row.kind;
    TfIOPreviews dialog;
    dialog.Params = &params;
    EXPECT_EQ(dialog.SelectPages(row.pages), row.result) << row.kind << " " << row.pages.Bits;
    EXPECT_EQ(dialog.Pages.Bits, row.stored) << row.kind;
  }
  // Through the component: no dialog is shown at all.
  io.Parameters().FileKind = 0;
  EXPECT_FALSE(Show({iopgFileType}, [](TfIOPreviews&) { ADD_FAILURE() << "a dialog was shown"; }));
  EXPECT_FALSE(shown);
}

struct ActiveRow {
  int32_t kind;
  TTabSheet* TfIOPreviews::*full;
  TTabSheet* TfIOPreviews::*simplified;
};

// iopgAll shows the eight pages of the variant; the page of the kind is
// the active one.
TEST_F(PreviewsDialogTest, AllPagesShowTheVariantAndActivateTheKindsPage) {
  const ActiveRow rows[] = {
      {ioJPEG, &TfIOPreviews::TabSheetJPEG1, &TfIOPreviews::TabSheetJPEG2},
      {ioTIFF, &TfIOPreviews::TabSheetTIFF1, &TfIOPreviews::TabSheetTIFF2},
      {ioGIF, &TfIOPreviews::TabSheetGIF1, &TfIOPreviews::TabSheetGIF2},
      {ioBMP, &TfIOPreviews::TabSheetBMP1, &TfIOPreviews::TabSheetBMP1},
      {ioPCX, &TfIOPreviews::TabSheetPCX1, &TfIOPreviews::TabSheetPCX1},
      {ioPNG, &TfIOPreviews::TabSheetPNG1, &TfIOPreviews::TabSheetPNG1},
      {ioTGA, &TfIOPreviews::TabSheetTGA1, &TfIOPreviews::TabSheetTGA1},
      {ioJ2K, &TfIOPreviews::TabSheetJ20001, &TfIOPreviews::TabSheetJ20001},
      {ioJP2, &TfIOPreviews::TabSheetJ20001, &TfIOPreviews::TabSheetJ20001},
  };
  for (bool simplified : {false, true}) {
    for (const ActiveRow& row : rows) {
      io.SimplifiedParamsDialogs = simplified;
      io.Parameters().FileKind = row.kind;
      Show({iopgAll}, [&](TfIOPreviews& d) {
        EXPECT_EQ(d.PageControl1->TabCount(), 8) << row.kind;
        EXPECT_EQ(d.PageControl1->ActivePage(), d.*(simplified ? row.simplified : row.full))
            << "kind " << row.kind << (simplified ? " simplified" : " full");
        // The other variant's own pages stay hidden.
        TTabSheet* other = simplified ? d.TabSheetJPEG1 : d.TabSheetJPEG2;
        EXPECT_FALSE(other->TabVisible());
        EXPECT_TRUE(d.Activated);
      });
      EXPECT_TRUE(shown);
    }
  }
}

struct CompressionRow {
  int32_t compression;
  int32_t withLzw;
  int32_t withoutLzw;
};

TEST(PreviewsDialogTiffLists, CompressionAndIndexConvertBothWays) {
  const CompressionRow rows[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 6},
                                 {6, 0, 0}, {7, 6, 5}, {8, 7, 6}, {9, 8, 7}, {10, 0, 0}, {11, 0, 0}};
  TfIOPreviews d;
  for (const CompressionRow& row : rows) {
    d.LzwAvailable = true;
    EXPECT_EQ(d.TiffCompressionToIndex(row.compression), row.withLzw) << row.compression;
    d.LzwAvailable = false;
    EXPECT_EQ(d.TiffCompressionToIndex(row.compression), row.withoutLzw) << row.compression;
  }
  const int32_t backWith[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
  const int32_t backWithout[] = {0, 1, 2, 3, 4, 7, 8, 9, 0};
  for (int32_t index = 0; index < 9; ++index) {
    d.LzwAvailable = true;
    EXPECT_EQ(d.IndexToTiffCompression(index), backWith[index]) << index;
    d.LzwAvailable = false;
    EXPECT_EQ(d.IndexToTiffCompression(index), backWithout[index]) << index;
  }
}

// Without the global LZW encoder the list closes up, and a stored LZW
// compression shows as the entry in its place.
TEST_F(PreviewsDialogTest, WithoutTheLzwEncoderTheListHasEightEntries) {
  const TTiffLzwCompressor saved = DefaultTiffLzwCompressor;
  for (bool available : {true, false}) {
    DefaultTiffLzwCompressor = available ? saved : nullptr;
    io.SimplifiedParamsDialogs = false;
    io.Parameters().FileKind = ioTIFF;
    io.Parameters().TiffCompression = 5;
    Show({iopgFileType}, [&](TfIOPreviews& d) {
      EXPECT_EQ(d.LzwAvailable, available);
      EXPECT_EQ(d.TiffCompressionList->Items.Count(), available ? 9 : 8);
      EXPECT_EQ(d.TiffSimpleCompressionList->Items.Count(), available ? 9 : 8);
      EXPECT_EQ(d.TiffCompressionList->Text(), available ? "LZW" : "PACKBITS");
    });
  }
  DefaultTiffLzwCompressor = saved;
}

// German captions, and the palette picker's cancel button captioned "&"
// and the German word for Cancel; a 5-bit GIF offers 32 swatches.
TEST_F(PreviewsDialogTest, GermanCaptionsReachThePalettePicker) {
  io.MsgLanguage = msGerman;
  io.SimplifiedParamsDialogs = false;
  io.Parameters().FileKind = ioGIF;
  io.Parameters().BitsPerSample = 5;
  io.PreviewsParams.insert(ioppDefaultLockPreview);
  std::string pickerCancel;
  int32_t swatches = -1;
  Show({iopgFileType}, [&](TfIOPreviews& d) {
    EXPECT_EQ(d.Button1->Caption(), GetDialogWord(3, msGerman));
    EXPECT_EQ(d.Button2->Caption(), GetDialogWord(4, msGerman));
    EXPECT_EQ(d.Caption, GetDialogWord(37, msGerman));
    EXPECT_EQ(d.Label1->Caption(), GetDialogWord(1, msGerman) + ":");
    EXPECT_EQ(d.GroupGifAdvanced->Caption(), " " + GetDialogWord(45, msGerman) + " ");
    EXPECT_EQ(d.GifInterlacedBox->Caption(), GetDialogWord(61, msGerman) + ":");
    EXPECT_EQ(d.CancelCaption, "&" + GetDialogWord(4, msGerman));
    // Tab captions, list items and the delay unit stay English.
    EXPECT_EQ(d.TabSheetGIF1->Caption(), "GIF");
    EXPECT_EQ(d.GifColorsList->Items[0], "B/W");
    EXPECT_EQ(d.LabelGifDelayUnit->Caption(), "1/100 s");
    EXPECT_EQ(d.GifColorsList->Text(), "32");
    TModalHandlerScope picker([&](TCustomForm& form) {
      auto& palette = dynamic_cast<TImagingPaletteDialog&>(form);
      pickerCancel = palette.CancelButton ? palette.CancelButton->Caption() : "";
      swatches = palette.PaletteCount;
    });
    ClickCentre(*d.GifBackgroundSwatch);
  });
  EXPECT_EQ(pickerCancel, "&" + GetDialogWord(4, msGerman));
  EXPECT_EQ(swatches, 32);
  EXPECT_NE(GetDialogWord(4, msGerman), GetDialogWord(4, msEnglish));
}

// The simplified dialog is lower and hides the advanced controls of the
// pages it shares with the full one.
TEST_F(PreviewsDialogTest, SimplifiedLayoutHidesTheAdvancedControls) {
  io.SimplifiedParamsDialogs = true;
  io.Parameters().FileKind = ioPNG;
  Show({iopgAll}, [&](TfIOPreviews& d) {
    const int32_t ppi = Screen().PixelsPerInch();
    EXPECT_EQ(d.Height(), ppi * 375 / 100);
    EXPECT_EQ(d.PageControl1->Height(), ppi * 61 / 48);
    EXPECT_EQ(d.chkLockPreview->Top(), ppi * 151 / 48);  // 3.1458333... = 151 / 48
    for (TControl* c : std::initializer_list<TControl*>{d.LabelPngBackground, d.PngBackgroundSwatch, d.GroupPngAdvanced,
                                                        d.LabelTgaBackground, d.TgaKeyColorSwatch, d.LabelTgaName, d.TgaNameEdit,
                                                        d.LabelTgaDescription, d.TgaDescriptionEdit, d.LabelJ2kPhotometric,
                                                        d.J2kColorSpaceList})
      EXPECT_FALSE(c->Visible());
    EXPECT_TRUE(d.TgaCompressedBox->Visible()) << "the TGA compression box stays";
    for (TTabSheet* sheet : {d.TabSheetBMP1, d.TabSheetPCX1, d.TabSheetPNG1, d.TabSheetTGA1, d.TabSheetJ20001,
                             d.TabSheetJPEG2, d.TabSheetTIFF2, d.TabSheetGIF2}) {
      const TIOPreviewsSizeLabels labels = d.SizeLabelsOf(sheet);
      EXPECT_EQ(labels.OriginalCaption->Top(), 61) << sheet->Caption();
      EXPECT_EQ(labels.CompressedCaption->Top(), 77) << sheet->Caption();
      // Every size label lies inside the lowered page.
      EXPECT_LE(labels.CompressedValue->Top() + labels.CompressedValue->Height(), sheet->ClientHeight());
    }
    // The original size: row length times height.
    EXPECT_EQ(d.SizeLabelsOf(d.TabSheetPNG1).OriginalValue->Caption(), Bytes(int64_t{64 * 3} * 48));
  });
  EXPECT_TRUE(shown);
}

// The library's start-up puts the dialog behind the component's entry; an
// Apply button only when asked for.
TEST_F(PreviewsDialogTest, ApplyButtonOnlyWhenAskedForAndTheFormIsCentred) {
  for (bool apply : {false, true}) {
    TIOPreviewsParams options;
    if (apply) options.insert(ioppApplyButton);
    io.PreviewsParams = options;
    io.Parameters().FileKind = ioBMP;
    Show({iopgFileType}, [&](TfIOPreviews& d) {
      EXPECT_EQ(d.Button4->Visible(), apply);
      EXPECT_FALSE(d.Button4->Enabled()) << "nothing to apply yet";
      EXPECT_EQ(d.Position, poScreenCenter);
      EXPECT_EQ(d.ClientWidth(), 527);
      EXPECT_EQ(d.JpegQualitySlider->ThumbLength(), 10);
      EXPECT_EQ(d.Imaging1->GetIOComponent().PreviewFont().Name, "MS Sans Serif");
      EXPECT_EQ(d.Imaging1->ChessboardSize, 12);
      EXPECT_EQ(d.Imaging1->GetIMBitmap(), io.WorkBitmap()) << "the source view shows the lent bitmap";
    });
    EXPECT_TRUE(shown);
  }
}

}  // namespace

}  // namespace iopreviews_pages_test
