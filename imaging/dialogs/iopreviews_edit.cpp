// The parameters dialog's editing: the working copy loaded from the
// parameters and shown in the active page, the handlers that follow each
// control, the colour swatches, and OK and Apply writing the copy back.
#include <algorithm>
#include <cmath>

#include "imaging/dialogs/iopreviews.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imutils.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/dialogs/impalettedialog.h"
#include "platform/sysutils.h"

namespace {

constexpr TIOPreviewsLayout kTiffFull[] = {{1, 1}, {1, 4}, {1, 8}, {1, 16}, {3, 8}};
constexpr TIOPreviewsLayout kTiffSimplified[] = {{1, 1}, {1, 4}, {1, 8}, {3, 8}};
// "16M (32bit)" writes the same layout as "16M".
constexpr TIOPreviewsLayout kBmp[] = {{1, 1}, {1, 4}, {1, 8}, {3, 8}, {3, 8}};
constexpr TIOPreviewsLayout kPcx[] = {{1, 1}, {1, 4}, {1, 8}, {3, 8}};
constexpr TIOPreviewsLayout kPngTga[] = {{1, 1}, {1, 8}, {3, 8}};

template <size_t N>
TIOPreviewsLayout Pick(const TIOPreviewsLayout (&table)[N], int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= N) return table[N - 1];
  return table[index];
}

// TIFF photometric list entries.
constexpr int32_t kPhotoWhiteIsZero = 0, kPhotoBlackIsZero = 1, kPhotoRGB = 2, kPhotoPalette = 3,
                  kPhotoMask = 4, kPhotoCMYK = 5, kPhotoYCbCr = 6, kPhotoLab = 7;
// TIFF full colour list entries.
constexpr int32_t kTiffBW = 0, kTiff16 = 1, kTiff256 = 2, kTiff16M = 4;

// A typed number, the page's default when the text is not one, held to the
// range of the field it is written to (a delay of 100000 would be written
// wrapped into the file's 16-bit field).
int32_t TypedNumber(const TEdit* edit, int32_t fallback, int32_t low, int32_t high) {
  return std::clamp(StrToIntDef(edit->Text(), fallback), low, high);
}
constexpr int32_t kInt32Max = 2147483647;
constexpr int32_t kInt32Min = -2147483647 - 1;

struct TIOPreviewsNumberField {
  TEdit* TfIOPreviews::*Edit;
  int32_t Fallback, Low, High;
};

// The number fields with a partner (a slider or up-down buttons): the value
// a text that is no number stands for, and the range the value is held to.
constexpr TIOPreviewsNumberField kNumberFields[] = {
    {&TfIOPreviews::Edit22, 50, 0, 100},    {&TfIOPreviews::Edit16, 50, 0, 100},
    {&TfIOPreviews::Edit15, 1000, 0, 1000}, {&TfIOPreviews::Edit23, 0, 0, 100},
    {&TfIOPreviews::Edit1, 0, 0, kInt32Max}, {&TfIOPreviews::Edit9, 0, 0, kInt32Max},
};

TColor SwatchColour(const TIMRGB& c) { return RGB(c.Red, c.Green, c.Blue); }

// Marks the number edit whose own change is running, for as long as it runs.
class TypingScope {
 public:
  TypingScope(TEdit*& slot, TEdit* edit) : slot_(slot), previous_(slot) { slot_ = edit; }
  ~TypingScope() { slot_ = previous_; }
  TypingScope(const TypingScope&) = delete;
  TypingScope& operator=(const TypingScope&) = delete;

 private:
  TEdit*& slot_;
  TEdit* previous_;
};

}  // namespace

// A number field shows the value its partner settled on, except while the
// user is typing in it: writing it back then would move the caret to the
// start and turn a half-typed number ("", or "3" on the way to "35") into
// another one under the user's hands.
void TfIOPreviews::ShowNumber(TEdit* Edit, int32_t Value) {
  if (Edit != typedIn_) Edit->SetText(IntToStr(Value));
}

void TfIOPreviews::WatchNumberFields() {
  for (const TIOPreviewsNumberField& field : kNumberFields) {
    TEdit* edit = this->*field.Edit;
    edit->OnExit = [edit, field](TObject*) {
      edit->SetText(IntToStr(TypedNumber(edit, field.Fallback, field.Low, field.High)));
    };
  }
}

void WriteLayout(TIOParamsVals& Params, TIOPreviewsLayout Layout) {
  Params.SamplesPerPixel = Layout.Samples;
  Params.BitsPerSample = Layout.Bits;
}

