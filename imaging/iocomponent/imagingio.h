// The I/O component: an application reads and writes image files through a
// TImagingIO. It works on one working bitmap (its own, or lent by a display
// control, an image control or the caller), owns the parameter object the
// codecs fill and read, reports progress and completion through events, and
// may run a load or save on a worker thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "imaging/iocomponent/acquire/imdshow.h"
#include "imaging/iocomponent/acquire/imwia.h"
#include "imaging/iocomponent/acquire/scanparams.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/wrappers/ioformats.h"
#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/imattach.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imdefs.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/core/improgress.h"
#include "imaging/model/proc/imviewlink.h"
#include "imaging/model/core/msglanguage.h"
#include "platform/classes.h"
#include "platform/components.h"
#include "platform/gdi/text/fonts.h"
#include "platform/threads.h"

class TAviFrameReader;
class TGifComposeCache;
class TImagingIO;
struct PdfDocument;
struct PsDocument;
class TIMIOThread;

// Options of the parameters dialog.
enum TIOPreviewsParamsItems : uint8_t { ioppDefaultLockPreview = 0, ioppApplyButton = 1 };
struct TIOPreviewsParams {
  uint8_t Bits = 0;
  bool contains(TIOPreviewsParamsItems item) const { return (Bits >> item) & 1; }
  void insert(TIOPreviewsParamsItems item) { Bits = static_cast<uint8_t>(Bits | (1 << item)); }
  bool empty() const { return Bits == 0; }
};

// Pages of the parameters dialog, as a 16-bit set of the page values the
// registry names (iopgJPEG 4 ... iopgJ2000 512). The two low bits are not
// pages: iopgAll (bit 0, value 1) shows every page, iopgFileType (bit 1,
// value 2) adds the page of the parameters' file kind.
inline constexpr uint16_t iopgAll = 1;
inline constexpr uint16_t iopgFileType = 2;
struct TIOPreviewPages {
  uint16_t Bits = 0;
  TIOPreviewPages() = default;
  TIOPreviewPages(std::initializer_list<uint16_t> pages) {
    for (uint16_t p : pages) insert(p);
  }
  static TIOPreviewPages FromBits(uint16_t bits) {
    TIOPreviewPages p;
    p.Bits = bits;
    return p;
  }
  // Page is one of the values above.
  bool contains(uint16_t page) const { return (Bits & page) != 0; }
  void insert(uint16_t page) { Bits = static_cast<uint16_t>(Bits | page); }
  bool empty() const { return Bits == 0; }
  friend bool operator==(const TIOPreviewPages&, const TIOPreviewPages&) = default;
};

// The parameters dialog lives above the I/O unit; its library installs this
// at start-up. It shows the dialog on the component's parameters and
// working bitmap (prepared and in im24RGB or im1g) and answers whether the
// dialog closed with OK.
using TShowPreviewsDialogHook = std::function<bool(TImagingIO& IO, TIOPreviewPages Pages)>;
// Returns the hook that was installed; an empty one removes it.
TShowPreviewsDialogHook SetShowPreviewsDialogHook(TShowPreviewsDialogHook Hook);

// Unit in which the parameters dialog shows sizes.
enum TIMDialogsMeasureUnit : uint8_t { imduInches = 0, imduCm = 1, imduPixels = 2 };

// Called before the parameters dialog opens; Handled true replaces it.
using TIMDoPreviewsEvent = std::function<void(TObject* Sender, bool& Handled)>;
// Called with the open parameters dialog.
using TIMIOPreviewEvent = std::function<void(TObject* Sender, TObject* PreviewForm)>;
// An acquisition source hands over a captured bitmap; Handled true keeps
// the working bitmap as it is.
using TIMAcquireBitmapEvent = std::function<void(TObject* Sender, TIMBitmap* Bitmap, bool& Handled)>;

// A reader as the load frames call it: fills Bitmap and Params from the
// stream, reports through Progress and sets *Progress.Aborting on bad data;
// may hand back a transparency mask.
using TIOStreamReader =
    std::function<void(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                       std::unique_ptr<TIMMask>& Mask)>;
