// The parameters preview dialog: a user chooses the save parameters of one
// file format while seeing the image before and after compression and the
// size the file would take. The I/O component shows it modally on its
// parameters and working bitmap (ShowPreviewsDialog); the form is built in
// code. The files beside this one hold the form's building, its captions,
// the editing of the working copy and the preview.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "imaging/io/imagingio.h"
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

// The format a page edits.
enum TIOPreviewsPageKind : uint8_t {
  ipkNone, ipkJPEG, ipkTIFF, ipkGIF, ipkBMP, ipkPCX, ipkPNG, ipkTGA, ipkJ2000
};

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

  // JPEG, full and simplified.
  TTabSheet* TabSheetJPEG1 = nullptr;
  TEdit* Edit22 = nullptr;
  TTrackBar* TrackBar13 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TEdit* Edit23 = nullptr;
  TUpDown* UpDown11 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  TCheckBox* CheckBox3 = nullptr;
  TComboBox* ComboBox13 = nullptr;
  TLabel* LabelJpegQuality1 = nullptr;
  TLabel* LabelJpegDCT = nullptr;
  TLabel* LabelJpegSmooth = nullptr;
  TLabel* LabelJpegPhotometric = nullptr;
  TGroupBox* GroupJpegAdvanced = nullptr;
  TTabSheet* TabSheetJPEG2 = nullptr;
  TEdit* Edit16 = nullptr;
  TTrackBar* TrackBar2 = nullptr;
  TLabel* LabelJpegQuality2 = nullptr;

  // TIFF, full and simplified.
  TTabSheet* TabSheetTIFF1 = nullptr;
  TComboBox* ComboBox2 = nullptr;
  TEdit* Edit1 = nullptr;
  TUpDown* UpDown1 = nullptr;
  TComboBox* ComboBox3 = nullptr;
  TComboBox* ComboBox4 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TEdit* Edit4 = nullptr;
  TEdit* Edit5 = nullptr;
  TEdit* Edit6 = nullptr;
  TEdit* Edit7 = nullptr;
  TEdit* Edit8 = nullptr;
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
  TComboBox* ComboBox16 = nullptr;
  TComboBox* ComboBox17 = nullptr;
  TLabel* LabelTiffCompression2 = nullptr;
  TLabel* LabelTiffColors2 = nullptr;

  // GIF, full and simplified.
  TTabSheet* TabSheetGIF1 = nullptr;
  TEdit* Edit9 = nullptr;
  TUpDown* UpDown2 = nullptr;
  TComboBox* ComboBox5 = nullptr;
  TCheckBox* CheckBox4 = nullptr;
  TPanel* Panel3 = nullptr;
  TCheckBox* CheckBox5 = nullptr;
  TPanel* Panel4 = nullptr;
  TEdit* Edit12 = nullptr;
  TEdit* Edit10 = nullptr;
  TEdit* Edit11 = nullptr;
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
  TComboBox* ComboBox18 = nullptr;
  TLabel* LabelGifColors2 = nullptr;

  // BMP and PCX.
  TTabSheet* TabSheetBMP1 = nullptr;
  TComboBox* ComboBox6 = nullptr;
  TComboBox* ComboBox7 = nullptr;
  TLabel* LabelBmpCompression = nullptr;
  TLabel* LabelBmpColors = nullptr;
  TTabSheet* TabSheetPCX1 = nullptr;
  TComboBox* ComboBox8 = nullptr;
  TComboBox* ComboBox9 = nullptr;
  TLabel* LabelPcxCompression = nullptr;
  TLabel* LabelPcxColors = nullptr;

  // PNG.
  TTabSheet* TabSheetPNG1 = nullptr;
  TComboBox* ComboBox10 = nullptr;
  TPanel* Panel1 = nullptr;
  TComboBox* ComboBox11 = nullptr;
  TCheckBox* CheckBox6 = nullptr;
  TComboBox* ComboBox12 = nullptr;
  TLabel* LabelPngColors = nullptr;
  TLabel* LabelPngBackground = nullptr;
  TLabel* LabelPngFilter = nullptr;
  TLabel* LabelPngCompression = nullptr;
  TGroupBox* GroupPngAdvanced = nullptr;

  // TGA.
  TTabSheet* TabSheetTGA1 = nullptr;
  TComboBox* ComboBox14 = nullptr;
  TPanel* Panel5 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TEdit* Edit13 = nullptr;
  TEdit* Edit14 = nullptr;
  TLabel* LabelTgaColors = nullptr;
  TLabel* LabelTgaBackground = nullptr;
  TLabel* LabelTgaName = nullptr;
  TLabel* LabelTgaDescription = nullptr;

  // JPEG 2000.
  TTabSheet* TabSheetJ20001 = nullptr;
  TEdit* Edit15 = nullptr;
  TTrackBar* TrackBar1 = nullptr;
  TComboBox* ComboBox15 = nullptr;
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
  // Stores Pages (adding the page of the parameters' file kind when it
  // holds iopgFileType); false exactly when only iopgFileType is left.
  bool SelectPages(TIOPreviewPages APages);
  void ApplyLanguage(TMsgLanguage Language);
  int32_t TiffCompressionToIndex(int32_t Compression) const;
  int32_t IndexToTiffCompression(int32_t Index) const;
  // The format the active page edits.
  TIOPreviewsPageKind ActiveKind() const;

  // ---- Handlers ----
  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormResize(TObject* Sender);
  void LoadWorkingCopy();
  void ShowPageControls();
  void ComputePreview();
  void TrackBar13Change(TObject* Sender);
  void Edit22Change(TObject* Sender);
  void TrackBar2Change(TObject* Sender);
  void Edit16Change(TObject* Sender);
  void TrackBar1Change(TObject* Sender);
  void Edit15Change(TObject* Sender);
  void ComboBox2Click(TObject* Sender);
  void ComboBox16Change(TObject* Sender);
  void ComboBox5Click(TObject* Sender);
  void ComboBox18Change(TObject* Sender);
  void ComboBox6Change(TObject* Sender);
  void ComboBox8Change(TObject* Sender);
  void ComboBox10Change(TObject* Sender);
  void ComboBox14Click(TObject* Sender);
  void Panel1Click(TObject* Sender);
  void Panel3Click(TObject* Sender);
  void Panel4Click(TObject* Sender);
  void Panel5Click(TObject* Sender);
  void SpeedButton1Click(TObject* Sender);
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
  TComboBox* MakeList(TWinControl* Parent, int32_t Left, int32_t Top, int32_t Width,
                      std::initializer_list<const char*> Items);
  TTabSheet* MakeSheet(const std::string& Caption);
  void MakeSizeLabels(TTabSheet* Sheet, int32_t Top);
  void BuildForm();
  void BuildJpegPages();
  void BuildTiffPages();
  void BuildGifPages();
  void BuildBmpPcxPages();
  void BuildPngTgaJ2kPages();
  void FillTiffCompressionLists();
  void MoveSizeLabels(TTabSheet* Sheet, int32_t CaptionTop, int32_t ValueTop);

  // Editing helpers (iopreviews_edit.cpp).
  void Preview();
  void ActedOn();
  void ColoursAndCompressionChange(TComboBox& ColourList, TComboBox& CompressionList, int32_t& Colours,
                                   uint8_t& Compression);
  void ShowTiffColors(bool WithPhotometric);
  void PickGifColour(TPanel* Swatch);
  void PickTrueColour(TPanel* Swatch);
  void StoreSwatch(TPanel* Swatch);
  void ShowSize(TLabel* Label, int64_t Bytes);
  // Number fields: the value shown unless the user is typing in the edit,
  // and the value used shown when the focus leaves it.
  void ShowNumber(TEdit* Edit, int32_t Value);
  void WatchNumberFields();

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

// The sample layout of each page's colour list entry.
TIOPreviewsLayout TiffFullColoursLayout(int32_t Index);
TIOPreviewsLayout TiffSimplifiedColoursLayout(int32_t Index);
TIOPreviewsLayout BmpColoursLayout(int32_t Index);
TIOPreviewsLayout PcxColoursLayout(int32_t Index);
TIOPreviewsLayout PngTgaColoursLayout(int32_t Index);
// Sets the parameters' samples per pixel and bits per sample.
void WriteLayout(TIOParamsVals& Params, TIOPreviewsLayout Layout);
