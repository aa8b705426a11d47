// The parameters dialog's form: every component made in code with its
// captions, lists and ranges, the page selection, the TIFF compression
// lists, and the form's create, activate and resize steps.
#include <utility>

#include "imaging/dialogs/iopreviews.h"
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
// The size labels' rows on the full pages and on the simplified ones.
constexpr int32_t kSizeCaptionTop = 140;
constexpr int32_t kSizeValueTop = 156;
constexpr int32_t kSimplifiedCaptionTop = 61;
constexpr int32_t kSimplifiedValueTop = 77;
// The value column of the size labels.
constexpr int32_t kSizeValueLeft = 136;

const char* const kTiffCompressionNames[] = {"UNCOMPRESSED", "CCITT1D", "G3FAX1D", "G3FAX2D", "G4FAX",
                                             "LZW",          "JPEG",    "PACKBITS", "ZIP"};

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

TComboBox* TfIOPreviews::MakeList(TWinControl* Parent, int32_t Left, int32_t Top, int32_t Width,
                                  std::initializer_list<const char*> Items) {
  TComboBox* list = Make<TComboBox>(Parent, Left, Top, Width, 21);
  for (const char* item : Items) list->Items.Add(item);
  return list;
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
  chkLockPreview->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
  ProgressBar1 = Make<TProgressBar>(this, 416, 326, 104, 14);
  ProgressBar1->SetRange(0, 100);
  ColorDialog1 = std::make_unique<TColorDialog>(this);

  BuildJpegPages();
  BuildTiffPages();
  BuildGifPages();
  BuildBmpPcxPages();
  BuildPngTgaJ2kPages();
  // What was typed into a number field stays as typed until the field is
  // left; then it shows the value the dialog uses.
  WatchNumberFields();
}

void TfIOPreviews::BuildJpegPages() {
  TabSheetJPEG1 = MakeSheet("JPEG");
  TTabSheet* s = TabSheetJPEG1;
  LabelJpegQuality1 = MakeLabel(s, 8, 10, "Quality:");
  Edit22 = Make<TEdit>(s, 100, 6, 40, 21);
  TrackBar13 = Make<TTrackBar>(s, 146, 2, 240, 30);
  TrackBar13->SetRange(0, 100);
  TrackBar13->SetFrequency(5);
  LabelJpegDCT = MakeLabel(s, 8, 42, "DCT Method:");
  ComboBox1 = MakeList(s, 100, 38, 90, {"ISLOW", "IFAST", "FLOAT"});
  LabelJpegPhotometric = MakeLabel(s, 8, 70, "Photometric:");
  ComboBox13 = MakeList(s, 100, 66, 90, {"RGB", "GrayScale", "YCbCr", "CMYK", "YCbCrK"});
  GroupJpegAdvanced = Make<TGroupBox>(s, 200, 36, 188, 96);
  GroupJpegAdvanced->SetCaption(" Advanced ");
  LabelJpegSmooth = MakeLabel(GroupJpegAdvanced, 8, 20, "Smoothing factor:");
  Edit23 = Make<TEdit>(GroupJpegAdvanced, 112, 16, 46, 21);
  UpDown11 = Make<TUpDown>(GroupJpegAdvanced, 158, 16, 15, 21);
  UpDown11->SetMin(0);
  UpDown11->SetMax(100);
  UpDown11->SetAssociate(Edit23);
  CheckBox2 = Make<TCheckBox>(GroupJpegAdvanced, 8, 46, 170, 17);
  CheckBox2->SetCaption("&Optimal Huffman");
  CheckBox3 = Make<TCheckBox>(GroupJpegAdvanced, 8, 68, 170, 17);
  CheckBox3->SetCaption("P&rogressive");
  MakeSizeLabels(s, kSizeCaptionTop);
  auto jpegChange = [this](TObject* sender) { TrackBar13Change(sender); };
  TrackBar13->OnChange = jpegChange;
  ComboBox13->OnChange = jpegChange;
  ComboBox1->OnChange = jpegChange;
  CheckBox2->OnClick = jpegChange;
  CheckBox3->OnClick = jpegChange;
  Edit22->OnChange = [this](TObject* sender) { Edit22Change(sender); };
  Edit23->OnChange = [this](TObject* sender) { Edit22Change(sender); };

  TabSheetJPEG2 = MakeSheet("JPEG");
  s = TabSheetJPEG2;
  LabelJpegQuality2 = MakeLabel(s, 8, 10, "Quality:");
  Edit16 = Make<TEdit>(s, 100, 6, 40, 21);
  TrackBar2 = Make<TTrackBar>(s, 146, 2, 240, 30);
  TrackBar2->SetRange(0, 100);
  TrackBar2->SetFrequency(5);
  MakeSizeLabels(s, kSimplifiedCaptionTop);
  TrackBar2->OnChange = [this](TObject* sender) { TrackBar2Change(sender); };
  Edit16->OnChange = [this](TObject* sender) { Edit16Change(sender); };
}

