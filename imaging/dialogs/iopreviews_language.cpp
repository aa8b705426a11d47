// The parameters dialog's captions from the dialog word table. Field labels
// get a colon, the framed boxes a space on each side; tab captions, list
// items, the delay unit and the hint stay as built.
#include "imaging/dialogs/iopreviews.h"
#include "imaging/model/core/imwords.h"

void TfIOPreviews::ApplyLanguage(TMsgLanguage Language) {
  auto word = [Language](int index) { return GetDialogWord(index, Language); };
  auto field = [&](int index) { return word(index) + ":"; };
  auto framed = [&](int index) { return " " + word(index) + " "; };

  Caption = word(37);
  Label1->SetCaption(field(1));
  Label2->SetCaption(field(2));
  Button1->SetCaption(word(3));
  Button2->SetCaption(word(4));
  Button3->SetCaption(word(0));
  Button4->SetCaption(word(120));
  chkLockPreview->SetCaption(word(5));

  for (TLabel* label : {LabelJpegQuality1, LabelJpegQuality2}) label->SetCaption(field(38));
  LabelJpegDCT->SetCaption(field(39));
  LabelJpegSmooth->SetCaption(field(40));
  for (TLabel* label : {LabelJpegPhotometric, LabelTiffPhotometric, LabelJ2kPhotometric}) label->SetCaption(field(49));
  CheckBox2->SetCaption(word(42));
  CheckBox3->SetCaption(word(46));
  for (const auto& [sheet, labels] : sizeLabels_) {
    labels.OriginalCaption->SetCaption(field(43));
    labels.CompressedCaption->SetCaption(field(44));
  }
  for (TGroupBox* box : {GroupJpegAdvanced, GroupGifAdvanced, GroupPngAdvanced}) box->SetCaption(framed(45));
  LabelJ2kRate->SetCaption(field(123));
  for (TLabel* label : {LabelTiffCompression1, LabelTiffCompression2, LabelBmpCompression, LabelPcxCompression,
                        LabelPngCompression})
    label->SetCaption(field(47));
  CheckBox1->SetCaption(field(47));
  for (TLabel* label : {LabelTiffImageIndex, LabelGifImageIndex}) label->SetCaption(field(48));
  GroupTiffScanned->SetCaption(framed(50));
  LabelTiffName->SetCaption(field(51));
  LabelTiffDescription->SetCaption(field(52));
  LabelTiffPageName->SetCaption(field(53));
  LabelTiffPageNumber->SetCaption(field(54));
  LabelTiffOf->SetCaption(word(55));
  LabelTiffXPos->SetCaption(field(56));
  LabelTiffYPos->SetCaption(field(57));
  for (TLabel* label : {LabelTiffColors1, LabelTiffColors2, LabelGifColors1, LabelGifColors2, LabelBmpColors,
                        LabelPcxColors, LabelPngColors, LabelTgaColors})
    label->SetCaption(field(58));
  CheckBox4->SetCaption(field(59));
  LabelGifTranspColor->SetCaption(field(60));
  CheckBox5->SetCaption(field(61));
  CheckBox6->SetCaption(word(61));
  for (TLabel* label : {LabelGifBackground, LabelPngBackground, LabelTgaBackground}) label->SetCaption(field(62));
  LabelGifXPos->SetCaption(field(63));
  LabelGifYPos->SetCaption(field(64));
  LabelGifDelay->SetCaption(field(65));
  LabelPngFilter->SetCaption(field(66));
  LabelTgaName->SetCaption(field(51));
  LabelTgaDescription->SetCaption(field(52));
  CancelCaption = "&" + word(4);
}