// A writer as the save frames call it; Mask is the alpha channel when the
// format asks for one, else nullptr.
using TIOStreamWriter = std::function<void(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params,
                                           ProgressRecord& Progress, TIMMask* Mask)>;

// Runs in a stream load once the working bitmap is there and before
// anything else changes; false fails the load with nothing else done (a
// stream header that does not match).
using TIOLoadAdmit = std::function<bool(TStream& Stream)>;

class TImagingIO : public TIMAttachedComponent, public TIOParamsOwner {
 public:
  explicit TImagingIO(TComponent* Owner = nullptr);
  // Waits for running worker threads first. A class that overrides the
  // operations workers call must call WaitThreads(false) in its own
  // destructor, since its overrides are gone by the time this one runs.
  ~TImagingIO() override;

  // ---- Attachment (the rules are TIMAttachedComponent's) ----
  TIMBitmap* WorkBitmap() const { return workingBitmap_; }
  bool OwnsWorkBitmap() const { return HoldsOwnBitmap(); }
  // Bitmap becomes the working bitmap without being owned.
  void ReplaceWorkBitmap(TIMBitmap* Bitmap) { SetWorkingBitmap(Bitmap); }
  // Follows the view's bitmap as the base does, then takes its resolution.
  void ViewChanged(TIMView* Sender, bool Destroying) override;

  TBitmap* GetVclBitmap() override;
  // The attached view learns a new resolution (the parameter object's DPI
  // setters call these); nothing without a view.
  void AttachedViewSetDpiX(int32_t Value) override;
  void AttachedViewSetDpiY(int32_t Value) override;
  // False without a working bitmap; a wrapped class-library bitmap is read
  // again first. True when Allowed is empty or holds the current format.
  bool PrepareBitmap(TIMPixelFormatSet Allowed);
  // After a load: the attached view or control learns that the image
  // changed (by a posted message from worker threads).
  void RefreshTarget();

  TColor GetBackground();
  void SetBackground(TColor Value);
  bool GetNativePixelFormat() const;
  void SetNativePixelFormat(bool Value);
  uint8_t GetMonoReductionMethod() const { return monoReductionMethod_; }
  void SetMonoReductionMethod(uint8_t Value);

  // The parameters dialog on the working bitmap: OnDoPreviews may handle it
  // (true); false without a working bitmap or without the dialog's library.
  // The bitmap becomes im24RGB unless it is im24RGB or im1g; after the
  // dialog the attached target is refreshed. True when it closed with OK.
  virtual bool ShowPreviewsDialog(TIOPreviewPages Pages);

  // The settings below are what the parameters dialog reads.

  // ---- Settings ----
  TMsgLanguage MsgLanguage = msSystem;
  TIOPreviewsParams PreviewsParams;
  // The published accessors of PreviewsParams.
  void SetPreviewsParams(TIOPreviewsParams Value) { PreviewsParams = Value; }
  TIOPreviewsParams GetPreviewsParams() const { return PreviewsParams; }
  bool SimplifiedParamsDialogs = true;
  TIMDoPreviewsEvent OnDoPreviews;
  // The Background setter passes the colour on to an attached view.
  bool ChangeViewBackground = false;
  bool StreamHeaders = false;
  TIMIOPreviewEvent OnIOPreview;
  TIMDialogsMeasureUnit DialogsMeasureUnit = imduInches;
  // After a load, make horizontal and vertical resolution equal by
  // resampling (with a filter when FilteredAdjustDPI).
  bool AutoAdjustDPI = false;
  bool FilteredAdjustDPI = false;
  // Run loads and saves on worker threads (see the asynchronous rule).
  std::atomic<bool> BackgroundMode{false};
  TResampleFilter PrintResampleFilter = rfFastLinear;
  int32_t StateWord = 0;
  void ClearStateWord() { StateWord = 0; }
  std::string InternetProxy;
  std::string InternetProxyUser;
  std::string InternetProxyPassword;
  bool ResetPrinterFlag = true;

