// The parameters dialog's editing: the working copy loaded from the
// parameters and shown in the active page, the changes of each page taken
// back into it, the colour swatches, and OK and Apply writing the copy back;
// each a loop over the field map, with the rules of the TIFF pages, whose
// lists follow each other.
#include <algorithm>
#include <type_traits>
#include <variant>

#include "imaging/dialogs/impalettedialog.h"
#include "imaging/dialogs/iopreviews.h"
#include "imaging/dialogs/iopreviews_fields.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imutils.h"
#include "imaging/view/display/imagingview.h"
#include "platform/sysutils.h"

namespace {

constexpr TIOPreviewsLayout kTiffFull[] = {{1, 1}, {1, 4}, {1, 8}, {1, 16}, {3, 8}};
constexpr TIOPreviewsLayout kTiffSimplified[] = {{1, 1}, {1, 4}, {1, 8}, {3, 8}};

// TIFF photometric list entries.
constexpr int32_t kPhotoWhiteIsZero = 0, kPhotoBlackIsZero = 1, kPhotoRGB = 2, kPhotoPalette = 3,
                  kPhotoCMYK = 5, kPhotoYCbCr = 6, kPhotoLab = 7;
// TIFF full colour list entries.
constexpr int32_t kTiffBW = 0, kTiff16 = 1, kTiff256 = 2, kTiff16M = 4;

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

template <class T>
constexpr bool kNumeric = std::is_same_v<T, int32_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, double>;

// Calls fn with the field's link when it has one.
template <class Fn>
void WithLink(const TIOPreviewsField& f, Fn&& fn) {
  std::visit(
      [&](const auto& link) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(link)>, std::monostate>) fn(link);
      },
      f.Value);
}

// A value moved between the parameters and the working copy; with
// fuInRange only while the field's range holds it.
template <class T>
void Move(const TIOPreviewsField& f, const T& from, T& to) {
  if constexpr (kNumeric<T>) {
    if ((f.Uses & fuInRange) != 0 && (from < f.Low || from > f.High)) return;
  }
  to = from;
}

// What a control shows, read back.
struct Reading {
  bool Valid = false;  // false: the control says nothing (no entry chosen)
  bool Blank = false;  // an entry to compare, but not to store (-1: none chosen)
  int64_t Number = 0;
  std::string Text;
};

}  // namespace

int32_t TypedNumber(const TEdit& Edit, const TIOPreviewsField& Field) {
  return std::clamp(StrToIntDef(Edit.Text(), Field.Fallback), Field.Low, Field.High);
}

TIOPreviewsLayout TiffFullColoursLayout(int32_t Index) { return Pick(kTiffFull, Index); }
TIOPreviewsLayout TiffSimplifiedColoursLayout(int32_t Index) { return Pick(kTiffSimplified, Index); }

// ---- The field map in this dialog ----

namespace {

template <class Slot>
TObject* ControlOf(const TfIOPreviews* dialog, Slot slot) {
  if constexpr (std::is_same_v<Slot, std::monostate>) return nullptr;
  else return dialog->*slot;
}

bool HoldsControl(const TfIOPreviews* dialog, const TIOPreviewsField& f, TObject* control) {
  auto is = [&](const auto& slot) { return ControlOf(dialog, slot) == control; };
  return std::visit(is, f.Control) || std::visit(is, f.Partner);
}

}  // namespace

const TIOPreviewsPage* TfIOPreviews::ActivePage() const {
  const TTabSheet* sheet = PageControl1->ActivePage();
  for (const TIOPreviewsPage& page : PreviewsPages())
    if (sheet != nullptr && this->*page.Sheet == sheet) return &page;
  return nullptr;
}

const TIOPreviewsFormat* TfIOPreviews::ActiveFormat() const {
  const TIOPreviewsPage* active = ActivePage();
  const std::vector<TIOPreviewsPage>& pages = PreviewsPages();
  for (const TIOPreviewsFormat& format : PreviewsFormats())
    if (active == &pages[size_t(format.FullPage)] || active == &pages[size_t(format.SimplifiedPage)]) return &format;
  return nullptr;
}

const TIOPreviewsPage* TfIOPreviews::PageOf(TObject* Control) const {
  for (const TIOPreviewsPage& page : PreviewsPages())
    for (const TIOPreviewsField& f : page.Fields)
      if (Control != nullptr && HoldsControl(this, f, Control)) return &page;
  return nullptr;
}

