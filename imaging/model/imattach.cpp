#include "imaging/model/imattach.h"

TIMAttachedComponent::TIMAttachedComponent() = default;

TIMAttachedComponent::~TIMAttachedComponent() { DetachAll(); }

void TIMAttachedComponent::DetachAll() {
  UnregisterViewCallback();
  DropView();
  DropTImage();
}

void TIMAttachedComponent::NewOwnBitmap() {
  ownedBitmap_ = std::make_unique<TIMBitmap>();
  workingBitmap_ = ownedBitmap_.get();
  InitNewBitmap(*workingBitmap_);
}

void TIMAttachedComponent::UnregisterViewCallback() {
  if (attachedImaging_ && viewCallbackHandle_ >= 0) attachedImaging_->RemoveBitmapChangeCallback(viewCallbackHandle_);
  viewCallbackHandle_ = -1;
}

void TIMAttachedComponent::SetWorkingBitmap(TIMBitmap* Bitmap) {
  attachedVclBitmap_ = nullptr;
  if (HoldsOwnBitmap() && Bitmap != ownedBitmap_.get()) ownedBitmap_.reset();
  workingBitmap_ = Bitmap;
}

void TIMAttachedComponent::DropView() {
  if (attachedViewComponent_) RemoveFreeNotification(attachedViewComponent_);
  attachedImaging_ = nullptr;
  attachedViewComponent_ = nullptr;
}

void TIMAttachedComponent::DropTImage() {
  if (attachedTImageComponent_) RemoveFreeNotification(attachedTImageComponent_);
  attachedTImage_ = nullptr;
  attachedTImageComponent_ = nullptr;
  attachedPicture_ = nullptr;
}

void TIMAttachedComponent::AttachIMBitmap(TIMBitmap* Bitmap) {
  UnregisterViewCallback();
  if (!Bitmap && (attachedImaging_ || attachedTImage_)) return;
  SetWorkingBitmap(Bitmap);
  if (Bitmap) {
    DropView();
    DropTImage();
  }
}

void TIMAttachedComponent::DetachTImage() {
  UnregisterViewCallback();
  // Only the bitmap that wrapped the control's picture is emptied: a
  // caller's attached image is not the component's to release.
  if (!attachedTImage_) return;
  DropTImage();
  attachedVclBitmap_ = nullptr;
  if (workingBitmap_) workingBitmap_->ReleaseImage(true);
}

void TIMAttachedComponent::AttachTImage(TImage* Control, TComponent& Component, TPicture& Picture) {
  UnregisterViewCallback();
  if (attachedTImage_ != Control) DropTImage();
  attachedTImage_ = Control;
  attachedTImageComponent_ = &Component;
  attachedPicture_ = &Picture;
  attachedVclBitmap_ = &Picture.Bitmap();
  if (!HoldsOwnBitmap()) NewOwnBitmap();
  workingBitmap_->WrapVclBitmap(attachedVclBitmap_, true);
  FreeNotification(&Component);
  DropView();
}

void TIMAttachedComponent::FollowTImagePicture() {
  if (!attachedTImage_ || !workingBitmap_) return;
  auto* current = dynamic_cast<TBitmap*>(attachedPicture_->Graphic());
  if (current == attachedVclBitmap_) return;
  attachedVclBitmap_ = current;
  if (current) {
    workingBitmap_->WrapVclBitmap(current, true);
  } else {
    workingBitmap_->ReleaseImage(true);
  }
}

void TIMAttachedComponent::RefreshWorkingBitmap() {
  if (!workingBitmap_) return;
  FollowTImagePicture();
  if (attachedVclBitmap_) workingBitmap_->WrapVclBitmap(attachedVclBitmap_, false);
}

void TIMAttachedComponent::SetAttachedImaging(TIMViewLink* Value) {
  UnregisterViewCallback();
  if (attachedImaging_ && attachedImaging_ != Value) RemoveFreeNotification(attachedViewComponent_);
  attachedImaging_ = Value;
  attachedViewComponent_ = Value ? &Value->ViewComponent() : nullptr;
  // A view and an image control are never attached together; without a
  // view the component is back on an own, empty image.
  DropTImage();
  if (!Value) {
    attachedVclBitmap_ = nullptr;
    NewOwnBitmap();
    return;
  }
  ownedBitmap_.reset();
  attachedVclBitmap_ = Value->GetVclBitmap();
  workingBitmap_ = Value->GetIMBitmap();
  if (workingBitmap_) {
    attachedVclBitmap_ = nullptr;
  } else {
    NewOwnBitmap();
    workingBitmap_->WrapVclBitmap(attachedVclBitmap_, true);
  }
  FreeNotification(attachedViewComponent_);
  viewCallbackHandle_ =
      Value->AddBitmapChangeCallback([this](TIMView* Sender, bool Destroying) { ViewChanged(Sender, Destroying); });
}

void TIMAttachedComponent::ForgetView() {
  DropView();
  viewCallbackHandle_ = -1;
  attachedVclBitmap_ = nullptr;
  NewOwnBitmap();
}

void TIMAttachedComponent::ViewChanged(TIMView* Sender, bool Destroying) {
  (void)Sender;
  if (Destroying) {
    // The view is still whole while it calls its callbacks: unregister.
    UnregisterViewCallback();
    ForgetView();
    return;
  }
  if (!attachedImaging_) return;
  attachedVclBitmap_ = attachedImaging_->GetVclBitmap();
  if (HoldsOwnBitmap()) {
    workingBitmap_->WrapVclBitmap(attachedVclBitmap_, true);
  } else {
    workingBitmap_ = attachedImaging_->GetIMBitmap();
    if (workingBitmap_) attachedVclBitmap_ = nullptr;
  }
}

void TIMAttachedComponent::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The removal notice comes from the view's last stage of destruction, when
  // only its component part is left: its callback list is not touched.
  if (Operation != opRemove || AComponent == nullptr) return;
  if (AComponent == attachedViewComponent_) {
    ForgetView();
  } else if (AComponent == attachedTImageComponent_) {
    // The control's picture is already gone: only the wrapper is emptied.
    attachedTImage_ = nullptr;
    attachedTImageComponent_ = nullptr;
    attachedPicture_ = nullptr;
    attachedVclBitmap_ = nullptr;
    if (workingBitmap_) workingBitmap_->ReleaseImage(true);
  }
}
