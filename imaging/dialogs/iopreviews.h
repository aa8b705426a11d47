// The parameters preview dialog: a user chooses the save parameters of one
// file format while seeing the image before and after compression and the
// size the file would take. The I/O component shows it modally on its
// parameters and working bitmap (ShowPreviewsDialog); the form is built in
// code. The files beside this one hold the form's building, its captions,
// the editing of the working copy and the preview.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/core/msglanguage.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/progressbar.h"
#include "platform/ui/stdctrls.h"

class TImagingView;

// The values the pages edit, copied from the parameters when a page is
// shown and written back only by OK or Apply.
struct TIOPreviewsWorkingCopy {
  // JPEG
  int32_t JpegQuality = 80;
  uint8_t JpegColorSpace = 2;
  uint8_t JpegDCTMethod = 1;
  uint8_t JpegOptimalHuffman = 0;
  int32_t JpegSmooth = 0;
  uint8_t JpegProgressive = 0;
  // JPEG 2000
  double J2kRate = 1.0;
  uint8_t J2kColorSpace = 1;
  // TIFF
  TTiffLzwDecompressor TiffLzwDecompress = nullptr;
  TTiffLzwCompressor TiffLzwCompress = nullptr;
  uint8_t TiffCompression = 0;
  int32_t TiffImageIndex = 0;
  uint8_t TiffPhotometInterpret = 2;
  int32_t TiffXPos = 0, TiffYPos = 0;
  std::string TiffDocumentName, TiffImageDescription, TiffPageName;
  int32_t TiffPageNumber = -1, TiffPagesCount = -1;
  int32_t TiffSamplesPerPixel = 3, TiffBitsPerSample = 8;
  // GIF
  TGifLzwDecodeProc GifLzwDecompress = nullptr;
  TGifLzwEncodeProc GifLzwCompress = nullptr;
  int32_t GifImageIndex = 0;
  int32_t GifXPos = 0, GifYPos = 0;
  int32_t GifDelayTime = 0;
  uint8_t GifTransparent = 0;
  TIMRGB GifTranspColor{};
  uint8_t GifInterlaced = 0;
  TIMRGB GifBackground{};
  int32_t GifBitsPerSample = 8;
  // BMP, PCX
  uint8_t BmpCompression = 0;
  int32_t BmpColors = 3;
  uint8_t PcxCompression = 1;
  int32_t PcxColors = 3;
  // PNG
  int32_t PngColors = 2;
  uint8_t PngInterlaced = 0;
  TIMRGB PngBackground{};
  uint8_t PngFilter = 0;
  int32_t PngCompression = 5;
  // TGA
  int32_t TgaColors = 2;
  TIMRGB TgaKeyColor{};
  uint8_t TgaCompressed = 1;
  std::string TgaJobName, TgaImageId;
};

// A sample layout: samples per pixel and bits per sample.
struct TIOPreviewsLayout {
  int32_t Samples;
  int32_t Bits;
  friend bool operator==(const TIOPreviewsLayout&, const TIOPreviewsLayout&) = default;
};

struct TIOPreviewsField;
struct TIOPreviewsPage;
struct TIOPreviewsFormat;

// The "Original size" and "Compressed size" label pairs every page has.
struct TIOPreviewsSizeLabels {
  TLabel* OriginalCaption = nullptr;
  TLabel* OriginalValue = nullptr;
  TLabel* CompressedCaption = nullptr;
  TLabel* CompressedValue = nullptr;
};

class TfIOPreviews : public TForm {
 public:
  // Builds every component and fires FormCreate. Owner only names who
  // shows the dialog; whoever made it frees it.
  explicit TfIOPreviews(TComponent* Owner = nullptr);
  ~TfIOPreviews() override;
  TfIOPreviews(const TfIOPreviews&) = delete;
  TfIOPreviews& operator=(const TfIOPreviews&) = delete;

  // ---- Components ----
  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TImagingView* Imaging1 = nullptr;
  TImagingView* Imaging2 = nullptr;
  TPageControl* PageControl1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TCheckBox* chkLockPreview = nullptr;
  // The check box's hint, kept though hints are not shown.
  std::string LockPreviewHint = "Automatically updates your preview with the changes you have selected";
  TProgressBar* ProgressBar1 = nullptr;
  std::unique_ptr<TColorDialog> ColorDialog1;