// ---- Loading and showing ----

void TfIOPreviews::LoadWorkingCopy() {
  if (Params == nullptr) return;
  // Every format's values, from its full page, which holds them all.
  for (const TIOPreviewsFormat& format : PreviewsFormats()) {
    for (const TIOPreviewsField& f : PreviewsPages()[size_t(format.FullPage)].Fields) {
      if ((f.Uses & fuLoad) == 0) continue;
      WithLink(f, [&](const auto& link) {
        if (link.Param != nullptr) Move(f, (*Params).*link.Param, Work.*link.Work);
      });
    }
    if (format.Steps.Load) format.Steps.Load(*Params, Work);
  }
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
    TiffColorsList->SetItemIndex(colours);
  } else {
    TiffSimpleColorsList->SetItemIndex(colours);
  }
}

void TfIOPreviews::ShowTiffColours() {
  ShowTiffColors(true);
  lastTiffPhotometricIndex_ = TiffPhotometricList->ItemIndex();
  lastTiffColoursIndex_ = TiffColorsList->ItemIndex();
}

void TfIOPreviews::ShowTiffSimpleColours() {
  // The fax compressions are black and white, JPEG is true colour.
  if (Work.TiffCompression >= 1 && Work.TiffCompression <= 4) {
    Work.TiffSamplesPerPixel = 1;
    Work.TiffBitsPerSample = 1;
  } else if (Work.TiffCompression == 7) {
    Work.TiffSamplesPerPixel = 3;
    Work.TiffBitsPerSample = 8;
  }
  ShowTiffColors(false);
  lastTiff2CompressionIndex_ = TiffSimpleCompressionList->ItemIndex();
  lastTiff2ColoursIndex_ = TiffSimpleColorsList->ItemIndex();
}

void TfIOPreviews::FollowGifTransparency() {
  LabelGifTranspColor->SetEnabled(Work.GifTransparent != 0);
  GifTranspColorSwatch->SetEnabled(Work.GifTransparent != 0);
}

void TfIOPreviews::ShowSize(TLabel* Label, int64_t Bytes) { Label->SetCaption(IntToStr(Bytes) + " bytes"); }

// A number field shows the value its partner settled on, except while the
// user is typing in it: writing it back then would move the caret to the
// start and turn a half-typed number ("", or "3" on the way to "35") into
// another one under the user's hands.
void TfIOPreviews::ShowNumber(TEdit* Edit, int32_t Value) {
  if (Edit != typedIn_) Edit->SetText(IntToStr(Value));
}

void TfIOPreviews::ShowField(const TIOPreviewsField& f) {
  using S = TIOPreviewsShow;
  WithLink(f, [&](const auto& link) {
    using T = std::decay_t<decltype(Work.*link.Work)>;
    const T& value = Work.*link.Work;
    if constexpr (kNumeric<T>) {
      auto* edit = std::get_if<TEdit* TfIOPreviews::*>(&f.Control);
      auto* slider = std::get_if<TTrackBar* TfIOPreviews::*>(&f.Partner);
      auto* upDown = std::get_if<TUpDown* TfIOPreviews::*>(&f.Partner);
      auto* list = std::get_if<TComboBox* TfIOPreviews::*>(&f.Control);
      switch (f.Show) {
        case S::Number:
          if (upDown) {
            (this->**upDown)->SetPosition(static_cast<int32_t>(value));
            break;
          }
          (this->**edit)->SetText(IntToStr(static_cast<int64_t>(value)));
          if (slider) (this->**slider)->SetPosition(static_cast<int32_t>(value));
          break;
        case S::Thousandths: {
          const int32_t thousandths = static_cast<int32_t>(Round(static_cast<long double>(value) * 1000));
          (this->**edit)->SetText(IntToStr(thousandths));
          (this->**slider)->SetPosition(thousandths);
          break;
        }
        case S::Index: (this->**list)->SetItemIndex(static_cast<int32_t>(value)); break;
        case S::IndexPlusOne: (this->**list)->SetItemIndex(static_cast<int32_t>(value) - 1); break;
        case S::Flag: (this->**list)->SetItemIndex(value != 0 ? 1 : 0); break;
        case S::TiffCompression:
          (this->**list)->SetItemIndex(TiffCompressionToIndex(static_cast<int32_t>(value)));
          break;
        case S::Check: (this->*std::get<TCheckBox* TfIOPreviews::*>(f.Control))->SetChecked(value != 0); break;
        default: break;
      }
    } else if constexpr (std::is_same_v<T, std::string>) {
      (this->*std::get<TEdit* TfIOPreviews::*>(f.Control))->SetText(value);
    } else if constexpr (std::is_same_v<T, TIMRGB>) {
      (this->*std::get<TPanel* TfIOPreviews::*>(f.Control))->SetColor(SwatchColour(value));
    }
  });
}