TIOPreviewsLayout TiffFullColoursLayout(int32_t Index) { return Pick(kTiffFull, Index); }
TIOPreviewsLayout TiffSimplifiedColoursLayout(int32_t Index) { return Pick(kTiffSimplified, Index); }
TIOPreviewsLayout BmpColoursLayout(int32_t Index) { return Pick(kBmp, Index); }
TIOPreviewsLayout PcxColoursLayout(int32_t Index) { return Pick(kPcx, Index); }
TIOPreviewsLayout PngTgaColoursLayout(int32_t Index) { return Pick(kPngTga, Index); }

void TfIOPreviews::LoadWorkingCopy() {
  if (Params == nullptr) return;
  const TIOParamsVals& p = *Params;
  TIOPreviewsWorkingCopy& w = Work;
  w.JpegQuality = p.JpegQuality;
  w.JpegColorSpace = p.JpegColorSpace;
  if (p.JpegDCTMethod <= 2) w.JpegDCTMethod = p.JpegDCTMethod;
  w.JpegOptimalHuffman = p.JpegOptimalHuffman;
  w.JpegSmooth = p.JpegSmooth;
  w.JpegProgressive = p.JpegProgressive;
  w.J2kRate = p.J2kRate;
  w.J2kColorSpace = p.J2kColorSpace;
  w.TiffLzwDecompress = p.TiffLzwDecompressor;
  w.TiffLzwCompress = p.TiffLzwCompressor;
  w.TiffCompression = p.TiffCompression;
  w.TiffImageIndex = p.TiffImageIndex;
  w.TiffPhotometInterpret = p.TiffPhotometInterpret;
  w.TiffXPos = p.TiffXPos;
  w.TiffYPos = p.TiffYPos;
  w.TiffDocumentName = p.TiffDocumentName;
  w.TiffImageDescription = p.TiffImageDescription;
  w.TiffPageName = p.TiffPageName;
  w.TiffPageNumber = p.TiffPageNumber;
  w.TiffPagesCount = p.TiffPagesCount;
  w.TiffSamplesPerPixel = p.SamplesPerPixel;
  w.TiffBitsPerSample = p.BitsPerSample;
  w.GifLzwDecompress = p.GifLzwDecompress;
  w.GifLzwCompress = p.GifLzwCompress;
  w.GifImageIndex = p.GifImageIndex;
  w.GifXPos = p.GifXPos;
  w.GifYPos = p.GifYPos;
  w.GifDelayTime = p.GifDelayTime;
  w.GifTransparent = p.GifTransparent;
  w.GifTranspColor = p.GifTranspColor;
  w.GifInterlaced = p.GifInterlaced;
  w.GifBackground = p.GifBackground;
  w.GifBitsPerSample = p.BitsPerSample;
  w.BmpCompression = p.BmpCompression;
  w.PcxCompression = p.PcxCompression;
  w.PngInterlaced = p.PngInterlaced;
  w.PngBackground = p.PngBackground;
  w.PngFilter = p.PngFilter;
  w.PngCompression = p.PngCompression;
  w.TgaKeyColor = p.TgaKeyColor;
  w.TgaCompressed = p.TgaCompressed;
  w.TgaJobName = p.TgaJobName;
  w.TgaImageId = p.TgaImageId;
  // The colour indexes from the layout; combinations a list cannot show
  // leave the index as it was.
  const int32_t s = p.SamplesPerPixel, b = p.BitsPerSample;
  if (s == 1 && (b == 1 || b == 4 || b == 8)) {
    w.BmpColors = w.PcxColors = (b == 1 ? 0 : b == 4 ? 1 : 2);
  } else if (s == 3) {
    if (b == 5 || b == 8) w.BmpColors = 3;
    w.PcxColors = 3;
  }
  w.PngColors = w.TgaColors = (s == 1) ? (b == 1 ? 0 : 1) : 2;
}

void TfIOPreviews::ShowTiffColors(bool WithPhotometric) {
  const TIOPreviewsWorkingCopy& w = Work;
  int32_t colours = -1;
  if (w.TiffSamplesPerPixel == 1) {
    if (w.TiffBitsPerSample == 1) colours = 0;
    else if (w.TiffBitsPerSample >= 2 && w.TiffBitsPerSample <= 4) colours = 1;
    else if (w.TiffBitsPerSample >= 5 && w.TiffBitsPerSample <= 8) colours = 2;
    else if (w.TiffBitsPerSample == 16) colours = 3;
  } else if (w.TiffSamplesPerPixel == 3 && w.TiffBitsPerSample == 8) {
    colours = WithPhotometric ? 4 : 3;
  }
  if (WithPhotometric) {
    switch (w.TiffPhotometInterpret) {
      case kPhotoCMYK:
      case kPhotoYCbCr:
      case kPhotoLab: colours = kTiff16M; break;
      case kPhotoWhiteIsZero:
      case kPhotoBlackIsZero: colours = w.TiffBitsPerSample == 1 ? kTiffBW : kTiff256; break;
      default:
        if (colours == 0) colours = kTiff16M;
        break;
    }
    ComboBox4->SetItemIndex(colours);
  } else {
    ComboBox17->SetItemIndex(colours);
  }
}