  TIMTWainParams& ScannerParams() { return *scannerParams_; }
  TIOPrintPreviewParams& PrintPreviewSettings() { return *printPreviewSettings_; }
  TIOParamsVals& Parameters() { return *parameters_; }
  TFont& PreviewFont() { return *previewFont_; }
  void SetPreviewFont(const TFont& Value) { previewFont_->Assign(Value); }

  // Set to 1 when a load or save fails or is cancelled; shared with the
  // worker threads and the codecs (through ProgressRecord.Aborting).
  std::atomic<uint8_t> AbortFlag{0};
  // The progress entry handed to codecs: this component's SignalProgress.
  TIMProgressEvent ProgressMethod;
  TIMProgressEvent OnProgress;
  TNotifyEvent OnFinishWork;
  TIMAcquireBitmapEvent OnAcquireBitmap;

  // ---- Worker threads and event delivery ----
  // True when the calling thread is one of this component's workers.
  bool IsInsideIoThread();
  // Whether an operation starting now goes to a worker: the working bitmap
  // is lent, BackgroundMode is on and the caller is not a worker already.
  bool RunsInBackground();
  // Waits until no worker of this component runs (Abort sets AbortFlag on
  // the way).
  void WaitThreads(bool Abort);
  void ResumeThreads();
  int32_t IoThreadCount();
  // Progress: posted to the view's window from workers when the view has a
  // parent window, else OnProgress on the calling thread.
  virtual void SignalProgress(TObject* Sender, int32_t Percent);
  // Progress 100, then the finish event (posted or called as above).
  virtual void SignalWorkDone();

  // ---- Resolution ----
  // A resolution below 2 dpi becomes the library default.
  void ResetUnsetDpi();
  // Resamples an image whose horizontal and vertical resolutions differ so
  // that its pixels become square.
  void EqualizeDpi();

  // ---- Acquisition and media ----
  virtual void FireAcquireBitmap(TIMBitmap* Bitmap, bool& Handled);
  // The working bitmap becomes a copy of Bitmap unless OnAcquireBitmap
  // handles it; Params then names the component's parameters.
  virtual void AcceptAcquiredBitmap(TIMBitmap* Bitmap, TIOParamsVals*& Params);
  virtual TIMWia* GetWia();
  // The WIA transfer's progress: reported, and false once AbortFlag is set.
  bool WiaProgress(int32_t Percent);
  // Scans one picture from scanner Index (of GetWia()->Devices()) with the
  // scanner settings and hands it over through AcceptAcquiredBitmap, the
  // parameters taking its size and scan resolution first. False
  // when the scan fails or is cancelled (GetWia()->LastError says why); the
  // working bitmap is then unchanged.
  bool AcquireFromScanner(int32_t Index);
  virtual TIMDirectShow* GetDShow();
  void RefreshDShowNotifyWindow();
  TIMDirectShow* MediaFileObject() const { return mediaFileObject_.get(); }
  void SetMediaFileObject(std::unique_ptr<TIMDirectShow> Value) { mediaFileObject_ = std::move(Value); }
  // Closes the media file open, then opens FileName as MediaFileObject (a
  // stopped graph whose notices go to the attached view's window); false,
  // with no media file, when it cannot be played.
  bool OpenMediaFile(const std::string& FileName);
  void CloseMediaFile();
  TIMWia* WiaObject() const { return wiaObject_.get(); }
  TIMDirectShow* DShowObject() const { return dshowObject_.get(); }
  // True when Param (a posted device message's LParam) is the address of a
  // device object this component holds now. Handlers test it before they
  // use the address: the object may have been freed since the posting.
  bool OwnsDeviceObject(LPARAM Param) const;