void TfIOPreviews::ShowPageControls() {
  ControlsReady = false;
  TTabSheet* sheet = PageControl1->ActivePage();
  TIMBitmap* source = Imaging1->GetIMBitmap();
  if (sheet != nullptr && source != nullptr) {
    const TIOPreviewsSizeLabels labels = SizeLabelsOf(sheet);
    if (labels.OriginalValue)
      ShowSize(labels.OriginalValue, int64_t{source->GetRowLength()} * source->GetHeight());
  }
  if (const TIOPreviewsPage* page = ActivePage()) {
    for (const TIOPreviewsField& f : page->Fields)
      if (f.Show != TIOPreviewsShow::None) ShowField(f);
    if (page->Follow) (this->*page->Follow)();
  }
  ControlsReady = true;
}

void TfIOPreviews::Preview() {
  if (!chkLockPreview->Checked()) return;
  ComputePreview();
  Imaging2->Invalidate();
}

void TfIOPreviews::ActedOn() { Button4->SetEnabled(true); }

// ---- Changes ----

namespace {

// The value a field's control holds now.
Reading Read(const TfIOPreviews& d, const TIOPreviewsField& f) {
  using S = TIOPreviewsShow;
  Reading r;
  r.Valid = true;
  auto* edit = std::get_if<TEdit* TfIOPreviews::*>(&f.Control);
  auto* list = std::get_if<TComboBox* TfIOPreviews::*>(&f.Control);
  auto* slider = std::get_if<TTrackBar* TfIOPreviews::*>(&f.Partner);
  switch (f.Show) {
    case S::Number:
    case S::Thousandths:
      r.Number = slider ? (d.**slider)->Position() : TypedNumber(*(d.**edit), f);
      break;
    case S::Text: r.Text = (d.**edit)->Text(); break;
    case S::Index:
      r.Number = (d.**list)->ItemIndex();
      r.Blank = r.Number < 0;
      break;
    case S::IndexPlusOne:
      r.Number = (d.**list)->ItemIndex() + 1;
      r.Valid = r.Number >= 1;
      break;
    case S::Flag: r.Number = (d.**list)->ItemIndex() > 0 ? 1 : 0; break;
    case S::TiffCompression: r.Number = d.IndexToTiffCompression((d.**list)->ItemIndex()); break;
    case S::Check: r.Number = (d.*std::get<TCheckBox* TfIOPreviews::*>(f.Control))->Checked() ? 1 : 0; break;
    default: r.Valid = false; break;
  }
  return r;
}

// True when the control holds another value than the working copy.
bool Differs(const TfIOPreviews& d, const TIOPreviewsField& f, const TIOPreviewsWorkingCopy& w) {
  const Reading r = Read(d, f);
  if (!r.Valid) return false;
  bool differs = false;
  WithLink(f, [&](const auto& link) {
    using T = std::decay_t<decltype(w.*link.Work)>;
    if constexpr (std::is_same_v<T, std::string>) {
      differs = r.Text != w.*link.Work;
    } else if constexpr (kNumeric<T>) {
      if (f.Show == TIOPreviewsShow::Thousandths)
        differs = r.Number != Round(static_cast<long double>(w.*link.Work) * 1000);
      else
        differs = r.Number != static_cast<int64_t>(w.*link.Work);
    }
  });
  return differs;
}

}  // namespace

// Takes the control's value into the working copy (an empty list entry
// stores nothing); a number with a slider shows what the slider took.
void TfIOPreviews::StoreField(const TIOPreviewsField& f) {
  TIOPreviewsWorkingCopy& w = Work;
  const Reading r = Read(*this, f);
  if (!r.Valid || r.Blank) return;
  WithLink(f, [&](const auto& link) {
    using T = std::decay_t<decltype(w.*link.Work)>;
    if constexpr (std::is_same_v<T, std::string>) {
      w.*link.Work = r.Text;
    } else if constexpr (kNumeric<T>) {
      if (f.Show == TIOPreviewsShow::Thousandths)
        w.*link.Work = static_cast<T>(r.Number / 1000.0);
      else
        w.*link.Work = static_cast<T>(r.Number);
      if (auto* slider = std::get_if<TTrackBar* TfIOPreviews::*>(&f.Partner)) {
        (void)slider;
        const int32_t shown = f.Show == TIOPreviewsShow::Thousandths
                                  ? static_cast<int32_t>(Round(static_cast<long double>(w.*link.Work) * 1000))
                                  : static_cast<int32_t>(r.Number);
        ShowNumber(this->*std::get<TEdit* TfIOPreviews::*>(f.Control), shown);
      }
    }
  });
}