void TfIOPreviews::ShowSize(TLabel* Label, int64_t Bytes) { Label->SetCaption(IntToStr(Bytes) + " bytes"); }

void TfIOPreviews::ShowPageControls() {
  ControlsReady = false;
  TTabSheet* page = PageControl1->ActivePage();
  TIMBitmap* source = Imaging1->GetIMBitmap();
  if (page != nullptr && source != nullptr) {
    const TIOPreviewsSizeLabels labels = SizeLabelsOf(page);
    if (labels.OriginalValue)
      ShowSize(labels.OriginalValue, int64_t{source->GetRowLength()} * source->GetHeight());
  }
  const TIOPreviewsWorkingCopy& w = Work;
  if (page == TabSheetJPEG1) {
    Edit22->SetText(IntToStr(w.JpegQuality));
    TrackBar13->SetPosition(w.JpegQuality);
    ComboBox1->SetItemIndex(w.JpegDCTMethod);
    UpDown11->SetPosition(w.JpegSmooth);
    CheckBox2->SetChecked(w.JpegOptimalHuffman != 0);
    CheckBox3->SetChecked(w.JpegProgressive != 0);
    ComboBox13->SetItemIndex(w.JpegColorSpace);
  } else if (page == TabSheetJPEG2) {
    Edit16->SetText(IntToStr(w.JpegQuality));
    TrackBar2->SetPosition(w.JpegQuality);
  } else if (page == TabSheetTIFF1) {
    ComboBox2->SetItemIndex(TiffCompressionToIndex(w.TiffCompression));
    UpDown1->SetPosition(w.TiffImageIndex);
    ComboBox3->SetItemIndex(w.TiffPhotometInterpret);
    ShowTiffColors(true);
    Edit2->SetText(IntToStr(w.TiffXPos));
    Edit3->SetText(IntToStr(w.TiffYPos));
    Edit4->SetText(w.TiffDocumentName);
    Edit5->SetText(w.TiffImageDescription);
    Edit6->SetText(w.TiffPageName);
    Edit7->SetText(IntToStr(w.TiffPageNumber));
    Edit8->SetText(IntToStr(w.TiffPagesCount));
    lastTiffPhotometricIndex_ = ComboBox3->ItemIndex();
    lastTiffColoursIndex_ = ComboBox4->ItemIndex();
  } else if (page == TabSheetTIFF2) {
    ComboBox16->SetItemIndex(TiffCompressionToIndex(w.TiffCompression));
    // The fax compressions are black and white, JPEG is true colour.
    if (w.TiffCompression >= 1 && w.TiffCompression <= 4) {
      Work.TiffSamplesPerPixel = 1;
      Work.TiffBitsPerSample = 1;
    } else if (w.TiffCompression == 7) {
      Work.TiffSamplesPerPixel = 3;
      Work.TiffBitsPerSample = 8;
    }
    ShowTiffColors(false);
    lastTiff2CompressionIndex_ = ComboBox16->ItemIndex();
    lastTiff2ColoursIndex_ = ComboBox17->ItemIndex();
  } else if (page == TabSheetGIF1) {
    UpDown2->SetPosition(w.GifImageIndex);
    ComboBox5->SetItemIndex(w.GifBitsPerSample - 1);
    CheckBox4->SetChecked(w.GifTransparent != 0);
    LabelGifTranspColor->SetEnabled(w.GifTransparent != 0);
    Panel3->SetEnabled(w.GifTransparent != 0);
    Panel3->SetColor(SwatchColour(w.GifTranspColor));
    CheckBox5->SetChecked(w.GifInterlaced != 0);
    Panel4->SetColor(SwatchColour(w.GifBackground));
    Edit12->SetText(IntToStr(w.GifDelayTime));
    Edit10->SetText(IntToStr(w.GifXPos));
    Edit11->SetText(IntToStr(w.GifYPos));
  } else if (page == TabSheetGIF2) {
    ComboBox18->SetItemIndex(w.GifBitsPerSample - 1);
  } else if (page == TabSheetBMP1) {
    ComboBox6->SetItemIndex(w.BmpCompression != 0 ? 1 : 0);
    ComboBox7->SetItemIndex(w.BmpColors);
  } else if (page == TabSheetPCX1) {
    ComboBox8->SetItemIndex(w.PcxCompression != 0 ? 1 : 0);
    ComboBox9->SetItemIndex(w.PcxColors);
  } else if (page == TabSheetPNG1) {
    ComboBox10->SetItemIndex(w.PngColors);
    Panel1->SetColor(SwatchColour(w.PngBackground));
    ComboBox11->SetItemIndex(w.PngFilter);
    CheckBox6->SetChecked(w.PngInterlaced != 0);
    ComboBox12->SetItemIndex(w.PngCompression);
  } else if (page == TabSheetTGA1) {
    ComboBox14->SetItemIndex(w.TgaColors);
    Panel5->SetColor(SwatchColour(w.TgaKeyColor));
    CheckBox1->SetChecked(w.TgaCompressed != 0);
    Edit13->SetText(w.TgaJobName);
    Edit14->SetText(w.TgaImageId);
  } else if (page == TabSheetJ20001) {
    const int32_t thousandths = static_cast<int32_t>(Round(static_cast<long double>(w.J2kRate) * 1000));
    Edit15->SetText(IntToStr(thousandths));
    TrackBar1->SetPosition(thousandths);
    ComboBox15->SetItemIndex(w.J2kColorSpace);
  }
  ControlsReady = true;
}

