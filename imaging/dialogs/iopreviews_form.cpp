// The parameters dialog's form: the components around the pages, the pages
// built from the field map, the page selection, the TIFF compression lists,
// and the form's create, activate and resize steps.
#include <type_traits>
#include <utility>
#include <variant>

#include "imaging/dialogs/iopreviews.h"
#include "imaging/dialogs/iopreviews_fields.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/ioregistry.h"
#include "imaging/model/core/imutils.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imbackgrounds.h"
#include "platform/sysutils.h"

namespace {

// The client size the form is laid out for.
constexpr int32_t kClientWidth = 527;
constexpr int32_t kClientHeight = 425;
// Where the page control sits, and its height on the full pages.
constexpr int32_t kPagesTop = 198;
constexpr int32_t kPagesHeight = 219;
// The size labels' rows: the first on the full pages (the second lies 16
// below it), and both on the simplified ones.
constexpr int32_t kSizeCaptionTop = 140;
constexpr int32_t kSimplifiedCaptionTop = 61;
constexpr int32_t kSimplifiedValueTop = 77;
// The value column of the size labels.
constexpr int32_t kSizeValueLeft = 136;

const char* const kTiffCompressionNames[] = {"UNCOMPRESSED", "CCITT1D", "G3FAX1D", "G3FAX2D", "G4FAX",
                                             "LZW",          "JPEG",    "PACKBITS", "ZIP"};

void HideControl(TfIOPreviews*, std::monostate) {}
template <class Slot>
void HideControl(TfIOPreviews* dialog, Slot slot) {
  (dialog->*slot)->SetVisible(false);
}

}  // namespace

template <class T>
T* TfIOPreviews::Make(TWinControl* Parent, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  owned_.push_back(std::make_unique<T>());
  T* control = static_cast<T*>(owned_.back().get());
  control->SetParent(Parent);
  control->SetBounds(Left, Top, Width, Height);
  return control;
}

TLabel* TfIOPreviews::MakeLabel(TWinControl* Parent, int32_t Left, int32_t Top, const std::string& Caption) {
  TLabel* label = Make<TLabel>(Parent, Left, Top, 0, 0);
  label->SetCaption(Caption);
  return label;
}

TTabSheet* TfIOPreviews::MakeSheet(const std::string& Caption) {
  owned_.push_back(std::make_unique<TTabSheet>());
  auto* sheet = static_cast<TTabSheet*>(owned_.back().get());
  sheet->SetPageControl(PageControl1);
  sheet->SetCaption(Caption);
  return sheet;
}

void TfIOPreviews::MakeSizeLabels(TTabSheet* Sheet, int32_t Top) {
  TIOPreviewsSizeLabels labels;
  labels.OriginalCaption = MakeLabel(Sheet, 8, Top, "Original size:");
  labels.OriginalValue = MakeLabel(Sheet, kSizeValueLeft, Top, "---");
  labels.CompressedCaption = MakeLabel(Sheet, 8, Top + 16, "Compressed size:");
  labels.CompressedValue = MakeLabel(Sheet, kSizeValueLeft, Top + 16, "---");
  sizeLabels_.emplace_back(Sheet, labels);
}

TIOPreviewsSizeLabels TfIOPreviews::SizeLabelsOf(TTabSheet* Sheet) const {
  for (const auto& [sheet, labels] : sizeLabels_)
    if (sheet == Sheet) return labels;
  return {};
}

void TfIOPreviews::MoveSizeLabels(TTabSheet* Sheet, int32_t CaptionTop, int32_t ValueTop) {
  const TIOPreviewsSizeLabels labels = SizeLabelsOf(Sheet);
  if (!labels.OriginalCaption) return;
  labels.OriginalCaption->SetTop(CaptionTop);
  labels.OriginalValue->SetTop(CaptionTop);
  labels.CompressedCaption->SetTop(ValueTop);
  labels.CompressedValue->SetTop(ValueTop);
}

TfIOPreviews::TfIOPreviews(TComponent* Owner) {
  (void)Owner;
  Caption = "Parameters preview";
  BorderStyle = bsDialog;
  BorderIcons = TBorderIcons{biSystemMenu};
  Position = poScreenCenter;
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  BuildForm();
  AfterConstruction();
}

TfIOPreviews::~TfIOPreviews() {
  // OnDestroy runs while the parts are still here.
  BeforeDestruction();
  while (!owned_.empty()) owned_.pop_back();
}