void TfIOPreviews::PageChange(TObject* Sender) {
  if (!ControlsReady) return;
  const TIOPreviewsPage* page = PageOf(Sender);
  if (page == nullptr) return;
  if (page->Change) {
    (this->*page->Change)(Sender);
    return;
  }
  // The settings the preview shows make a new one when any of them
  // changed; the others are stored as they come. Swatches change by their
  // clicks only.
  bool changed = false, storesOthers = false;
  for (const TIOPreviewsField& f : page->Fields) {
    if (f.Show == TIOPreviewsShow::None || f.Show == TIOPreviewsShow::Swatch) continue;
    if ((f.Uses & fuCompared) == 0)
      storesOthers = true;
    else if (Differs(*this, f, Work))
      changed = true;
  }
  for (const TIOPreviewsField& f : page->Fields) {
    if (f.Show == TIOPreviewsShow::None || f.Show == TIOPreviewsShow::Swatch) continue;
    if (changed || (f.Uses & fuCompared) == 0) StoreField(f);
  }
  if (page->Follow) (this->*page->Follow)();
  if (changed) Preview();
  if (changed || storesOthers) ActedOn();
}

void TfIOPreviews::NumberTyped(const TIOPreviewsField& Field) {
  if (!ControlsReady) return;
  TEdit* edit = this->*std::get<TEdit* TfIOPreviews::*>(Field.Control);
  TTrackBar* slider = this->*std::get<TTrackBar* TfIOPreviews::*>(Field.Partner);
  // The slider takes the typed number; it is not written back into the
  // edit meanwhile.
  const TypingScope typing(typedIn_, edit);
  slider->SetPosition(TypedNumber(*edit, Field));
  PageChange(slider);
}

// ---- TIFF ----

void TfIOPreviews::TiffChange(TObject* Sender) {
  TIOPreviewsWorkingCopy& w = Work;
  // Keeping the photometric entry and the colours in step; the lists are
  // set by the program here, which fires nothing.
  if (Sender == TiffPhotometricList && TiffPhotometricList->ItemIndex() != lastTiffPhotometricIndex_) {
    switch (TiffPhotometricList->ItemIndex()) {
      case kPhotoWhiteIsZero:
      case kPhotoBlackIsZero:
        if (TiffColorsList->ItemIndex() != kTiffBW) TiffColorsList->SetItemIndex(kTiff256);
        break;
      case kPhotoRGB:
      case kPhotoCMYK:
      case kPhotoYCbCr:
      case kPhotoLab: TiffColorsList->SetItemIndex(kTiff16M); break;
      case kPhotoPalette: TiffColorsList->SetItemIndex(kTiff256); break;
      default: break;
    }
  } else if (Sender == TiffColorsList && TiffColorsList->ItemIndex() != lastTiffColoursIndex_) {
    const int32_t photometric = TiffPhotometricList->ItemIndex();
    switch (TiffColorsList->ItemIndex()) {
      case kTiffBW:
        if (photometric > kPhotoBlackIsZero) TiffPhotometricList->SetItemIndex(kPhotoBlackIsZero);
        break;
      case kTiff16: TiffPhotometricList->SetItemIndex(kPhotoPalette); break;
      case kTiff256:
        if (photometric == kPhotoRGB || photometric > kPhotoPalette) TiffPhotometricList->SetItemIndex(kPhotoPalette);
        break;
      default: break;
    }
  }
  lastTiffPhotometricIndex_ = TiffPhotometricList->ItemIndex();
  lastTiffColoursIndex_ = TiffColorsList->ItemIndex();

  const int32_t compression = IndexToTiffCompression(TiffCompressionList->ItemIndex());
  const int32_t photometric = TiffPhotometricList->ItemIndex();
  const TIOPreviewsLayout layout =
      photometric == kPhotoCMYK ? TIOPreviewsLayout{4, 8} : TiffFullColoursLayout(TiffColorsList->ItemIndex());
  if (compression != w.TiffCompression || photometric != w.TiffPhotometInterpret ||
      layout != TIOPreviewsLayout{w.TiffSamplesPerPixel, w.TiffBitsPerSample}) {
    w.TiffCompression = static_cast<uint8_t>(compression);
    if (photometric >= 0) w.TiffPhotometInterpret = static_cast<uint8_t>(photometric);
    w.TiffSamplesPerPixel = layout.Samples;
    w.TiffBitsPerSample = layout.Bits;
    Preview();
  }
  // The document texts, positions and numbers are stored as they come.
  for (const TIOPreviewsField& f : PageOf(Sender)->Fields)
    if ((f.Uses & fuCompared) == 0 && f.Show != TIOPreviewsShow::None) StoreField(f);
  ActedOn();
}