  // The pages and their controls; each holds what its name says. The
  // field map (iopreviews_fields.cpp) makes them and ties them to the
  // working copy and the parameters.
  // JPEG, full and simplified.
  TTabSheet* TabSheetJPEG1 = nullptr;
  TEdit* JpegQualityEdit = nullptr;
  TTrackBar* JpegQualitySlider = nullptr;
  TComboBox* JpegDctMethodList = nullptr;
  TEdit* JpegSmoothingEdit = nullptr;
  TUpDown* JpegSmoothingUpDown = nullptr;
  TCheckBox* JpegOptimalHuffmanBox = nullptr;
  TCheckBox* JpegProgressiveBox = nullptr;
  TComboBox* JpegColorSpaceList = nullptr;
  TLabel* LabelJpegQuality1 = nullptr;
  TLabel* LabelJpegDCT = nullptr;
  TLabel* LabelJpegSmooth = nullptr;
  TLabel* LabelJpegPhotometric = nullptr;
  TGroupBox* GroupJpegAdvanced = nullptr;
  TTabSheet* TabSheetJPEG2 = nullptr;
  TEdit* JpegSimpleQualityEdit = nullptr;
  TTrackBar* JpegSimpleQualitySlider = nullptr;
  TLabel* LabelJpegQuality2 = nullptr;

  // TIFF, full and simplified.
  TTabSheet* TabSheetTIFF1 = nullptr;
  TComboBox* TiffCompressionList = nullptr;
  TEdit* TiffImageIndexEdit = nullptr;
  TUpDown* TiffImageIndexUpDown = nullptr;
  TComboBox* TiffPhotometricList = nullptr;
  TComboBox* TiffColorsList = nullptr;
  TEdit* TiffXPosEdit = nullptr;
  TEdit* TiffYPosEdit = nullptr;
  TEdit* TiffNameEdit = nullptr;
  TEdit* TiffDescriptionEdit = nullptr;
  TEdit* TiffPageNameEdit = nullptr;
  TEdit* TiffPageNumberEdit = nullptr;
  TEdit* TiffPagesCountEdit = nullptr;
  TLabel* LabelTiffCompression1 = nullptr;
  TLabel* LabelTiffImageIndex = nullptr;
  TLabel* LabelTiffPhotometric = nullptr;
  TLabel* LabelTiffColors1 = nullptr;
  TLabel* LabelTiffXPos = nullptr;
  TLabel* LabelTiffYPos = nullptr;
  TLabel* LabelTiffName = nullptr;
  TLabel* LabelTiffDescription = nullptr;
  TLabel* LabelTiffPageName = nullptr;
  TLabel* LabelTiffPageNumber = nullptr;
  TLabel* LabelTiffOf = nullptr;
  TGroupBox* GroupTiffScanned = nullptr;
  TTabSheet* TabSheetTIFF2 = nullptr;
  TComboBox* TiffSimpleCompressionList = nullptr;
  TComboBox* TiffSimpleColorsList = nullptr;
  TLabel* LabelTiffCompression2 = nullptr;
  TLabel* LabelTiffColors2 = nullptr;

  // GIF, full and simplified.
  TTabSheet* TabSheetGIF1 = nullptr;
  TEdit* GifImageIndexEdit = nullptr;
  TUpDown* GifImageIndexUpDown = nullptr;
  TComboBox* GifColorsList = nullptr;
  TCheckBox* GifTransparentBox = nullptr;
  TPanel* GifTranspColorSwatch = nullptr;
  TCheckBox* GifInterlacedBox = nullptr;
  TPanel* GifBackgroundSwatch = nullptr;
  TEdit* GifDelayEdit = nullptr;
  TEdit* GifXPosEdit = nullptr;
  TEdit* GifYPosEdit = nullptr;
  TLabel* LabelGifImageIndex = nullptr;
  TLabel* LabelGifColors1 = nullptr;
  TLabel* LabelGifTranspColor = nullptr;
  TLabel* LabelGifBackground = nullptr;
  TLabel* LabelGifDelay = nullptr;
  TLabel* LabelGifDelayUnit = nullptr;
  TLabel* LabelGifXPos = nullptr;
  TLabel* LabelGifYPos = nullptr;
  TGroupBox* GroupGifAdvanced = nullptr;
  TTabSheet* TabSheetGIF2 = nullptr;
  TComboBox* GifSimpleColorsList = nullptr;
  TLabel* LabelGifColors2 = nullptr;