  // ---- Load and save frames ----
  // The shape every per-format load and save follows: abort byte, format
  // check, metadata reset, progress record, codec call (exceptions set the
  // abort byte and reach the caller after the finish event), resolution
  // steps, file name and kind, refresh, finish event. Every file load and
  // file probe, built-in or through a format record, runs in
  // LoadFileFrame: the abort byte stays 1 until the file is open (no
  // working bitmap, no file: a failed load), and the file is named before
  // the refresh and the finish event. A load that fails leaves the working
  // bitmap empty, whatever the reader had put there (unless the steps say
  // the bitmap is given, not read); one that succeeds
  // leaves no failure tag (LastIOErrorTag). They never start a worker: the
  // public operations apply the asynchronous rule first.
  void LoadStreamFrame(TStream& Stream, const TIOLoadSteps& Steps, const TIOStreamReader& Reader,
                       const TIOLoadAdmit& Admit = {});
  void LoadFileFrame(const std::string& FileName, const TIOLoadSteps& Steps, const TIOStreamReader& Reader);
  void SaveStreamFrame(TStream& Stream, const TIOSaveSteps& Steps, const TIOStreamWriter& Writer);
  void SaveFileFrame(const std::string& FileName, const TIOSaveSteps& Steps, const TIOStreamWriter& Writer);
  // The progress record of a codec call: this component's ProgressMethod,
  // Sender and AbortFlag.
  ProgressRecord MakeProgressRecord();

  // ---- Per-format loads and saves ----
  // Every built-in kind goes through these: the asynchronous rule, then the
  // frame above with the kind's codec hooks (stream headers, marker
  // preparation, the GIF frame composition). A kind without a codec here
  // sets AbortFlag and fires the finish event. The loads return the image
  // count (GIF: frames; TIFF: images) or -1 when a worker took over. The
  // named operations below are these for one kind each.
  int32_t LoadKindFromStream(TStream& Stream, int32_t Kind);
  int32_t LoadKindFromFile(const std::string& FileName, int32_t Kind);
  void SaveKindToStream(TStream& Stream, int32_t Kind);
  void SaveKindToFile(const std::string& FileName, int32_t Kind);

#define QRCL_IO_FORMAT_OPS(Name, Kind)                                                          \
  int32_t Load##Name##FromFile(const std::string& FileName) { return LoadKindFromFile(FileName, Kind); } \
  int32_t Load##Name##FromStream(TStream& Stream) { return LoadKindFromStream(Stream, Kind); }         \
  void Save##Name##ToFile(const std::string& FileName) { SaveKindToFile(FileName, Kind); }             \
  void Save##Name##ToStream(TStream& Stream) { SaveKindToStream(Stream, Kind); }
  QRCL_IO_FORMAT_OPS(Tiff, ioTIFF)
  QRCL_IO_FORMAT_OPS(Gif, ioGIF)
  QRCL_IO_FORMAT_OPS(Jpeg, ioJPEG)
  QRCL_IO_FORMAT_OPS(Pcx, ioPCX)
  QRCL_IO_FORMAT_OPS(Bmp, ioBMP)
  QRCL_IO_FORMAT_OPS(Ico, ioICO)
  QRCL_IO_FORMAT_OPS(Cur, ioCUR)
  QRCL_IO_FORMAT_OPS(Png, ioPNG)
  QRCL_IO_FORMAT_OPS(Tga, ioTGA)
  QRCL_IO_FORMAT_OPS(Pxm, ioPXM)
  QRCL_IO_FORMAT_OPS(Jp2, ioJP2)
  QRCL_IO_FORMAT_OPS(J2k, ioJ2K)
  QRCL_IO_FORMAT_OPS(Wbmp, ioWBMP)
  QRCL_IO_FORMAT_OPS(PS, ioPS)
  QRCL_IO_FORMAT_OPS(PDF, ioPDF)
  QRCL_IO_FORMAT_OPS(Dcx, ioDCX)
  QRCL_IO_FORMAT_OPS(Raw, ioRAW)
  QRCL_IO_FORMAT_OPS(Psd, ioPSD)
  QRCL_IO_FORMAT_OPS(Dicom, ioDICOM)
#undef QRCL_IO_FORMAT_OPS

