// Editing in the parameters dialog, driven as a user drives it: sizes
// shown are those the writers give for the same parameters (never fixed
// numbers), the chained handlers stop, typed numbers are held to their
// fields, and OK writes each page's values with its file kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/io/iocoders.h"
#include "tests/support/temp_folder.h"
#include "tests/imaging/dialogs/iopreviews_test_support.h"

namespace iopreviews_edit_test {

namespace {

std::string CompressedText(TfIOPreviews& d, TTabSheet* sheet) {
  return d.SizeLabelsOf(sheet).CompressedValue->Caption();
}

// The slider moved from 80 to 30 with Lock Preview on: the size is that of
// the JPEG writer at quality 30, smaller than at 80, and the result view
// shows the decoded file at the source view's zoom and origin.
TEST_F(PreviewsDialogTest, JpegSliderWithLockPreviewShowsTheSmallerFile) {
  io.SimplifiedParamsDialogs = false;
  io.Parameters().FileKind = ioJPEG;
  io.Parameters().JpegQuality = 80;
  io.PreviewsParams.insert(ioppDefaultLockPreview);
  TIOParamsVals expected;
  expected.JpegQuality = 80;
  const int64_t at80 = DirectSize(*io.WorkBitmap(), expected, ioJPEG);
  expected.JpegQuality = 30;
  const int64_t at30 = DirectSize(*io.WorkBitmap(), expected, ioJPEG);
  ASSERT_LT(at30, at80);
  Show({iopgFileType}, [&](TfIOPreviews& d) {
    EXPECT_EQ(CompressedText(d, d.TabSheetJPEG1), Bytes(at80));
    // Zoom the source in and scroll it, so that following it shows.
    d.Imaging1->SetZoom(800);  // larger than the view: it scrolls
    d.Imaging1->SetViewX(40);
    d.Imaging1->SetViewY(25);
    Drag(*d.JpegQualitySlider, 30);
    EXPECT_EQ(d.JpegQualitySlider->Position(), 30);
    EXPECT_EQ(d.JpegQualityEdit->Text(), "30");
    EXPECT_EQ(CompressedText(d, d.TabSheetJPEG1), Bytes(at30));
    EXPECT_EQ(CompressedText(d, d.TabSheetJPEG2), Bytes(at30)) << "both JPEG pages";
    EXPECT_EQ(d.Imaging2->GetIMBitmap()->Width(), 64);
    EXPECT_EQ(d.Imaging2->GetIMBitmap()->Height(), 48);
    EXPECT_DOUBLE_EQ(d.Imaging2->ZoomX, d.Imaging1->ZoomX);
    EXPECT_EQ(d.Imaging2->ViewX, d.Imaging1->ViewX);
    EXPECT_EQ(d.Imaging2->ViewY, d.Imaging1->ViewY);
    EXPECT_GT(d.Imaging1->ViewX, 0);
    EXPECT_TRUE(d.Button4->Enabled());
    EXPECT_EQ(io.Parameters().JpegQuality, 80) << "the parameters wait for OK";
    ClickCentre(*d.Button1);
  });
  EXPECT_EQ(io.Parameters().JpegQuality, 30);
  EXPECT_EQ(io.Parameters().FileKind, ioJPEG);
}

// With the lock off a change only enables Apply; the size follows after
// Preview.
TEST_F(PreviewsDialogTest, WithoutTheLockOnlyApplyFollowsUntilPreview) {
  io.SimplifiedParamsDialogs = true;
  io.Parameters().FileKind = ioPCX;
  io.PreviewsParams.insert(ioppApplyButton);
  TIOParamsVals expected;
  expected.PcxCompression = 1;
  const int64_t rle = DirectSize(*io.WorkBitmap(), expected, ioPCX);
  expected.PcxCompression = 0;
  const int64_t plain = DirectSize(*io.WorkBitmap(), expected, ioPCX);
  ASSERT_NE(rle, plain);
  Show({iopgFileType}, [&](TfIOPreviews& d) {
    EXPECT_FALSE(d.chkLockPreview->Checked());
    EXPECT_TRUE(d.Button3->Enabled());
    EXPECT_EQ(CompressedText(d, d.TabSheetPCX1), Bytes(rle)) << "the first preview is made whatever the lock";
    Choose(d, *d.PcxCompressionList, 0);
    EXPECT_TRUE(d.Button4->Enabled());
    EXPECT_EQ(CompressedText(d, d.TabSheetPCX1), Bytes(rle));
    ClickCentre(*d.Button3);
    EXPECT_EQ(CompressedText(d, d.TabSheetPCX1), Bytes(plain));
    // Apply writes and stays open.
    ClickCentre(*d.Button4);
    EXPECT_FALSE(d.Button4->Enabled());
    EXPECT_EQ(io.Parameters().PcxCompression, 0);
    EXPECT_EQ(d.ModalResult, mrNone);
    // Turning the lock on makes a preview and disables Preview.
    ClickCentre(*d.chkLockPreview);
    EXPECT_TRUE(d.chkLockPreview->Checked());
    EXPECT_FALSE(d.Button3->Enabled());
  });
}

// "16M (32bit)" is written as "16M".
TEST_F(PreviewsDialogTest, BmpThirtyTwoBitEntryWritesTheTrueColourLayout) {
  io.Parameters().FileKind = ioBMP;
  for (int32_t entry : {3, 4}) {
    io.Parameters().SamplesPerPixel = 1;
    io.Parameters().BitsPerSample = 1;
    Show({iopgFileType}, [&](TfIOPreviews& d) {
      Choose(d, *d.BmpColorsList, entry);
      ClickCentre(*d.Button1);
    });
    EXPECT_EQ(io.Parameters().SamplesPerPixel, 3) << entry;
    EXPECT_EQ(io.Parameters().BitsPerSample, 8) << entry;
  }
}

// Simplified TIFF: G4 makes the colours "2"; "256" then puts the
// compression back to "UNCOMPRESSED".
TEST_F(PreviewsDialogTest, SimplifiedTiffKeepsCompressionAndColoursInStep) {
  io.SimplifiedParamsDialogs = true;
  io.Parameters().FileKind = ioTIFF;
  io.PreviewsParams.insert(ioppDefaultLockPreview);
  Show({iopgFileType}, [&](TfIOPreviews& d) {
    ChooseText(d, *d.TiffSimpleCompressionList, "G4FAX");
    EXPECT_EQ(d.TiffSimpleColorsList->Text(), "2");
    EXPECT_EQ(d.Work.TiffCompression, 4);
    EXPECT_EQ(d.Work.TiffPhotometInterpret, 1);
    TIOParamsVals expected;
    expected.TiffCompression = 4;
    expected.TiffPhotometInterpret = 1;
    expected.SamplesPerPixel = 1;
    expected.BitsPerSample = 1;
    EXPECT_EQ(CompressedText(d, d.TabSheetTIFF2), Bytes(DirectSize(*io.WorkBitmap(), expected, ioTIFF)));
    ChooseText(d, *d.TiffSimpleColorsList, "256");
    EXPECT_EQ(d.TiffSimpleCompressionList->Text(), "UNCOMPRESSED");
    EXPECT_EQ(d.Work.TiffCompression, 0);
    EXPECT_EQ(d.Work.TiffBitsPerSample, 8);
    ClickCentre(*d.Button1);
  });
  EXPECT_EQ(io.Parameters().TiffCompression, 0);
  EXPECT_EQ(io.Parameters().BitsPerSample, 8);
  EXPECT_EQ(io.Parameters().SamplesPerPixel, 1);
  EXPECT_EQ(io.Parameters().FileKind, ioTIFF);
}

// Full TIFF: CMYK shows "16M" and gives four samples of eight bits.
TEST_F(PreviewsDialogTest, FullTiffCmykGivesFourSamples) {
  io.SimplifiedParamsDialogs = false;
  io.Parameters().FileKind = ioTIFF;
  Show({iopgFileType}, [&](TfIOPreviews& d) {
    ChooseText(d, *d.TiffPhotometricList, "CMYK");
    EXPECT_EQ(d.TiffColorsList->Text(), "16M");
    EXPECT_EQ(d.Work.TiffSamplesPerPixel, 4);
    EXPECT_EQ(d.Work.TiffBitsPerSample, 8);
    // "16" moves the photometric entry to the palette one.
    ChooseText(d, *d.TiffColorsList, "16");
    EXPECT_EQ(d.TiffPhotometricList->Text(), "RGBPALETTE");
    ChooseText(d, *d.TiffPhotometricList, "CMYK");
    ClickCentre(*d.Button1);
  });
  EXPECT_EQ(io.Parameters().SamplesPerPixel, 4);
  EXPECT_EQ(io.Parameters().BitsPerSample, 8);
  EXPECT_EQ(io.Parameters().TiffPhotometInterpret, 5);
}

// Edits that were not applied go with their page.
TEST_F(PreviewsDialogTest, SwitchingPagesDropsUnappliedEdits) {
  io.SimplifiedParamsDialogs = false;
  io.Parameters().FileKind = ioJPEG;
  io.Parameters().JpegQuality = 80;
  Show({iopgAll}, [&](TfIOPreviews& d) {
    Type(d, *d.JpegQualityEdit, "33");
    EXPECT_EQ(d.Work.JpegQuality, 33);
    ClickTab(d, d.TabSheetPNG1);
    EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheetPNG1);
    EXPECT_FALSE(d.Button4->Enabled());
    ClickTab(d, d.TabSheetJPEG1);
    EXPECT_EQ(d.JpegQualityEdit->Text(), "80");
    EXPECT_EQ(d.JpegQualitySlider->Position(), 80);
    ClickCentre(*d.Button2);
  });
  EXPECT_EQ(io.Parameters().JpegQuality, 80);
}

// One pass through the edit and its slider: each handler runs, the
// equality tests stop the chain, and the edit being typed in is not
// written back.
TEST_F(PreviewsDialogTest, EditAndSliderChainStopsAfterOnePass) {
  io.SimplifiedParamsDialogs = false;
  io.Parameters().FileKind = ioJPEG;
  io.Parameters().JpegQuality = 80;
  std::vector<std::string> log;
  Show({iopgFileType}, [&](TfIOPreviews& d) {
    auto edit = d.JpegQualityEdit->OnChange;
    auto slider = d.JpegQualitySlider->OnChange;
    d.JpegQualityEdit->OnChange = [&, edit](TObject* s) {
      log.push_back("quality typed " + d.JpegQualityEdit->Text());
      edit(s);
    };
    d.JpegQualitySlider->OnChange = [&, slider](TObject* s) {
      log.push_back("slider moved " + std::to_string(d.JpegQualitySlider->Position()));
      slider(s);
    };
    d.SetFocusedControl(d.JpegQualityEdit);
    driver.key(VK_END);
    driver.key(VK_BACK);  // "8": the slider follows
    EXPECT_EQ(d.Work.JpegQuality, 8);
    driver.key(VK_BACK);  // "": not a number, read as 50; the text stays empty
    EXPECT_EQ(d.Work.JpegQuality, 50);
    EXPECT_EQ(d.JpegQualityEdit->Text(), "");
  });
  // The last change is the field left as the dialog closes: it shows the
  // value used, which changes nothing more.
  const std::vector<std::string> expected = {
      "quality typed 8", "slider moved 8", "quality typed ", "slider moved 50", "quality typed 50",
  };
  EXPECT_EQ(log, expected);
}

// The first entry of the luminance quantization table of a JPEG file.
int32_t FirstQuantEntry(const std::string& bytes) {
  size_t p = 2;
  while (p + 5 < bytes.size() && static_cast<uint8_t>(bytes[p]) == 0xFF) {
    if (static_cast<uint8_t>(bytes[p + 1]) == 0xDB) return static_cast<uint8_t>(bytes[p + 5]);
    p += 2 + ((static_cast<uint8_t>(bytes[p + 2]) << 8) | static_cast<uint8_t>(bytes[p + 3]));
  }
  return -1;
}

// The quality typed as a user types it: End, Backspace twice, "35". The
// text stays what was typed (no "50", "100" or "5100" under the caret), the
// slider and the size follow, and the file saved after OK is written at
// quality 35: the standard first luminance entry 16 scaled by 5000 / 35
// percent is 23 (at 100 it would be 1, at 50 16).
TEST_F(PreviewsDialogTest, TypedQualityStaysAsTypedAndIsSaved) {
  io.SimplifiedParamsDialogs = false;
  io.Parameters().FileKind = ioJPEG;
  io.Parameters().JpegQuality = 80;
  io.PreviewsParams.insert(ioppDefaultLockPreview);
  TIOParamsVals expected;
  expected.JpegQuality = 35;
  const int64_t at35 = DirectSize(*io.WorkBitmap(), expected, ioJPEG);
  const bool ok = Show({iopgFileType}, [&](TfIOPreviews& d) {
    d.SetFocusedControl(d.JpegQualityEdit);
    driver.key(VK_END);
    driver.key(VK_BACK);
    driver.key(VK_BACK);
    EXPECT_EQ(d.JpegQualityEdit->Text(), "");
    EXPECT_EQ(d.JpegQualitySlider->Position(), 50) << "an empty field stands for 50";
    driver.type("3");
    EXPECT_EQ(d.JpegQualityEdit->Text(), "3");
    driver.type("5");
    EXPECT_EQ(d.JpegQualityEdit->Text(), "35");
    EXPECT_EQ(d.JpegQualityEdit->SelStart(), 2) << "the caret stays behind what was typed";
    EXPECT_EQ(d.JpegQualitySlider->Position(), 35);
    EXPECT_EQ(CompressedText(d, d.TabSheetJPEG1), Bytes(at35));
    driver.key(VK_RETURN);  // OK is the default button
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(io.Parameters().JpegQuality, 35);
  TempFolder dir;
  io.SaveJpegToFile(dir / "typed.jpg");
  EXPECT_EQ(FirstQuantEntry(TempFolder::ReadText(dir / "typed.jpg")), 23);
}

struct LeftFieldRow {
  TEdit* TfIOPreviews::*edit;
  int32_t kind;
  bool simplified;
  std::vector<uint16_t> keys;  // pressed in the field before typing
  std::string typed;
  std::string whileTyping;  // the text while the field has the focus
  std::string afterLeaving;  // the text once Tab moved on
};

// A number field with a slider or up-down buttons takes caret keys,
// deletion and digits as typed, and shows the value it stands for (held to
// its range, or the field's default) only once the focus leaves it.
TEST_F(PreviewsDialogTest, NumberFieldsShowTheValueUsedWhenLeft) {
  const LeftFieldRow rows[] = {
      {&TfIOPreviews::JpegQualityEdit, ioJPEG, false, {VK_END, VK_LEFT}, "5", "850", "100"},
      {&TfIOPreviews::JpegQualityEdit, ioJPEG, false, {VK_HOME, VK_DELETE, VK_DELETE}, "", "", "50"},
      {&TfIOPreviews::JpegSimpleQualityEdit, ioJPEG, true, {VK_END, VK_BACK, VK_BACK}, "7", "7", "7"},
      {&TfIOPreviews::JpegSimpleQualityEdit, ioJPEG, true, {VK_HOME}, "3", "380", "100"},
      {&TfIOPreviews::J2kRateEdit, ioJ2K, false, {VK_HOME, VK_DELETE}, "", "50", "50"},
      {&TfIOPreviews::J2kRateEdit, ioJ2K, false, {VK_END}, "0", "2500", "1000"},
      {&TfIOPreviews::JpegSmoothingEdit, ioJPEG, false, {VK_END}, "7", "07", "7"},
      {&TfIOPreviews::TiffImageIndexEdit, ioTIFF, false, {VK_HOME}, "-", "-0", "0"},
      {&TfIOPreviews::GifImageIndexEdit, ioGIF, false, {VK_END, VK_BACK}, "x", "x", "0"},
  };
  for (const LeftFieldRow& row : rows) {
    io.SimplifiedParamsDialogs = row.simplified;
    io.Parameters().FileKind = row.kind;
    io.Parameters().JpegQuality = 80;
    io.Parameters().J2kRate = 0.25;
    io.Parameters().JpegSmooth = 0;
    io.Parameters().TiffImageIndex = 0;
    io.Parameters().GifImageIndex = 0;
    Show({iopgFileType}, [&](TfIOPreviews& d) {
      TEdit& edit = *(d.*row.edit);
      d.SetFocusedControl(&edit);
      for (uint16_t key : row.keys) driver.key(key);
      if (!row.typed.empty()) driver.type(row.typed);
      EXPECT_EQ(edit.Text(), row.whileTyping) << row.whileTyping;
      driver.key(VK_TAB);
      EXPECT_FALSE(edit.Focused());
      EXPECT_EQ(edit.Text(), row.afterLeaving) << row.whileTyping;
      ClickCentre(*d.Button2);
    });
  }
}

struct TypedRow {
  TEdit* TfIOPreviews::*edit;
  int32_t kind;
  std::string typed;
  int32_t TIOParamsFields::*field;
  int32_t written;
};

// Not a number: the page's default; out of the field's range: the nearest
// value the file can hold (a 16-bit delay or position, a quality of at
// most 100, an index of at least 0).
TEST_F(PreviewsDialogTest, TypedNumbersAreReadWithDefaultsAndHeldToTheirFields) {
  const TypedRow rows[] = {
      {&TfIOPreviews::JpegQualityEdit, ioJPEG, "abc", &TIOParamsFields::JpegQuality, 50},
      {&TfIOPreviews::JpegQualityEdit, ioJPEG, "500", &TIOParamsFields::JpegQuality, 100},
      {&TfIOPreviews::GifDelayEdit, ioGIF, "100000", &TIOParamsFields::GifDelayTime, 65535},
      {&TfIOPreviews::GifDelayEdit, ioGIF, "x", &TIOParamsFields::GifDelayTime, 0},
      {&TfIOPreviews::GifXPosEdit, ioGIF, "-5", &TIOParamsFields::GifXPos, 0},
      {&TfIOPreviews::GifYPosEdit, ioGIF, "70000", &TIOParamsFields::GifYPos, 65535},
      {&TfIOPreviews::GifImageIndexEdit, ioGIF, "-3", &TIOParamsFields::GifImageIndex, 0},
      {&TfIOPreviews::TiffImageIndexEdit, ioTIFF, "-1", &TIOParamsFields::TiffImageIndex, 0},
      {&TfIOPreviews::TiffPageNumberEdit, ioTIFF, "seven", &TIOParamsFields::TiffPageNumber, 0},
  };
  io.SimplifiedParamsDialogs = false;
  for (const TypedRow& row : rows) {
    io.Parameters().FileKind = row.kind;
    Show({iopgFileType}, [&](TfIOPreviews& d) {
      Type(d, *(d.*row.edit), row.typed);
      ClickCentre(*d.Button1);
    });
    EXPECT_EQ(io.Parameters().*row.field, row.written) << row.typed;
  }
  // JPEG 2000 thousandths: not a number is 1000, more than 1000 is 1000.
  for (const char* typed : {"abc", "5000"}) {
    io.Parameters().FileKind = ioJ2K;
    io.Parameters().J2kRate = 0.25;
    Show({iopgFileType}, [&](TfIOPreviews& d) {
      Type(d, *d.J2kRateEdit, typed);
      ClickCentre(*d.Button1);
    });
    EXPECT_DOUBLE_EQ(io.Parameters().J2kRate, 1.0) << typed;
  }
  // Typed thousandths are the rate as typed: 291 is 0.291 (the slider does
  // not land one below, as 0.291 x 1000 truncated would).
  for (int32_t typed : {9, 291, 999}) {
    io.Parameters().FileKind = ioJ2K;
    io.Parameters().J2kRate = 0.25;
    Show({iopgFileType}, [&](TfIOPreviews& d) {
      Type(d, *d.J2kRateEdit, std::to_string(typed));
      EXPECT_EQ(d.J2kRateSlider->Position(), typed);
      ClickCentre(*d.Button1);
    });
    EXPECT_DOUBLE_EQ(io.Parameters().J2kRate, typed / 1000.0) << typed;
  }
}

}  // namespace

}  // namespace iopreviews_edit_test