void TfIOPreviews::BuildTiffPages() {
  TabSheetTIFF1 = MakeSheet("TIFF");
  TTabSheet* s = TabSheetTIFF1;
  LabelTiffCompression1 = MakeLabel(s, 8, 8, "Compression:");
  ComboBox2 = MakeList(s, 98, 4, 114, {});
  LabelTiffImageIndex = MakeLabel(s, 8, 34, "Image index:");
  Edit1 = Make<TEdit>(s, 98, 30, 50, 21);
  UpDown1 = Make<TUpDown>(s, 148, 30, 15, 21);
  UpDown1->SetMin(0);
  UpDown1->SetMax(1000);
  UpDown1->SetThousands(false);
  UpDown1->SetAssociate(Edit1);
  LabelTiffPhotometric = MakeLabel(s, 8, 60, "Photometric:");
  ComboBox3 = MakeList(s, 98, 56, 114,
                       {"WHITEISZERO/Gray", "BLACKISZERO/Gray", "RGB", "RGBPALETTE", "TRANSPMASK", "CMYK", "YCBCR",
                        "CIELAB"});
  LabelTiffColors1 = MakeLabel(s, 8, 86, "Colors:");
  ComboBox4 = MakeList(s, 98, 82, 114, {"B/W", "16", "256", "65536", "16M"});
  GroupTiffScanned = Make<TGroupBox>(s, 218, 0, 172, 166);
  GroupTiffScanned->SetCaption(" Scanned document info ");
  TGroupBox* g = GroupTiffScanned;
  LabelTiffName = MakeLabel(g, 6, 18, "&Name:");
  Edit4 = Make<TEdit>(g, 88, 14, 78, 21);
  LabelTiffDescription = MakeLabel(g, 6, 42, "&Description:");
  Edit5 = Make<TEdit>(g, 88, 38, 78, 21);
  LabelTiffPageName = MakeLabel(g, 6, 66, "P&age name:");
  Edit6 = Make<TEdit>(g, 88, 62, 78, 21);
  LabelTiffPageNumber = MakeLabel(g, 6, 90, "Page N&umber:");
  Edit7 = Make<TEdit>(g, 88, 86, 30, 21);
  LabelTiffOf = MakeLabel(g, 121, 90, "o&f");
  Edit8 = Make<TEdit>(g, 136, 86, 30, 21);
  LabelTiffXPos = MakeLabel(g, 6, 114, "H&oriz. Position (inch):");
  Edit2 = Make<TEdit>(g, 130, 110, 36, 21);
  LabelTiffYPos = MakeLabel(g, 6, 138, "&Vert. Position (inch):");
  Edit3 = Make<TEdit>(g, 130, 134, 36, 21);
  MakeSizeLabels(s, kSizeCaptionTop);
  auto tiffChange = [this](TObject* sender) { ComboBox2Click(sender); };
  for (TComboBox* list : {ComboBox2, ComboBox3, ComboBox4}) list->OnChange = tiffChange;
  for (TEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}) edit->OnChange = tiffChange;

  TabSheetTIFF2 = MakeSheet("TIFF");
  s = TabSheetTIFF2;
  LabelTiffCompression2 = MakeLabel(s, 8, 8, "Compression:");
  ComboBox16 = MakeList(s, 98, 4, 114, {});
  LabelTiffColors2 = MakeLabel(s, 8, 34, "Colors:");
  ComboBox17 = MakeList(s, 98, 30, 114, {"2", "16", "256", "16777216"});
  MakeSizeLabels(s, kSimplifiedCaptionTop);
  ComboBox16->OnChange = [this](TObject* sender) { ComboBox16Change(sender); };
  ComboBox17->OnChange = [this](TObject* sender) { ComboBox16Change(sender); };
}