void TfIOPreviews::Preview() {
  if (!chkLockPreview->Checked()) return;
  ComputePreview();
  Imaging2->Invalidate();
}

void TfIOPreviews::ActedOn() { Button4->SetEnabled(true); }

// ---- JPEG ----

void TfIOPreviews::TrackBar13Change(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  TIOPreviewsWorkingCopy& w = Work;
  const int32_t quality = TrackBar13->Position();
  const int32_t colourSpace = ComboBox13->ItemIndex();
  const int32_t method = ComboBox1->ItemIndex();
  const uint8_t optimal = CheckBox2->Checked() ? 1 : 0;
  const int32_t smooth = TypedNumber(Edit23, 0, 0, 100);
  const uint8_t progressive = CheckBox3->Checked() ? 1 : 0;
  if (quality == w.JpegQuality && colourSpace == w.JpegColorSpace && method == w.JpegDCTMethod &&
      optimal == w.JpegOptimalHuffman && smooth == w.JpegSmooth && progressive == w.JpegProgressive)
    return;
  w.JpegQuality = quality;
  if (colourSpace >= 0) w.JpegColorSpace = static_cast<uint8_t>(colourSpace);
  if (method >= 0) w.JpegDCTMethod = static_cast<uint8_t>(method);
  w.JpegOptimalHuffman = optimal;
  w.JpegSmooth = smooth;
  w.JpegProgressive = progressive;
  ShowNumber(Edit22, quality);
  Preview();
  ActedOn();
}

void TfIOPreviews::Edit22Change(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  const int32_t quality = TypedNumber(Edit22, 50, 0, 100);
  const int32_t smooth = TypedNumber(Edit23, 0, 0, 100);
  if (quality == Work.JpegQuality && smooth == Work.JpegSmooth) return;
  const TypingScope typing(typedIn_, Edit22);
  TrackBar13->SetPosition(quality);
  TrackBar13Change(TrackBar13);
}

void TfIOPreviews::TrackBar2Change(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  const int32_t quality = TrackBar2->Position();
  if (quality == Work.JpegQuality) return;
  Work.JpegQuality = quality;
  ShowNumber(Edit16, quality);
  Preview();
  ActedOn();
}

void TfIOPreviews::Edit16Change(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  const int32_t quality = TypedNumber(Edit16, 50, 0, 100);
  if (quality == Work.JpegQuality) return;
  const TypingScope typing(typedIn_, Edit16);
  TrackBar2->SetPosition(quality);
  TrackBar2Change(TrackBar2);
}

// ---- JPEG 2000 ----

void TfIOPreviews::TrackBar1Change(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  TIOPreviewsWorkingCopy& w = Work;
  const int32_t shown = static_cast<int32_t>(Round(static_cast<long double>(w.J2kRate) * 1000));
  const int32_t colourSpace = ComboBox15->ItemIndex();
  if (TrackBar1->Position() == shown && colourSpace == w.J2kColorSpace) return;
  w.J2kRate = TrackBar1->Position() / 1000.0;
  if (colourSpace >= 0) w.J2kColorSpace = static_cast<uint8_t>(colourSpace);
  ShowNumber(Edit15, static_cast<int32_t>(Round(static_cast<long double>(w.J2kRate) * 1000)));
  Preview();
  ActedOn();
}