void TfIOPreviews::TiffSimpleChange(TObject* Sender) {
  TIOPreviewsWorkingCopy& w = Work;
  int32_t compression = IndexToTiffCompression(TiffSimpleCompressionList->ItemIndex());
  int32_t photometric = w.TiffPhotometInterpret;
  TIOPreviewsLayout layout{w.TiffSamplesPerPixel, w.TiffBitsPerSample};
  if (Sender == TiffSimpleCompressionList && TiffSimpleCompressionList->ItemIndex() != lastTiff2CompressionIndex_) {
    if (compression >= 1 && compression <= 4) {
      TiffSimpleColorsList->SetItemIndex(0);
      layout = {1, 1};
      photometric = 1;
    } else if (compression == 7) {
      TiffSimpleColorsList->SetItemIndex(3);
      layout = {3, 8};
      photometric = 6;
    }
  } else if (Sender == TiffSimpleColorsList && TiffSimpleColorsList->ItemIndex() != lastTiff2ColoursIndex_) {
    layout = TiffSimplifiedColoursLayout(TiffSimpleColorsList->ItemIndex());
  }
  // The fax compressions write one bit, JPEG eight bits or three samples.
  if (compression <= 4 && layout.Bits > 1) compression = 0;
  if (compression == 7 && layout.Bits != 8 && layout.Samples != 3) compression = 0;
  TiffSimpleCompressionList->SetItemIndex(TiffCompressionToIndex(compression));
  lastTiff2CompressionIndex_ = TiffSimpleCompressionList->ItemIndex();
  lastTiff2ColoursIndex_ = TiffSimpleColorsList->ItemIndex();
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

// ---- Colour swatches ----

void TfIOPreviews::StoreSwatch(TPanel* Swatch) {
  for (const TIOPreviewsPage& page : PreviewsPages())
    for (const TIOPreviewsField& f : page.Fields)
      if (f.Show == TIOPreviewsShow::Swatch && HoldsControl(this, f, Swatch))
        WithLink(f, [&](const auto& link) {
          if constexpr (std::is_same_v<std::decay_t<decltype(Work.*link.Work)>, TIMRGB>)
            Work.*link.Work = ColorToRGBPixel(Swatch->Color);
        });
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

void TfIOPreviews::SwatchClick(TObject* Sender) {
  if (!ControlsReady) return;
  // The GIF colours come from the GIF palette; the true-colour formats'
  // from the result's palette when it has one, else from the colour dialog.
  if (Sender == GifTranspColorSwatch || Sender == GifBackgroundSwatch)
    PickGifColour(static_cast<TPanel*>(Sender));
  else if (Sender == PngBackgroundSwatch || Sender == TgaKeyColorSwatch)
    PickTrueColour(static_cast<TPanel*>(Sender));
}

// ---- Lock, buttons, pages, views ----

void TfIOPreviews::LockPreviewClick(TObject* Sender) {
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
  const TIOPreviewsFormat* format = ActiveFormat();
  if (Params == nullptr || format == nullptr) return;
  TIOParamsVals& p = *Params;
  for (const TIOPreviewsField& f : PreviewsPages()[size_t(format->FullPage)].Fields) {
    if ((f.Uses & fuWrite) == 0) continue;
    WithLink(f, [&](const auto& link) {
      if (link.Param != nullptr) Move(f, Work.*link.Work, p.*link.Param);
    });
  }
  if (format->Steps.Write) format->Steps.Write(Work, p);
  p.FileKind = format->WrittenKind;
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