void TfIOPreviews::BuildGifPages() {
  TabSheetGIF1 = MakeSheet("GIF");
  TTabSheet* s = TabSheetGIF1;
  LabelGifImageIndex = MakeLabel(s, 8, 8, "Image index:");
  Edit9 = Make<TEdit>(s, 100, 4, 50, 21);
  UpDown2 = Make<TUpDown>(s, 150, 4, 15, 21);
  UpDown2->SetMin(0);
  UpDown2->SetMax(1000);
  UpDown2->SetThousands(false);
  UpDown2->SetAssociate(Edit9);
  LabelGifColors1 = MakeLabel(s, 8, 34, "Colors:");
  ComboBox5 = MakeList(s, 100, 30, 80, {"B/W", "4", "8", "16", "32", "64", "128", "256"});
  CheckBox4 = Make<TCheckBox>(s, 8, 58, 110, 17);
  CheckBox4->SetCaption("&Transparent:");
  LabelGifTranspColor = MakeLabel(s, 8, 84, "T&ransparent color:");
  Panel3 = Make<TPanel>(s, 120, 80, 40, 21);
  Panel3->BevelOuter = bvLowered;
  GroupGifAdvanced = Make<TGroupBox>(s, 200, 0, 190, 164);
  GroupGifAdvanced->SetCaption(" Advanced ");
  TGroupBox* g = GroupGifAdvanced;
  CheckBox5 = Make<TCheckBox>(g, 8, 18, 150, 17);
  CheckBox5->SetCaption("I&nterlaced:");
  LabelGifBackground = MakeLabel(g, 8, 46, "&Background:");
  Panel4 = Make<TPanel>(g, 112, 42, 40, 21);
  Panel4->BevelOuter = bvLowered;
  LabelGifDelay = MakeLabel(g, 8, 74, "&Delay time:");
  Edit12 = Make<TEdit>(g, 112, 70, 40, 21);
  LabelGifDelayUnit = MakeLabel(g, 156, 74, "1/100 s");
  LabelGifXPos = MakeLabel(g, 8, 102, "&Horiz. Position:");
  Edit10 = Make<TEdit>(g, 112, 98, 40, 21);
  LabelGifYPos = MakeLabel(g, 8, 130, "&Vert. Position:");
  Edit11 = Make<TEdit>(g, 112, 126, 40, 21);
  MakeSizeLabels(s, kSizeCaptionTop);
  auto gifChange = [this](TObject* sender) { ComboBox5Click(sender); };
  ComboBox5->OnChange = gifChange;
  CheckBox4->OnClick = gifChange;
  CheckBox5->OnClick = gifChange;
  for (TEdit* edit : {Edit9, Edit10, Edit11, Edit12}) edit->OnChange = gifChange;
  Panel3->OnClick = [this](TObject* sender) { Panel3Click(sender); };
  Panel4->OnClick = [this](TObject* sender) { Panel4Click(sender); };

  TabSheetGIF2 = MakeSheet("GIF");
  s = TabSheetGIF2;
  LabelGifColors2 = MakeLabel(s, 8, 8, "Colors:");
  ComboBox18 = MakeList(s, 100, 4, 80, {"B/W", "4", "8", "16", "32", "64", "128", "256"});
  MakeSizeLabels(s, kSimplifiedCaptionTop);
  ComboBox18->OnChange = [this](TObject* sender) { ComboBox18Change(sender); };
}

void TfIOPreviews::BuildBmpPcxPages() {
  TabSheetBMP1 = MakeSheet("BMP");
  TTabSheet* s = TabSheetBMP1;
  LabelBmpCompression = MakeLabel(s, 8, 8, "Compression:");
  ComboBox6 = MakeList(s, 100, 4, 120, {"UNCOMPRESSED", "RLE"});
  LabelBmpColors = MakeLabel(s, 8, 34, "Colors:");
  ComboBox7 = MakeList(s, 100, 30, 120, {"B/W", "16", "256", "16M", "16M (32bit)"});
  MakeSizeLabels(s, kSizeCaptionTop);
  ComboBox6->OnChange = [this](TObject* sender) { ComboBox6Change(sender); };
  ComboBox7->OnChange = [this](TObject* sender) { ComboBox6Change(sender); };

  TabSheetPCX1 = MakeSheet("PCX");
  s = TabSheetPCX1;
  LabelPcxCompression = MakeLabel(s, 8, 8, "Compression:");
  ComboBox8 = MakeList(s, 100, 4, 120, {"UNCOMPRESSED", "RLE"});
  LabelPcxColors = MakeLabel(s, 8, 34, "Colors:");
  ComboBox9 = MakeList(s, 100, 30, 120, {"B/W", "16", "256", "16M"});
  MakeSizeLabels(s, kSizeCaptionTop);
  ComboBox8->OnChange = [this](TObject* sender) { ComboBox8Change(sender); };
  ComboBox9->OnChange = [this](TObject* sender) { ComboBox8Change(sender); };
}