void TfIOPreviews::Edit15Change(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  const double rate = TypedNumber(Edit15, 1000, 0, 1000) / 1000.0;
  if (rate == Work.J2kRate) return;
  const TypingScope typing(typedIn_, Edit15);
  TrackBar1->SetPosition(static_cast<int32_t>(Trunc(static_cast<long double>(rate) * 1000)));
  TrackBar1Change(TrackBar1);
}

// ---- TIFF ----

void TfIOPreviews::ComboBox2Click(TObject* Sender) {
  if (!ControlsReady) return;
  TIOPreviewsWorkingCopy& w = Work;
  // Keeping the photometric entry and the colours in step; the lists are
  // set by the program here, which fires nothing.
  if (Sender == ComboBox3 && ComboBox3->ItemIndex() != lastTiffPhotometricIndex_) {
    switch (ComboBox3->ItemIndex()) {
      case kPhotoWhiteIsZero:
      case kPhotoBlackIsZero:
        if (ComboBox4->ItemIndex() != kTiffBW) ComboBox4->SetItemIndex(kTiff256);
        break;
      case kPhotoRGB:
      case kPhotoCMYK:
      case kPhotoYCbCr:
      case kPhotoLab: ComboBox4->SetItemIndex(kTiff16M); break;
      case kPhotoPalette: ComboBox4->SetItemIndex(kTiff256); break;
      default: break;
    }
  } else if (Sender == ComboBox4 && ComboBox4->ItemIndex() != lastTiffColoursIndex_) {
    const int32_t photometric = ComboBox3->ItemIndex();
    switch (ComboBox4->ItemIndex()) {
      case kTiffBW:
        if (photometric > kPhotoBlackIsZero) ComboBox3->SetItemIndex(kPhotoBlackIsZero);
        break;
      case kTiff16: ComboBox3->SetItemIndex(kPhotoPalette); break;
      case kTiff256:
        if (photometric == kPhotoRGB || photometric > kPhotoPalette) ComboBox3->SetItemIndex(kPhotoPalette);
        break;
      default: break;
    }
  }
  lastTiffPhotometricIndex_ = ComboBox3->ItemIndex();
  lastTiffColoursIndex_ = ComboBox4->ItemIndex();

  const int32_t compression = IndexToTiffCompression(ComboBox2->ItemIndex());
  const int32_t photometric = ComboBox3->ItemIndex();
  const TIOPreviewsLayout layout =
      photometric == kPhotoCMYK ? TIOPreviewsLayout{4, 8} : TiffFullColoursLayout(ComboBox4->ItemIndex());
  if (compression != w.TiffCompression || photometric != w.TiffPhotometInterpret ||
      layout != TIOPreviewsLayout{w.TiffSamplesPerPixel, w.TiffBitsPerSample}) {
    w.TiffCompression = static_cast<uint8_t>(compression);
    if (photometric >= 0) w.TiffPhotometInterpret = static_cast<uint8_t>(photometric);
    w.TiffSamplesPerPixel = layout.Samples;
    w.TiffBitsPerSample = layout.Bits;
    Preview();
  }
  w.TiffImageIndex = TypedNumber(Edit1, 0, 0, kInt32Max);
  w.TiffXPos = TypedNumber(Edit2, 0, kInt32Min, kInt32Max);
  w.TiffYPos = TypedNumber(Edit3, 0, kInt32Min, kInt32Max);
  w.TiffPageNumber = TypedNumber(Edit7, 0, kInt32Min, kInt32Max);
  w.TiffPagesCount = TypedNumber(Edit8, 0, kInt32Min, kInt32Max);
  w.TiffDocumentName = Edit4->Text();
  w.TiffImageDescription = Edit5->Text();
  w.TiffPageName = Edit6->Text();
  ActedOn();
}