  // BMP and PCX.
  TTabSheet* TabSheetBMP1 = nullptr;
  TComboBox* BmpCompressionList = nullptr;
  TComboBox* BmpColorsList = nullptr;
  TLabel* LabelBmpCompression = nullptr;
  TLabel* LabelBmpColors = nullptr;
  TTabSheet* TabSheetPCX1 = nullptr;
  TComboBox* PcxCompressionList = nullptr;
  TComboBox* PcxColorsList = nullptr;
  TLabel* LabelPcxCompression = nullptr;
  TLabel* LabelPcxColors = nullptr;

  // PNG.
  TTabSheet* TabSheetPNG1 = nullptr;
  TComboBox* PngColorsList = nullptr;
  TPanel* PngBackgroundSwatch = nullptr;
  TComboBox* PngFilterList = nullptr;
  TCheckBox* PngInterlacedBox = nullptr;
  TComboBox* PngCompressionList = nullptr;
  TLabel* LabelPngColors = nullptr;
  TLabel* LabelPngBackground = nullptr;
  TLabel* LabelPngFilter = nullptr;
  TLabel* LabelPngCompression = nullptr;
  TGroupBox* GroupPngAdvanced = nullptr;

  // TGA.
  TTabSheet* TabSheetTGA1 = nullptr;
  TComboBox* TgaColorsList = nullptr;
  TPanel* TgaKeyColorSwatch = nullptr;
  TCheckBox* TgaCompressedBox = nullptr;
  TEdit* TgaNameEdit = nullptr;
  TEdit* TgaDescriptionEdit = nullptr;
  TLabel* LabelTgaColors = nullptr;
  TLabel* LabelTgaBackground = nullptr;
  TLabel* LabelTgaName = nullptr;
  TLabel* LabelTgaDescription = nullptr;

  // JPEG 2000.
  TTabSheet* TabSheetJ20001 = nullptr;
  TEdit* J2kRateEdit = nullptr;
  TTrackBar* J2kRateSlider = nullptr;
  TComboBox* J2kColorSpaceList = nullptr;
  TLabel* LabelJ2kRate = nullptr;
  TLabel* LabelJ2kPhotometric = nullptr;

  // The size labels of each sheet.
  TIOPreviewsSizeLabels SizeLabelsOf(TTabSheet* Sheet) const;

  // ---- Fields ----
  TIOPreviewPages Pages;
  std::string CancelCaption;
  bool ControlsReady = false;
  bool Simplified = false;
  // Borrowed; never freed by the dialog.
  TIOParamsVals* Params = nullptr;
  TIOPreviewsWorkingCopy Work;
  bool LockPreviewDefault = false;
  int32_t ProgressBase = 0;
  int32_t ProgressPhases = 1;
  uint8_t DitherMethod = 1;
  bool Activated = false;
  // True when the global default TIFF LZW encoder is installed (set when
  // the compression lists are built).
  bool LzwAvailable = false;

  // ---- Pages and captions ----
  // Stores Pages (adding the page of the parameters' file kind, as the
  // format table gives it, when it holds iopgFileType); false exactly when
  // only iopgFileType is left.
  bool SelectPages(TIOPreviewPages APages);
  void ApplyLanguage(TMsgLanguage Language);
  int32_t TiffCompressionToIndex(int32_t Compression) const;
  int32_t IndexToTiffCompression(int32_t Index) const;

