// The working bitmap of a component that edits or fills an image: its own,
// a caller's, a display control's, or a wrapper of a class-library bitmap
// (of a view or of an image control). The processing and I/O components
// share these attachment rules, which also make sure that nothing is
// touched once the view or control that lent it is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/proc/imviewlink.h"
#include "platform/components.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/picture.h"

// The image control of the window system (platform/ui/extctrls.h).
class TImage;

class TIMAttachedComponent : public TComponent {
 public:
  ~TIMAttachedComponent() override;

  TIMViewLink* AttachedImaging() const { return attachedImaging_; }
  // A view's image-model bitmap becomes the working bitmap (not owned), or,
  // when it has none, an own bitmap wraps the view's class-library bitmap;
  // the view's change notices are followed. nullptr lets the view go and
  // gives the component a new, empty own bitmap.
  void SetAttachedImaging(TIMViewLink* Value);
  TImage* AttachedTImage() const { return attachedTImage_; }
  // The working bitmap wraps the bitmap of the control's picture (an own
  // working bitmap, so a lender's image is never made to wrap it), and a
  // view is let go. nullptr lets an attached control go and empties the
  // working bitmap that wrapped its picture; with no control attached it
  // changes nothing. A template, so that the model needs no window system:
  // the caller, who knows the control, hands it over with its picture.
  template <class TImageControl>
  void SetAttachedTImage(TImageControl* Value) {
    if (Value)
      AttachTImage(Value, *Value, Value->Picture());
    else
      DetachTImage();
  }
  void SetAttachedTImage(std::nullptr_t) { DetachTImage(); }
  // A caller's bitmap becomes the working bitmap (not owned). nullptr while
  // a view or an image control is attached changes nothing more than
  // dropping the view's callback; with nothing attached it leaves the
  // component without a working bitmap.
  void AttachIMBitmap(TIMBitmap* Bitmap);
  TBitmap* AttachedVclBitmap() const { return attachedVclBitmap_; }
  int32_t ViewCallbackHandle() const { return viewCallbackHandle_; }

  // The change callback registered with an attached view: Destroying lets
  // the view go; otherwise the working bitmap follows the view's.
  virtual void ViewChanged(TIMView* Sender, bool Destroying);

 protected:
  TIMAttachedComponent();
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool HoldsOwnBitmap() const { return ownedBitmap_ != nullptr && ownedBitmap_.get() == workingBitmap_; }
  // Bitmap (nullptr for none) becomes the working bitmap, not owned; the
  // wrapped class-library bitmap is forgotten.
  void SetWorkingBitmap(TIMBitmap* Bitmap);
  // A new, empty own working bitmap, set up by InitNewBitmap.
  void NewOwnBitmap();
  virtual void InitNewBitmap(TIMBitmap& Bitmap) {}
  // Before an operation: an image control's picture may have been given
  // another graphic, and a wrapped class-library bitmap may have changed
  // size or format; the working bitmap follows both.
  void RefreshWorkingBitmap();
  // Lets every view and control go (the destructors call it first).
  void DetachAll();
  void UnregisterViewCallback();
  // Cut the link to an attached view or image control (free notice
  // included); nothing else changes.
  void DropView();
  void DropTImage();

  TIMViewLink* attachedImaging_ = nullptr;
  // The attached view and image control as components: their free notices
  // come when only that part of them is left.
  TComponent* attachedViewComponent_ = nullptr;
  int32_t viewCallbackHandle_ = -1;
  TIMBitmap* workingBitmap_ = nullptr;
  std::unique_ptr<TIMBitmap> ownedBitmap_;
  TBitmap* attachedVclBitmap_ = nullptr;
  TImage* attachedTImage_ = nullptr;
  TComponent* attachedTImageComponent_ = nullptr;
  TPicture* attachedPicture_ = nullptr;

 private:
  void AttachTImage(TImage* Control, TComponent& Component, TPicture& Picture);
  void DetachTImage();
  // The view's bitmaps go with it: neither a lent working bitmap nor a
  // wrapped class-library bitmap may be touched again.
  void ForgetView();
  void FollowTImagePicture();
};