void TfIOPreviews::BuildForm() {
  // The background picture lies behind everything else.
  Image1 = Make<TImage>(this, 0, 0, kClientWidth, kClientHeight);
  Label1 = MakeLabel(this, 8, 4, "Source:");
  Label2 = MakeLabel(this, 268, 4, "Result:");

  owned_.push_back(std::make_unique<TImagingView>(this));
  Imaging1 = static_cast<TImagingView*>(owned_.back().get());
  owned_.push_back(std::make_unique<TImagingView>(this));
  Imaging2 = static_cast<TImagingView*>(owned_.back().get());
  Imaging1->SetParent(this);
  Imaging1->SetBounds(8, 20, 251, 172);
  Imaging2->SetParent(this);
  Imaging2->SetBounds(268, 20, 251, 172);
  for (TImagingView* view : {Imaging1, Imaging2}) {
    view->SetBackground(clWhite);
    view->SetEnableAlphaChannel(true);
    view->SetOnProgress([this](TObject* s, int32_t percent) { Imaging1Progress(s, percent); });
  }
  Imaging1->SetMouseInteract(TIMMouseInteract{miScroll, miZoom});
  Imaging1->OnViewChange = [this](TObject* s, int32_t change) { Imaging1ViewChange(s, change); };

  PageControl1 = Make<TPageControl>(this, 8, kPagesTop, 400, kPagesHeight);
  PageControl1->HotTrack = true;
  PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
  PageControl1->OnChanging = [this](TObject* s, bool& allow) { PageControl1Changing(s, allow); };

  Button1 = Make<TButton>(this, 416, 198, 104, 23);
  Button1->SetCaption("OK");
  Button1->Default = true;
  Button1->ModalResult = mrOK;
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button2 = Make<TButton>(this, 416, 224, 104, 23);
  Button2->SetCaption("Cancel");
  Button2->Cancel = true;
  Button2->ModalResult = mrCancel;
  Button3 = Make<TButton>(this, 416, 250, 104, 23);
  Button3->SetCaption("&Preview");
  Button3->OnClick = [this](TObject* s) { Button3Click(s); };
  Button4 = Make<TButton>(this, 416, 276, 104, 23);
  Button4->SetCaption("&Apply");
  Button4->OnClick = [this](TObject* s) { Button4Click(s); };
  chkLockPreview = Make<TCheckBox>(this, 416, 302, 104, 17);
  chkLockPreview->SetCaption("Lock Preview");
  chkLockPreview->OnClick = [this](TObject* s) { LockPreviewClick(s); };
  ProgressBar1 = Make<TProgressBar>(this, 416, 326, 104, 14);
  ProgressBar1->SetRange(0, 100);
  ColorDialog1 = std::make_unique<TColorDialog>(this);

  for (const TIOPreviewsPage& page : PreviewsPages()) BuildPage(page);
}

void TfIOPreviews::BuildField(const TIOPreviewsField& f, TWinControl* Parent) {
  std::visit(
      [&](auto slot) {
        using Slot = decltype(slot);
        if constexpr (!std::is_same_v<Slot, std::monostate>) {
          using T = std::remove_pointer_t<std::remove_reference_t<decltype(this->*slot)>>;
          T* control = Make<T>(Parent, f.Left, f.Top, f.Width, f.Height);
          this->*slot = control;
          if constexpr (std::is_same_v<T, TLabel> || std::is_same_v<T, TGroupBox> || std::is_same_v<T, TCheckBox>)
            control->SetCaption(f.Caption);
          if constexpr (std::is_same_v<T, TComboBox>)
            for (const char* item : f.Items) control->Items.Add(item);
          if constexpr (std::is_same_v<T, TPanel>) control->BevelOuter = bvLowered;
        }
      },
      f.Control);
  if (auto slider = std::get_if<TTrackBar* TfIOPreviews::*>(&f.Partner)) {
    TTrackBar* bar = Make<TTrackBar>(Parent, f.PartnerLeft, f.PartnerTop, f.PartnerWidth, f.PartnerHeight);
    bar->SetRange(f.Low, f.High);
    bar->SetFrequency(f.Frequency);
    this->**slider = bar;
  } else if (auto upDown = std::get_if<TUpDown* TfIOPreviews::*>(&f.Partner)) {
    TUpDown* buttons = Make<TUpDown>(Parent, f.PartnerLeft, f.PartnerTop, f.PartnerWidth, f.PartnerHeight);
    buttons->SetMin(0);
    buttons->SetMax(f.PartnerHigh);
    buttons->SetThousands(f.Thousands);
    buttons->SetAssociate(this->*std::get<TEdit* TfIOPreviews::*>(f.Control));
    this->**upDown = buttons;
  }
}