  // ---- Handlers ----
  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormResize(TObject* Sender);
  // Parameters to working copy (every format), working copy to the active
  // page, and the compressed size and result of the active page.
  void LoadWorkingCopy();
  void ShowPageControls();
  void ComputePreview();
  // A control of the active page changed: its values are taken into the
  // working copy; a change the preview shows makes a new one (with the
  // lock on) and every change enables Apply.
  void PageChange(TObject* Sender);
  // The full and simplified TIFF pages keep compression, photometric entry
  // and colours in step.
  void TiffChange(TObject* Sender);
  void TiffSimpleChange(TObject* Sender);
  void ShowTiffColours();
  void ShowTiffSimpleColours();
  // The transparent colour is chosen only for a transparent GIF.
  void FollowGifTransparency();
  // A colour swatch clicked: picks its colour (from the result's palette
  // when it has one).
  void SwatchClick(TObject* Sender);
  void LockPreviewClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void PageControl1Change(TObject* Sender);
  void PageControl1Changing(TObject* Sender, bool& AllowChange);
  void Imaging1ViewChange(TObject* Sender, int32_t Change);
  void Imaging1Progress(TObject* Sender, int32_t Percent);

 private:
  // Form building (iopreviews_form.cpp).
  template <class T>
  T* Make(TWinControl* Parent, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
  TLabel* MakeLabel(TWinControl* Parent, int32_t Left, int32_t Top, const std::string& Caption);
  TTabSheet* MakeSheet(const std::string& Caption);
  void MakeSizeLabels(TTabSheet* Sheet, int32_t Top);
  void BuildForm();
  void BuildPage(const TIOPreviewsPage& Page);
  void BuildField(const TIOPreviewsField& Field, TWinControl* Parent);
  void FillTiffCompressionLists();
  void MoveSizeLabels(TTabSheet* Sheet, int32_t CaptionTop, int32_t ValueTop);

  // The field map's pages and formats as they are in this dialog
  // (iopreviews_edit.cpp).
  const TIOPreviewsPage* ActivePage() const;
  const TIOPreviewsFormat* ActiveFormat() const;
  const TIOPreviewsPage* PageOf(TObject* Control) const;
  // A field's control, and its value as the control shows it.
  void ShowField(const TIOPreviewsField& Field);
  void StoreField(const TIOPreviewsField& Field);
  // A number typed into an edit with a slider: the slider follows.
  void NumberTyped(const TIOPreviewsField& Field);

  // Editing helpers (iopreviews_edit.cpp).
  void Preview();
  void ActedOn();
  void ShowTiffColors(bool WithPhotometric);
  void PickGifColour(TPanel* Swatch);
  void PickTrueColour(TPanel* Swatch);
  void StoreSwatch(TPanel* Swatch);
  void ShowSize(TLabel* Label, int64_t Bytes);
  // Number fields: the value shown unless the user is typing in the edit,
  // and the value used shown when the focus leaves it.
  void ShowNumber(TEdit* Edit, int32_t Value);

  // Preview helpers (iopreviews_preview.cpp).
  void ComputePreviewSteps(TStream& Memory, TStream& Nul);
  void CopySourceToResult();
  void ReduceResultColours();
  void FollowSourceView();

  // Every control, in creation order; freed in reverse order so that
  // children go before their parents.
  std::vector<std::unique_ptr<TControl>> owned_;
  std::vector<std::pair<TTabSheet*, TIOPreviewsSizeLabels>> sizeLabels_;
  // The previous list indexes, so the TIFF handlers know what changed.
  int32_t lastTiffPhotometricIndex_ = -1;
  int32_t lastTiffColoursIndex_ = -1;
  int32_t lastTiff2CompressionIndex_ = -1;
  int32_t lastTiff2ColoursIndex_ = -1;
  // The number edit whose change is running (not written back meanwhile).
  TEdit* typedIn_ = nullptr;
};

// Installs the dialog as the I/O component's ShowPreviewsDialog (library
// start-up) and removes it again (shutdown).
void InstallPreviewsDialog();
void RemovePreviewsDialog();

// The sample layout of each page's colour list entry (iopreviews_fields.cpp
// and, for TIFF, iopreviews_edit.cpp).
TIOPreviewsLayout TiffFullColoursLayout(int32_t Index);
TIOPreviewsLayout TiffSimplifiedColoursLayout(int32_t Index);
// Sets the parameters' samples per pixel and bits per sample.
void WriteLayout(TIOParamsVals& Params, TIOPreviewsLayout Layout);