  // Headerless raw pixels (kind 21): the data fills the working bitmap in
  // the size and pixel format it already has, laid out as the parameters'
  // Raw* fields say; no resolution steps. An empty file name does nothing
  // at all.
  void LoadRawPixelsFromFile(const std::string& FileName);
  void LoadRawPixelsFromStream(TStream& Stream);

  // ---- Multi-page PostScript and PDF output ----
  // A document kept open between pages, with the stream it is written to
  // (owned). It stays open until ClosePSFile or ClosePDFFile, which write
  // its end into the stream and free both; the destructor closes what is
  // still open. The one-page saves above never use them.
  std::unique_ptr<PsDocument> PsJob;
  std::unique_ptr<TStream> PsStream;
  std::unique_ptr<PdfDocument> PdfJob;
  std::unique_ptr<TStream> PdfStream;
  void ClosePSFile();
  void ClosePDFFile();

  // ---- Entry points (overridable; workers call them again) ----
  // They choose a codec by extension, content or file kind.
  virtual void LoadFileByExtension(const std::string& FileName);
  virtual void LoadFileDetected(const std::string& FileName);
  virtual void SaveFileByExtension(const std::string& FileName);
  virtual void LoadFileAs(const std::string& FileName, int32_t Kind);
  virtual void LoadStreamDetected(TStream& Stream);
  virtual void LoadStreamAs(TStream& Stream, int32_t Kind);
  virtual void SaveStreamAs(TStream& Stream, int32_t Kind);
  // A memory block read in place (not copied); Kind 0 detects it.
  void LoadFromBuffer(const void* Buffer, int32_t Size, int32_t Kind);
  // ---- AVI frames, internet addresses, metafiles ----
  // Opens an AVI file for frame reading, closing one that is open, and
  // returns its frame count (also AviFrameCount); 0 with AbortFlag 1 when
  // it has no video stream that can be decoded. FileName is set, FileKind 0.
  int32_t OpenAviFile(const std::string& FileName);
  // Frame Index of the open file into the working bitmap (asynchronous
  // rule). Without an open file or with Index outside 0 .. count - 1 only
  // the finish event fires; a frame that cannot be decoded leaves the
  // bitmap as it was and sets AbortFlag.
  virtual void ReadAviFrame(int32_t Index);
  void CloseAviFile();
  // Downloads an http, https or ftp address into memory (through
  // InternetProxy with its user and password when set) and loads it by
  // content (asynchronous rule). A failed transfer, or a body no stream
  // loader reads, sets AbortFlag and fires the finish event.
  virtual void LoadFromWebAddress(const std::string& Url);
  // Draws a WMF or EMF file into the working bitmap on the Background
  // colour (asynchronous rule). Width, Height: 0 in either imports
  // nothing; a negative one follows the other with the picture's aspect,
  // both negative take its own size; no side passes MetafileMaxSize.
  // WithAlpha: pixels the picture leaves untouched become transparent.
  virtual void ImportMetafile(const std::string& FileName, int32_t Width, int32_t Height, bool WithAlpha);

  // Vector-object, layers and layers-and-objects files (kinds 25-27) go to
  // an attached view that holds such content; without one nothing is
  // loaded. FileKind becomes Kind; no finish event fires.
  void LoadLayerFileAs(const std::string& FileName, int32_t Kind);
  void LoadLayerStreamAs(TStream& Stream, int32_t Kind);

  // Parameters only; the bitmap stays. FileKind 0 when the read failed.
  // The file form names the file before the finish event.
  void ProbeFileParams(const std::string& FileName);
  void ProbeFileParamsAs(const std::string& FileName, int32_t Kind);
  void ProbeStreamParams(TStream& Stream);
  void ProbeStreamParamsAs(TStream& Stream, int32_t Kind);
  // The image encoded as Kind, written as source text: Mode 0 "$" byte
  // array, 1 "0x" bytes, 2 Base64 lines, 3 a character picture. Lines end
  // in CR LF.
  virtual void SaveAsSourceText(const std::string& FileName, int32_t Kind, uint8_t Mode);