void TfIOPreviews::ComboBox16Change(TObject* Sender) {
  if (!ControlsReady) return;
  TIOPreviewsWorkingCopy& w = Work;
  int32_t compression = IndexToTiffCompression(ComboBox16->ItemIndex());
  int32_t photometric = w.TiffPhotometInterpret;
  TIOPreviewsLayout layout{w.TiffSamplesPerPixel, w.TiffBitsPerSample};
  if (Sender == ComboBox16 && ComboBox16->ItemIndex() != lastTiff2CompressionIndex_) {
    if (compression >= 1 && compression <= 4) {
      ComboBox17->SetItemIndex(0);
      layout = {1, 1};
      photometric = 1;
    } else if (compression == 7) {
      ComboBox17->SetItemIndex(3);
      layout = {3, 8};
      photometric = 6;
    }
  } else if (Sender == ComboBox17 && ComboBox17->ItemIndex() != lastTiff2ColoursIndex_) {
    layout = TiffSimplifiedColoursLayout(ComboBox17->ItemIndex());
  }
  // The fax compressions write one bit, JPEG eight bits or three samples.
  if (compression <= 4 && layout.Bits > 1) compression = 0;
  if (compression == 7 && layout.Bits != 8 && layout.Samples != 3) compression = 0;
  ComboBox16->SetItemIndex(TiffCompressionToIndex(compression));
  lastTiff2CompressionIndex_ = ComboBox16->ItemIndex();
  lastTiff2ColoursIndex_ = ComboBox17->ItemIndex();
  if (compression == w.TiffCompression && photometric == w.TiffPhotometInterpret &&
      layout == TIOPreviewsLayout{w.TiffSamplesPerPixel, w.TiffBitsPerSample})
    return;
  w.TiffCompression = static_cast<uint8_t>(compression);
  w.TiffPhotometInterpret = static_cast<uint8_t>(photometric);
  w.TiffSamplesPerPixel = layout.Samples;
  w.TiffBitsPerSample = layout.Bits;
  Preview();
  ActedOn();
}

// ---- GIF ----

void TfIOPreviews::ComboBox5Click(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  TIOPreviewsWorkingCopy& w = Work;
  const int32_t bits = ComboBox5->ItemIndex() + 1;
  const uint8_t interlaced = CheckBox5->Checked() ? 1 : 0;
  if (bits >= 1 && (bits != w.GifBitsPerSample || interlaced != w.GifInterlaced)) {
    w.GifBitsPerSample = bits;
    w.GifInterlaced = interlaced;
    Preview();
  }
  // The image descriptor holds 16-bit positions and the control extension
  // a 16-bit delay.
  w.GifImageIndex = TypedNumber(Edit9, 0, 0, kInt32Max);
  w.GifXPos = TypedNumber(Edit10, 0, 0, 65535);
  w.GifYPos = TypedNumber(Edit11, 0, 0, 65535);
  w.GifDelayTime = TypedNumber(Edit12, 0, 0, 65535);
  w.GifTransparent = CheckBox4->Checked() ? 1 : 0;
  LabelGifTranspColor->SetEnabled(CheckBox4->Checked());
  Panel3->SetEnabled(CheckBox4->Checked());
  w.GifInterlaced = interlaced;
  ActedOn();
}

void TfIOPreviews::ComboBox18Change(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  const int32_t bits = ComboBox18->ItemIndex() + 1;
  if (bits < 1 || bits == Work.GifBitsPerSample) return;
  Work.GifBitsPerSample = bits;
  Preview();
  ActedOn();
}

// ---- BMP, PCX, PNG, TGA ----

// BMP and PCX pages: a colour list and a compression list.
void TfIOPreviews::ColoursAndCompressionChange(TComboBox& ColourList, TComboBox& CompressionList, int32_t& Colours,
                                               uint8_t& Compression) {
  if (!ControlsReady) return;
  const int32_t colours = ColourList.ItemIndex();
  const uint8_t compression = CompressionList.ItemIndex() > 0 ? 1 : 0;
  if (colours == Colours && compression == Compression) return;
  if (colours >= 0) Colours = colours;
  Compression = compression;
  Preview();
  ActedOn();
}

void TfIOPreviews::ComboBox6Change(TObject* Sender) {
  (void)Sender;
  ColoursAndCompressionChange(*ComboBox7, *ComboBox6, Work.BmpColors, Work.BmpCompression);
}

void TfIOPreviews::ComboBox8Change(TObject* Sender) {
  (void)Sender;
  ColoursAndCompressionChange(*ComboBox9, *ComboBox8, Work.PcxColors, Work.PcxCompression);
}

void TfIOPreviews::ComboBox10Change(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  TIOPreviewsWorkingCopy& w = Work;
  const int32_t colours = ComboBox10->ItemIndex();
  const uint8_t interlaced = CheckBox6->Checked() ? 1 : 0;
  const int32_t filter = ComboBox11->ItemIndex();
  const int32_t compression = ComboBox12->ItemIndex();
  if (colours == w.PngColors && interlaced == w.PngInterlaced && filter == w.PngFilter &&
      compression == w.PngCompression)
    return;
  if (colours >= 0) w.PngColors = colours;
  w.PngInterlaced = interlaced;
  if (filter >= 0) w.PngFilter = static_cast<uint8_t>(filter);
  if (compression >= 0) w.PngCompression = compression;
  Preview();
  ActedOn();
}