void TfIOPreviews::BuildPngTgaJ2kPages() {
  TabSheetPNG1 = MakeSheet("PNG");
  TTabSheet* s = TabSheetPNG1;
  LabelPngColors = MakeLabel(s, 8, 8, "Colors:");
  ComboBox10 = MakeList(s, 100, 4, 80, {"B/W", "256", "16M"});
  LabelPngBackground = MakeLabel(s, 8, 34, "&Background:");
  Panel1 = Make<TPanel>(s, 100, 30, 40, 21);
  Panel1->BevelOuter = bvLowered;
  GroupPngAdvanced = Make<TGroupBox>(s, 200, 0, 190, 100);
  GroupPngAdvanced->SetCaption(" Advanced ");
  TGroupBox* g = GroupPngAdvanced;
  LabelPngFilter = MakeLabel(g, 8, 20, "Filter:");
  ComboBox11 = MakeList(g, 96, 16, 80, {"None", "Sub", "Paeth"});
  CheckBox6 = Make<TCheckBox>(g, 8, 46, 150, 17);
  CheckBox6->SetCaption("I&nterlaced:");
  LabelPngCompression = MakeLabel(g, 8, 72, "Compression:");
  ComboBox12 = MakeList(g, 96, 68, 80, {"None", "1", "2", "3", "4", "5", "6", "7", "8", "Max"});
  MakeSizeLabels(s, kSizeCaptionTop);
  auto pngChange = [this](TObject* sender) { ComboBox10Change(sender); };
  for (TComboBox* list : {ComboBox10, ComboBox11, ComboBox12}) list->OnChange = pngChange;
  CheckBox6->OnClick = pngChange;
  Panel1->OnClick = [this](TObject* sender) { Panel1Click(sender); };

  TabSheetTGA1 = MakeSheet("TGA");
  s = TabSheetTGA1;
  LabelTgaColors = MakeLabel(s, 8, 8, "Colors:");
  ComboBox14 = MakeList(s, 100, 4, 80, {"B/W", "256", "16M"});
  CheckBox1 = Make<TCheckBox>(s, 8, 34, 150, 17);
  CheckBox1->SetCaption("Compression:");
  LabelTgaBackground = MakeLabel(s, 8, 62, "&Background:");
  Panel5 = Make<TPanel>(s, 100, 58, 40, 21);
  Panel5->BevelOuter = bvLowered;
  LabelTgaName = MakeLabel(s, 200, 8, "&Name:");
  Edit13 = Make<TEdit>(s, 284, 4, 104, 21);
  LabelTgaDescription = MakeLabel(s, 200, 34, "&Description:");
  Edit14 = Make<TEdit>(s, 284, 30, 104, 21);
  MakeSizeLabels(s, kSizeCaptionTop);
  auto tgaChange = [this](TObject* sender) { ComboBox14Click(sender); };
  ComboBox14->OnChange = tgaChange;
  CheckBox1->OnClick = tgaChange;
  Edit13->OnChange = tgaChange;
  Edit14->OnChange = tgaChange;
  Panel5->OnClick = [this](TObject* sender) { Panel5Click(sender); };

  TabSheetJ20001 = MakeSheet("JPEG2000");
  s = TabSheetJ20001;
  LabelJ2kRate = MakeLabel(s, 8, 10, "Rate:");
  Edit15 = Make<TEdit>(s, 100, 6, 40, 21);
  TrackBar1 = Make<TTrackBar>(s, 146, 2, 240, 30);
  TrackBar1->SetRange(0, 1000);
  TrackBar1->SetFrequency(20);
  LabelJ2kPhotometric = MakeLabel(s, 8, 42, "Photometric:");
  ComboBox15 = MakeList(s, 100, 38, 90, {"GrayScale", "RGB", "YCbCr"});
  MakeSizeLabels(s, kSizeCaptionTop);
  TrackBar1->OnChange = [this](TObject* sender) { TrackBar1Change(sender); };
  ComboBox15->OnChange = [this](TObject* sender) { TrackBar1Change(sender); };
  Edit15->OnChange = [this](TObject* sender) { Edit15Change(sender); };
}

