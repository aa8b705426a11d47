#include "imaging/io/imagingio.h"

#include "imaging/io/iothreads.h"

TImagingIO::TImagingIO(TComponent* Owner) {
  (void)Owner;  // the caller inserts the component into its owner
  ownedBitmap_ = std::make_unique<TIMBitmap>();
  workBitmap_ = ownedBitmap_.get();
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
  // SLOT(avi): close an open AVI file here once AVI frames can be read.
  // SLOT(ps-pdf): close a pending multi-page PostScript or PDF output here
  // once those writers exist.
  UnregisterViewCallback();
  DropView();
  DropTImage();
  parameters_.reset();
  scannerParams_.reset();
}

// ---- Attachment ----------------------------------------------------------------------------

void TImagingIO::NewOwnBitmap() {
  ownedBitmap_ = std::make_unique<TIMBitmap>();
  workBitmap_ = ownedBitmap_.get();
  workBitmap_->MonoReductionMethod = monoReductionMethod_;
}

void TImagingIO::UnregisterViewCallback() {
  if (attachedImaging_ && viewCallbackHandle_ >= 0) attachedImaging_->RemoveBitmapChangeCallback(viewCallbackHandle_);
  viewCallbackHandle_ = -1;
}

void TImagingIO::DropView() {
  if (attachedImaging_) RemoveFreeNotification(attachedImaging_);
  attachedImaging_ = nullptr;
}

void TImagingIO::DropTImage() {
  if (attachedTImage_) RemoveFreeNotification(attachedTImage_);
  attachedTImage_ = nullptr;
}

void TImagingIO::ForgetView() {
  // The view's bitmaps go with it: neither a lent working bitmap nor a
  // wrapped class-library bitmap may be touched again.
  DropView();
  viewCallbackHandle_ = -1;
  attachedVclBitmap_ = nullptr;
  NewOwnBitmap();
}

void TImagingIO::SetAttachedImaging(TIMView* Value) {
  UnregisterViewCallback();
  if (attachedImaging_ && attachedImaging_ != Value) RemoveFreeNotification(attachedImaging_);
  attachedImaging_ = Value;
  DropTImage();
  if (!Value) {
    attachedVclBitmap_ = nullptr;
    NewOwnBitmap();
    return;
  }
  ownedBitmap_.reset();
  attachedVclBitmap_ = Value->GetVclBitmap();
  workBitmap_ = Value->GetIMBitmap();
  if (workBitmap_) {
    attachedVclBitmap_ = nullptr;
  } else {
    NewOwnBitmap();
    workBitmap_->WrapVclBitmap(attachedVclBitmap_, true);
  }
  FreeNotification(Value);
  viewCallbackHandle_ = Value->AddBitmapChangeCallback(
      [this](TIMView* Sender, bool Destroying) { ViewBitmapChanged(Sender, Destroying); });
}

void TImagingIO::ViewBitmapChanged(TIMView* Sender, bool Destroying) {
  if (Destroying) {
    // The view is still whole while it calls its callbacks: unregister.
    UnregisterViewCallback();
    ForgetView();
    return;
  }
  if (!attachedImaging_) return;
  attachedVclBitmap_ = attachedImaging_->GetVclBitmap();
  if (OwnsWorkBitmap()) {
    workBitmap_->WrapVclBitmap(attachedVclBitmap_, true);
  } else {
    workBitmap_ = attachedImaging_->GetIMBitmap();
    if (workBitmap_) attachedVclBitmap_ = nullptr;
  }
  parameters_->SetDpiX(attachedImaging_->GetDpiX());
  parameters_->SetDpiY(attachedImaging_->GetDpiY());
}

void TImagingIO::SetAttachedTImage(TImage* Value) {
  UnregisterViewCallback();
  if (!Value) {
    // Only the wrapper of the control's picture is emptied: a caller's or a
    // view's bitmap is not the component's to release.
    if (!attachedTImage_) return;
    DropTImage();
    attachedVclBitmap_ = nullptr;
    if (workBitmap_) workBitmap_->ReleaseImage(true);
    return;
  }
  if (attachedTImage_ != Value) DropTImage();
  attachedTImage_ = Value;
  attachedVclBitmap_ = &Value->Picture().Bitmap();
  if (!OwnsWorkBitmap()) NewOwnBitmap();
  workBitmap_->WrapVclBitmap(attachedVclBitmap_, true);
  FreeNotification(Value);
  DropView();
}

void TImagingIO::AttachIMBitmap(TIMBitmap* Bitmap) {
  UnregisterViewCallback();
  if (!Bitmap && (attachedImaging_ || attachedTImage_)) return;
  ReplaceWorkBitmap(Bitmap);
  if (Bitmap) {
    DropView();
    DropTImage();
  }
}

void TImagingIO::ReplaceWorkBitmap(TIMBitmap* Bitmap) {
  attachedVclBitmap_ = nullptr;
  ownedBitmap_.reset();
  workBitmap_ = Bitmap;
}

void TImagingIO::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The removal notice comes from the view's last stage of destruction,
  // when only its component part is left: its callback list is not touched.
  if (Operation != opRemove || AComponent == nullptr) return;
  if (AComponent == attachedImaging_) {
    ForgetView();
  } else if (AComponent == attachedTImage_) {
    // The control's picture is already gone: only the wrapper is emptied.
    attachedTImage_ = nullptr;
    attachedVclBitmap_ = nullptr;
    if (workBitmap_) workBitmap_->ReleaseImage(true);
  }
}

void TImagingIO::FollowTImagePicture() {
  if (!attachedTImage_ || !workBitmap_) return;
  auto* current = dynamic_cast<TBitmap*>(attachedTImage_->Picture().Graphic());
  if (current == attachedVclBitmap_) return;
  attachedVclBitmap_ = current;
  if (current) {
    workBitmap_->WrapVclBitmap(current, true);
  } else {
    workBitmap_->ReleaseImage(true);
  }
}

TBitmap* TImagingIO::GetVclBitmap() {
  if (workBitmap_ && workBitmap_->Location() == imTBitmap) return workBitmap_->GetVclBitmap();
  return attachedVclBitmap_;
}

bool TImagingIO::PrepareBitmap(TIMPixelFormatSet Allowed) {
  if (!workBitmap_) return false;
  FollowTImagePicture();
  if (attachedVclBitmap_) workBitmap_->WrapVclBitmap(attachedVclBitmap_, false);
  if (Allowed.empty()) return true;
  const int format = workBitmap_->GetPixelFormat();
  return format <= 15 && Allowed.contains(format);
}

void TImagingIO::RefreshTarget() {
  if (attachedVclBitmap_ && workBitmap_) workBitmap_->DiscardAlpha(false, clWhite);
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
  if (workBitmap_) workBitmap_->MonoReductionMethod = Value;
}