void TfIOPreviews::ComboBox14Click(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  TIOPreviewsWorkingCopy& w = Work;
  const int32_t colours = ComboBox14->ItemIndex();
  const uint8_t compressed = CheckBox1->Checked() ? 1 : 0;
  if (colours != w.TgaColors || compressed != w.TgaCompressed) {
    if (colours >= 0) w.TgaColors = colours;
    w.TgaCompressed = compressed;
    Preview();
  }
  w.TgaJobName = Edit13->Text();
  w.TgaImageId = Edit14->Text();
  ActedOn();
}

// ---- Colour swatches ----

void TfIOPreviews::StoreSwatch(TPanel* Swatch) {
  const TIMRGB colour = ColorToRGBPixel(Swatch->Color);
  if (Swatch == Panel3) Work.GifTranspColor = colour;
  else if (Swatch == Panel4) Work.GifBackground = colour;
  else if (Swatch == Panel1) Work.PngBackground = colour;
  else if (Swatch == Panel5) Work.TgaKeyColor = colour;
}

namespace {

// Shows the first Count entries of the result's palette; true with the
// chosen colour. The count is held to the entries the palette has: a
// failed preview or a quantizer that made fewer colours leaves fewer than
// the depth allows, and none opens no picker.
bool PickFromPalette(const TIOParamsVals& result, int32_t count, const std::string& cancelCaption,
                     TColor& chosen) {
  count = std::min<int64_t>({int64_t{count}, int64_t{result.ColorMapCount},
                             static_cast<int64_t>(result.Palette.size())});
  if (count <= 0) return false;
  TImagingPaletteDialog picker;
  picker.SetPalette(result.Palette, count);
  if (picker.CancelButton) picker.CancelButton->SetCaption(cancelCaption);
  if (!picker.Execute()) return false;
  chosen = picker.ChosenColor;
  return true;
}

}  // namespace

void TfIOPreviews::PickGifColour(TPanel* Swatch) {
  TIOParamsVals& result = Imaging2->GetIOComponent().Parameters();
  if (result.ColorMapCount == 0) ComputePreview();
  const int32_t bits = std::clamp(Work.GifBitsPerSample, 1, 8);
  TColor chosen = Swatch->Color;
  if (PickFromPalette(result, 1 << bits, CancelCaption, chosen)) Swatch->SetColor(chosen);
  StoreSwatch(Swatch);
  ActedOn();
}

void TfIOPreviews::PickTrueColour(TPanel* Swatch) {
  TIOParamsVals& result = Imaging2->GetIOComponent().Parameters();
  TColor chosen = Swatch->Color;
  if (result.ColorMapCount > 0) {
    const int32_t count = ColorCountForDepth(result.BitsPerSample, result.SamplesPerPixel);
    if (PickFromPalette(result, count, CancelCaption, chosen)) Swatch->SetColor(chosen);
  } else {
    ColorDialog1->Color = Swatch->Color;
    if (ColorDialog1->Execute()) Swatch->SetColor(ColorDialog1->Color);
  }
  StoreSwatch(Swatch);
  ActedOn();
}

void TfIOPreviews::Panel3Click(TObject* Sender) {
  (void)Sender;
  if (ControlsReady) PickGifColour(Panel3);
}
void TfIOPreviews::Panel4Click(TObject* Sender) {
  (void)Sender;
  if (ControlsReady) PickGifColour(Panel4);
}
void TfIOPreviews::Panel1Click(TObject* Sender) {
  (void)Sender;
  if (ControlsReady) PickTrueColour(Panel1);
}
void TfIOPreviews::Panel5Click(TObject* Sender) {
  (void)Sender;
  if (ControlsReady) PickTrueColour(Panel5);
}

// ---- Lock, buttons, pages, views ----

void TfIOPreviews::SpeedButton1Click(TObject* Sender) {
  (void)Sender;
  if (!ControlsReady) return;
  if (chkLockPreview->Checked()) ComputePreview();
  Button3->SetEnabled(!chkLockPreview->Checked());
  ActedOn();
}

void TfIOPreviews::Button3Click(TObject* Sender) {
  (void)Sender;
  ComputePreview();
}

