#include "imaging/iocomponent/imagingio.h"

#include "imaging/io/gif/gifcompose.h"
#include "imaging/iocomponent/ffmpeg/imavi.h"
#include "imaging/iocomponent/iothreads.h"
#include "imaging/io/pdf/pdffilt.h"
#include "imaging/io/ps/psfilt.h"
#include "imaging/iocomponent/wrappers/iooutsideinstall.h"
#include "platform/ui/messages.h"

TImagingIO::TImagingIO(TComponent* Owner) {
  (void)Owner;  // the caller inserts the component into its owner
  // The format table reaches this library's codecs and members through the
  // records this fills (once per process).
  InstallOutsideLibraryCodecs();
  NewOwnBitmap();
  // The parameter object reads the component's bitmap size and the library
  // default resolution, so the working bitmap comes first.
  parameters_ = std::make_unique<TIOParamsVals>(this);
  scannerParams_ = std::make_unique<TIMTWainParams>(this);
  ProgressMethod = [this](TObject* Sender, int32_t Percent) { SignalProgress(Sender, Percent); };
  previewFont_ = std::make_unique<TFont>();
  printPreviewSettings_ = std::make_unique<TIOPrintPreviewParams>();
}

TImagingIO::~TImagingIO() {
  WaitThreads(false);
  CloseMediaFile();
  CloseAviFile();
  // A document left open is finished; a stream that fails now has nobody
  // to tell, and a destructor must not throw.
  try {
    ClosePSFile();
  } catch (...) {
  }
  try {
    ClosePDFFile();
  } catch (...) {
  }
  DetachAll();
  parameters_.reset();
  scannerParams_.reset();
}

void TImagingIO::ClosePSFile() {
  if (!PsJob) return;
  // The document and its stream are let go even when the end cannot be
  // written.
  std::unique_ptr<TStream> stream = std::move(PsStream);
  std::unique_ptr<PsDocument> job = std::move(PsJob);
  if (stream) EndPsDocument(job, *stream);
}

void TImagingIO::ClosePDFFile() {
  if (!PdfJob) return;
  std::unique_ptr<TStream> stream = std::move(PdfStream);
  std::unique_ptr<PdfDocument> job = std::move(PdfJob);
  if (stream) FinishPdfDocument(job, *stream, *parameters_);
}

// ---- Attachment ----------------------------------------------------------------------------

void TImagingIO::ViewChanged(TIMView* Sender, bool Destroying) {
  TIMAttachedComponent::ViewChanged(Sender, Destroying);
  if (Destroying || !attachedImaging_) return;
  parameters_->SetDpiX(attachedImaging_->GetDpiX());
  parameters_->SetDpiY(attachedImaging_->GetDpiY());
}

TBitmap* TImagingIO::GetVclBitmap() {
  if (workingBitmap_ && workingBitmap_->Location() == imTBitmap) return workingBitmap_->GetVclBitmap();
  return attachedVclBitmap_;
}

bool TImagingIO::PrepareBitmap(TIMPixelFormatSet Allowed) {
  if (!workingBitmap_) return false;
  // A wrapped class-library bitmap is read again, so that changes made to
  // it are seen.
  RefreshWorkingBitmap();
  if (Allowed.empty()) return true;
  const int format = workingBitmap_->GetPixelFormat();
  return format <= 15 && Allowed.contains(format);
}

void TImagingIO::RefreshTarget() {
  if (attachedVclBitmap_ && workingBitmap_) workingBitmap_->DiscardAlpha(false, clWhite);
  if (attachedImaging_) {
    if (!IsInsideIoThread()) {
      attachedImaging_->Update();
    } else if (attachedImaging_->HasParentWindow()) {
      PostMessage(attachedImaging_->GetWindowHandle(), IMVM_IOREFRESH, 0, 0);
    }
    attachedImaging_->ImageChanged();
  } else if (attachedVclBitmap_) {
    attachedVclBitmap_->Modified = true;
  }
}

TColor TImagingIO::GetBackground() { return attachedImaging_ ? attachedImaging_->GetBackground() : background_; }

void TImagingIO::SetBackground(TColor Value) {
  if (!attachedImaging_) {
    background_ = Value;
  } else if (ChangeViewBackground) {
    attachedImaging_->SetBackground(Value);
  }
}

void TImagingIO::AttachedViewSetDpiX(int32_t Value) {
  if (attachedImaging_) attachedImaging_->SetDpiX(Value);
}

void TImagingIO::AttachedViewSetDpiY(int32_t Value) {
  if (attachedImaging_) attachedImaging_->SetDpiY(Value);
}

bool TImagingIO::GetNativePixelFormat() const { return parameters_ && parameters_->IsNativePixelFormat != 0; }

void TImagingIO::SetNativePixelFormat(bool Value) {
  if (parameters_) parameters_->IsNativePixelFormat = Value ? 1 : 0;
}

void TImagingIO::SetMonoReductionMethod(uint8_t Value) {
  monoReductionMethod_ = Value;
  if (workingBitmap_) workingBitmap_->MonoReductionMethod = Value;
}