 protected:
  void InitNewBitmap(TIMBitmap& Bitmap) override { Bitmap.MonoReductionMethod = monoReductionMethod_; }
  // A load or save without a codec: AbortFlag 1 and the finish event.
  void DispatchMissing();
  // The file of a load, opened for reading; when it cannot be, AbortFlag
  // 1 and the finish event, then the class library's exception.
  std::unique_ptr<TFileStream> OpenLoadFile(const std::string& FileName);

 private:
  friend class TIMIOThread;

  // Resolution steps and bookkeeping after a reader.
  void FinishLoad(const TIOLoadSteps& Steps, std::unique_ptr<TIMMask> Mask);
  // The reader on the working bitmap; an exception empties the bitmap (as
  // Steps allow) and goes on.
  void CallReader(const TIOStreamReader& Reader, const TIOLoadSteps& Steps, TStream& Stream,
                  ProgressRecord& Progress, std::unique_ptr<TIMMask>& Mask);
  // The probe inside the load frames: the stream, or the named file opened
  // here, is described into the parameters; the file is named and closed
  // before the frame's finish event.
  void ProbeInFrame(TStream* Stream, const std::string* FileName, const TIOLoadSteps& Steps,
                    const TIOStreamReader& Reader);
  // The bodies of the per-format operations (no asynchronous rule).
  // Reads the file when FileName is given, else Stream.
  int32_t LoadKindBody(TStream* Stream, int32_t Kind, const std::string* FileName);
  void SaveKindBody(TStream& Stream, int32_t Kind);
  // The row's writer, or a PSD save of an attached display control's layers.
  void WriteKind(int32_t Kind, TIOHookWriter Writer, TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params,
                 ProgressRecord& Progress, TIMMask* Mask);
  // The file loader of a built-in kind (metafiles import at their own
  // size, with transparency).
  void LoadKindFileOrMetafile(const std::string& FileName, int32_t Kind);
  // Whether LoadStreamDetected reads a stream detected as Kind.
  bool StreamKindLoads(int32_t Kind);
  // The probe's reader and frame steps for Kind; the file form of a camera
  // raw kind takes its format record's procedure instead of the reader.
  TIOLoadSteps ProbeSteps(int32_t Kind, bool FileForm, TIOStreamReader& Reader);
  // Loads and saves through a format record's procedures.
  void RegistryRead(const FormatRecord& Record, TStream* Stream, const std::string* FileName);
  void RegistryWrite(const FormatRecord& Record, TStream* Stream, const std::string* FileName);
  // A new worker joins the running list; finished ones are joined and freed.
  void AddThread(std::unique_ptr<TIMIOThread> Thread);
  // Called by a worker as its last step: it moves to the finished list.
  void RemoveThread(TIMIOThread* Thread);
  static void JoinFinished(std::vector<std::unique_ptr<TIMIOThread>>& Finished);

  TColor background_ = 0;
  uint8_t monoReductionMethod_ = 1;

  std::unique_ptr<TIOParamsVals> parameters_;
  std::unique_ptr<TIMTWainParams> scannerParams_;
  std::unique_ptr<TIOPrintPreviewParams> printPreviewSettings_;
  std::unique_ptr<TFont> previewFont_;
  std::unique_ptr<TIMWia> wiaObject_;
  std::unique_ptr<TIMDirectShow> dshowObject_;
  std::unique_ptr<TIMDirectShow> mediaFileObject_;
  // The open AVI file of OpenAviFile, nullptr when none.
  std::unique_ptr<TAviFrameReader> avi_;
  // What the last GIF animation loaded keeps for a load of its next frame;
  // a load of another kind frees it.
  std::unique_ptr<TGifComposeCache> gifFrames_;

  // The component's workers, guarded by ioThreadsLock_ (and nothing else
  // is): those running their task, and those done but not yet joined. A
  // worker leaving the running list signals ioThreadsChanged_.
  TCriticalSection ioThreadsLock_;
  std::condition_variable_any ioThreadsChanged_;
  std::vector<std::unique_ptr<TIMIOThread>> ioThreads_;
  std::vector<std::unique_ptr<TIMIOThread>> finishedThreads_;
};