void TfIOPreviews::Button1Click(TObject* Sender) {
  (void)Sender;
  if (Params == nullptr) return;
  TIOParamsVals& p = *Params;
  const TIOPreviewsWorkingCopy& w = Work;
  switch (ActiveKind()) {
    case ipkJPEG:
      p.JpegQuality = w.JpegQuality;
      p.JpegColorSpace = w.JpegColorSpace;
      if (w.JpegDCTMethod <= 2) p.JpegDCTMethod = w.JpegDCTMethod;
      p.JpegOptimalHuffman = w.JpegOptimalHuffman;
      p.JpegSmooth = w.JpegSmooth;
      p.JpegProgressive = w.JpegProgressive;
      p.FileKind = ioJPEG;
      break;
    case ipkTIFF:
      p.TiffCompression = w.TiffCompression;
      p.SetAllImageIndexes(w.TiffImageIndex);
      p.TiffPhotometInterpret = w.TiffPhotometInterpret;
      p.TiffXPos = w.TiffXPos;
      p.TiffYPos = w.TiffYPos;
      p.TiffDocumentName = w.TiffDocumentName;
      p.TiffImageDescription = w.TiffImageDescription;
      p.TiffPageName = w.TiffPageName;
      p.TiffPageNumber = w.TiffPageNumber;
      p.TiffPagesCount = w.TiffPagesCount;
      p.SamplesPerPixel = w.TiffSamplesPerPixel;
      p.BitsPerSample = w.TiffBitsPerSample;
      p.FileKind = ioTIFF;
      break;
    case ipkGIF:
      p.SetAllImageIndexes(w.GifImageIndex);
      p.GifXPos = w.GifXPos;
      p.GifYPos = w.GifYPos;
      p.GifDelayTime = w.GifDelayTime;
      p.GifTransparent = w.GifTransparent;
      p.GifTranspColor = w.GifTranspColor;
      p.GifInterlaced = w.GifInterlaced;
      p.GifBackground = w.GifBackground;
      p.BitsPerSample = w.GifBitsPerSample;
      p.FileKind = ioGIF;
      break;
    case ipkBMP:
      p.BmpCompression = w.BmpCompression;
      WriteLayout(p, BmpColoursLayout(w.BmpColors));
      p.FileKind = ioBMP;
      break;
    case ipkPCX:
      p.PcxCompression = w.PcxCompression;
      WriteLayout(p, PcxColoursLayout(w.PcxColors));
      p.FileKind = ioPCX;
      break;
    case ipkPNG:
      WriteLayout(p, PngTgaColoursLayout(w.PngColors));
      p.PngBackground = w.PngBackground;
      p.PngInterlaced = w.PngInterlaced;
      p.PngFilter = w.PngFilter;
      p.PngCompression = w.PngCompression;
      p.FileKind = ioPNG;
      break;
    case ipkTGA:
      WriteLayout(p, PngTgaColoursLayout(w.TgaColors));
      p.TgaKeyColor = w.TgaKeyColor;
      p.TgaCompressed = w.TgaCompressed;
      p.TgaJobName = w.TgaJobName;
      p.TgaImageId = w.TgaImageId;
      p.FileKind = ioTGA;
      break;
    case ipkJ2000:
      p.BitsPerSample = 8;
      p.SamplesPerPixel = w.J2kColorSpace == 0 ? 1 : 3;
      p.J2kColorSpace = w.J2kColorSpace;
      p.J2kRate = w.J2kRate;
      p.FileKind = ioJ2K;
      break;
    case ipkNone: break;
  }
}

void TfIOPreviews::Button4Click(TObject* Sender) {
  Button1Click(Sender);
  Button4->SetEnabled(false);
}

void TfIOPreviews::PageControl1Changing(TObject* Sender, bool& AllowChange) {
  (void)Sender;
  (void)AllowChange;
  ControlsReady = false;
}

void TfIOPreviews::PageControl1Change(TObject* Sender) {
  (void)Sender;
  ControlsReady = true;
  // Edits not applied are dropped with the page they were made on.
  LoadWorkingCopy();
  ShowPageControls();
  Preview();
  Button4->SetEnabled(false);
}

void TfIOPreviews::Imaging1ViewChange(TObject* Sender, int32_t Change) {
  (void)Sender;
  (void)Change;
  FollowSourceView();
}

void TfIOPreviews::Imaging1Progress(TObject* Sender, int32_t Percent) {
  (void)Sender;
  const int32_t phases = ProgressPhases > 0 ? ProgressPhases : 1;
  ProgressBar1->SetPosition(static_cast<int32_t>(Trunc(static_cast<long double>(Percent) / phases)) + ProgressBase);
}