void TfIOPreviews::BuildPage(const TIOPreviewsPage& Page) {
  TTabSheet* sheet = MakeSheet(Page.Caption);
  this->*Page.Sheet = sheet;
  TGroupBox* group = nullptr;
  for (const TIOPreviewsField& f : Page.Fields) {
    BuildField(f, f.InGroup && group != nullptr ? static_cast<TWinControl*>(group) : sheet);
    if (auto box = std::get_if<TGroupBox* TfIOPreviews::*>(&f.Control)) group = this->**box;
  }
  MakeSizeLabels(sheet, Page.SimplifiedRows ? kSimplifiedCaptionTop : kSizeCaptionTop);
  // Every control that edits a value follows its changes; a number edit
  // with a slider moves the slider, which then follows.
  auto change = [this](TObject* sender) { PageChange(sender); };
  for (const TIOPreviewsField& f : Page.Fields) {
    if (f.Show == TIOPreviewsShow::None && std::holds_alternative<std::monostate>(f.Value)) {
      if (auto list = std::get_if<TComboBox* TfIOPreviews::*>(&f.Control)) (this->**list)->OnChange = change;
      continue;
    }
    if (auto edit = std::get_if<TEdit* TfIOPreviews::*>(&f.Control)) {
      TEdit* field = this->**edit;
      if (auto slider = std::get_if<TTrackBar* TfIOPreviews::*>(&f.Partner)) {
        (this->**slider)->OnChange = change;
        field->OnChange = [this, &f](TObject*) { NumberTyped(f); };
      } else {
        field->OnChange = change;
      }
      // What was typed into a number field with a partner stays as typed
      // until the field is left; then it shows the value the dialog uses.
      if (!std::holds_alternative<std::monostate>(f.Partner))
        field->OnExit = [field, &f](TObject*) { field->SetText(IntToStr(TypedNumber(*field, f))); };
    } else if (auto list = std::get_if<TComboBox* TfIOPreviews::*>(&f.Control)) {
      (this->**list)->OnChange = change;
    } else if (auto box = std::get_if<TCheckBox* TfIOPreviews::*>(&f.Control)) {
      (this->**box)->OnClick = change;
    } else if (auto swatch = std::get_if<TPanel* TfIOPreviews::*>(&f.Control)) {
      (this->**swatch)->OnClick = [this](TObject* sender) { SwatchClick(sender); };
    }
  }
}

bool TfIOPreviews::SelectPages(TIOPreviewPages APages) {
  Pages = APages;
  // The page of the parameters' kind is the one its format record names.
  if (Pages.contains(iopgFileType) && Params != nullptr)
    if (const FormatRecord* record = FindFormatRecordByKind(Params->FileKind))
      Pages = TIOPreviewPages::FromBits(Pages.Bits | record->DialogPages);
  return !(Pages == TIOPreviewPages{iopgFileType});
}

// The list without LZW closes up; a stored LZW compression then shows as
// the entry in its place (PACKBITS), as the lists always have.
int32_t TfIOPreviews::TiffCompressionToIndex(int32_t Compression) const {
  switch (Compression) {
    case 1:
    case 2:
    case 3:
    case 4: return Compression;
    case 5: return LzwAvailable ? 5 : 6;
    case 7: return LzwAvailable ? 6 : 5;
    case 8: return LzwAvailable ? 7 : 6;
    case 9: return LzwAvailable ? 8 : 7;
    default: return 0;
  }
}

int32_t TfIOPreviews::IndexToTiffCompression(int32_t Index) const {
  if (Index >= 1 && Index <= 4) return Index;
  if (LzwAvailable) {
    switch (Index) {
      case 5: return 5;
      case 6: return 7;
      case 7: return 8;
      case 8: return 9;
      default: return 0;
    }
  }
  switch (Index) {
    case 5: return 7;
    case 6: return 8;
    case 7: return 9;
    default: return 0;
  }
}

void TfIOPreviews::FillTiffCompressionLists() {
  LzwAvailable = DefaultTiffLzwCompressor != nullptr;
  TiffCompressionList->Items.Clear();
  for (const char* name : kTiffCompressionNames) {
    if (!LzwAvailable && std::string(name) == "LZW") continue;
    TiffCompressionList->Items.Add(name);
  }
  TiffSimpleCompressionList->Items = TiffCompressionList->Items;
}

