// The class library's image control as far as the processing component
// attaches to one: a component that shows a picture, and the picture itself,
// a holder of one graphic that hands it out as a bitmap.
#pragma once

#include <memory>

#include "platform/components.h"
#include "platform/gdi/graphics.h"

class TPicture {
 public:
  // The graphic held, or nullptr for an empty picture.
  TGraphic* Graphic() const { return graphic_.get(); }
  // Takes `graphic` (nullptr empties the picture); the graphic held before
  // is freed.
  void SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
  // The graphic as a bitmap. A picture that holds anything else (or
  // nothing) first gets a new empty bitmap in its place, as the class
  // library does; the object stays the same until the graphic is replaced.
  TBitmap& Bitmap();
  int32_t Width() const { return graphic_ ? graphic_->Width() : 0; }
  int32_t Height() const { return graphic_ ? graphic_->Height() : 0; }

 private:
  std::unique_ptr<TGraphic> graphic_;
};

// The image control. Whoever holds a reference to one asks for its free
// notice (TComponent::FreeNotification); the picture is gone by the time
// the notice arrives.
class TImage : public TComponent {
 public:
  TPicture& Picture() { return picture_; }

 private:
  TPicture picture_;
};