bool TfIOPreviews::SelectPages(TIOPreviewPages APages) {
  Pages = APages;
  if (Pages.contains(iopgFileType) && Params != nullptr) {
    switch (Params->FileKind) {
      case ioTIFF: Pages.insert(iopgTIFF); break;
      case ioGIF: Pages.insert(iopgGIF); break;
      case ioJPEG: Pages.insert(iopgJPEG); break;
      case ioPCX: Pages.insert(iopgPCX); break;
      case ioBMP: Pages.insert(iopgBMP); break;
      case ioPNG: Pages.insert(iopgPNG); break;
      case ioTGA: Pages.insert(iopgTGA); break;
      case ioJP2:
      case ioJ2K: Pages.insert(iopgJ2000); break;
      default: break;
    }
  }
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
  ComboBox2->Items.Clear();
  for (const char* name : kTiffCompressionNames) {
    if (!LzwAvailable && std::string(name) == "LZW") continue;
    ComboBox2->Items.Add(name);
  }
  ComboBox16->Items = ComboBox2->Items;
}

TIOPreviewsPageKind TfIOPreviews::ActiveKind() const {
  const TTabSheet* page = PageControl1->ActivePage();
  if (page == nullptr) return ipkNone;
  if (page == TabSheetJPEG1 || page == TabSheetJPEG2) return ipkJPEG;
  if (page == TabSheetTIFF1 || page == TabSheetTIFF2) return ipkTIFF;
  if (page == TabSheetGIF1 || page == TabSheetGIF2) return ipkGIF;
  if (page == TabSheetBMP1) return ipkBMP;
  if (page == TabSheetPCX1) return ipkPCX;
  if (page == TabSheetPNG1) return ipkPNG;
  if (page == TabSheetTGA1) return ipkTGA;
  if (page == TabSheetJ20001) return ipkJ2000;
  return ipkNone;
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
  for (TTrackBar* bar : {TrackBar13, TrackBar2, TrackBar1}) bar->SetThumbLength(10);
  for (TPanel* swatch : {Panel1, Panel3, Panel4, Panel5}) swatch->SetParentBackground(false);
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
  struct PageRow {
    uint16_t bit;
    TTabSheet* full;
    TTabSheet* simplified;
  };
  const PageRow rows[] = {
      {iopgJPEG, TabSheetJPEG1, TabSheetJPEG2}, {iopgTIFF, TabSheetTIFF1, TabSheetTIFF2},
      {iopgGIF, TabSheetGIF1, TabSheetGIF2},    {iopgBMP, TabSheetBMP1, TabSheetBMP1},
      {iopgPCX, TabSheetPCX1, TabSheetPCX1},    {iopgPNG, TabSheetPNG1, TabSheetPNG1},
      {iopgTGA, TabSheetTGA1, TabSheetTGA1},    {iopgJ2000, TabSheetJ20001, TabSheetJ20001},
  };
  TTabSheet* active = nullptr;
  for (const PageRow& row : rows) {
    TTabSheet* sheet = Simplified ? row.simplified : row.full;
    const bool visible = Pages.contains(iopgAll) || Pages.contains(row.bit);
    sheet->SetTabVisible(visible);
    if (visible && record != nullptr && TIOPreviewPages::FromBits(record->DialogPages).contains(row.bit))
      active = sheet;
  }
  if (active != nullptr) PageControl1->SetActivePage(active);
  // 4. The simplified variant hides the advanced controls of the shared
  //    pages and moves their size labels up.
  if (Simplified) {
    for (TControl* c : std::initializer_list<TControl*>{LabelPngBackground, Panel1, GroupPngAdvanced,
                                                        LabelTgaBackground, Panel5, LabelTgaName, Edit13,
                                                        LabelTgaDescription, Edit14, LabelJ2kPhotometric,
                                                        ComboBox15})
      c->SetVisible(false);
    for (TTabSheet* sheet : {TabSheetBMP1, TabSheetPCX1, TabSheetPNG1, TabSheetTGA1, TabSheetJ20001})
      MoveSizeLabels(sheet, kSimplifiedCaptionTop, kSimplifiedValueTop);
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