void TfIOPreviews::FormCreate(TObject* Sender) {
  (void)Sender;
  Activated = false;
  DitherMethod = 1;
  for (TImagingView* view : {Imaging1, Imaging2}) {
    TFont& font = view->GetIOComponent().PreviewFont();
    font.Name = "MS Sans Serif";
    font.SetHeight(-11);
    font.Charset = DEFAULT_CHARSET;
    font.Color = clWindowText;
    font.Style = TFontStyles{};
  }
  CancelCaption = "&Cancel";
  for (TTrackBar* bar : {JpegQualitySlider, JpegSimpleQualitySlider, J2kRateSlider}) bar->SetThumbLength(10);
  for (TPanel* swatch : {PngBackgroundSwatch, GifTranspColorSwatch, GifBackgroundSwatch, TgaKeyColorSwatch})
    swatch->SetParentBackground(false);
  Button4->SetEnabled(false);
}

void TfIOPreviews::FormDestroy(TObject* Sender) { (void)Sender; }

void TfIOPreviews::FormActivate(TObject* Sender) {
  (void)Sender;
  // 1. Controls live; the lock as the component asked.
  ControlsReady = true;
  chkLockPreview->SetChecked(LockPreviewDefault);
  Button3->SetEnabled(!chkLockPreview->Checked());
  // 2. Every tab hidden while the pages are chosen.
  PageControl1->SetVisible(false);
  for (int32_t i = 0; i < PageControl1->PageCount(); ++i) PageControl1->Pages(i)->SetTabVisible(false);
  const FormatRecord* record = Params ? FindFormatRecordByKind(Params->FileKind) : nullptr;
  // 3. The tabs of the variant; the last one whose page edits the
  //    parameters' kind becomes active.
  TTabSheet* active = nullptr;
  for (const TIOPreviewsFormat& format : PreviewsFormats()) {
    TTabSheet* sheet = this->*PreviewsPages()[size_t(Simplified ? format.SimplifiedPage : format.FullPage)].Sheet;
    const bool visible = Pages.contains(iopgAll) || Pages.contains(format.PageBit);
    sheet->SetTabVisible(visible);
    if (visible && record != nullptr && TIOPreviewPages::FromBits(record->DialogPages).contains(format.PageBit))
      active = sheet;
  }
  if (active != nullptr) PageControl1->SetActivePage(active);
  // 4. The simplified variant hides the advanced controls of the pages
  //    both variants share and moves their size labels up.
  if (Simplified) {
    for (const TIOPreviewsFormat& format : PreviewsFormats()) {
      if (format.FullPage != format.SimplifiedPage) continue;
      const TIOPreviewsPage& page = PreviewsPages()[size_t(format.FullPage)];
      for (const TIOPreviewsField& f : page.Fields)
        if (f.Advanced) std::visit([this](auto slot) { HideControl(this, slot); }, f.Control);
      MoveSizeLabels(this->*page.Sheet, kSimplifiedCaptionTop, kSimplifiedValueTop);
    }
    chkLockPreview->SetTop(static_cast<int32_t>(Trunc(Screen().PixelsPerInch() * 3.1458333333333333333L)));
  }
  // 5. The compression lists, with LZW only when its encoder is there.
  FillTiffCompressionLists();
  // 6. Both views show transparency on a solid 12-pixel chessboard.
  Imaging1->SetChessboardStyle(12, bsSolid);
  Imaging2->SetChessboardStyle(12, bsSolid);
  // 7. Fill the page, fit the source, and make the first preview whatever
  //    the lock says.
  PageControl1->SetVisible(true);
  LoadWorkingCopy();
  ShowPageControls();
  Imaging1->ZoomToFit();
  Application().ProcessMessages();
  PageControl1Change(this);
  Activated = true;
  ComputePreview();
}

void TfIOPreviews::FormResize(TObject* Sender) {
  (void)Sender;
  if (PreviewBackgroundStyle != 1 && PreviewBackgroundStyle != 2) return;
  auto picture = std::make_unique<TBitmap>();
  if (PreviewBackgroundStyle == 1)
    FillStripedBackground(*picture, Image1->Width(), Image1->Height());
  else
    FillNoiseBackground(*picture, Image1->Width(), Image1->Height());
  Image1->Picture().SetGraphic(std::move(picture));
  Image1->Invalidate();
}
