// The picture of an image control: one graphic (a bitmap, an icon, a
// metafile, ...) or none. Code that edits the picture's bitmap in place
// (the processing and I/O components) reaches it without the window system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gdi/canvas/graphics.h"

class TPicture {
 public:
  // The graphic held, or nullptr for an empty picture.
  TGraphic* Graphic() const { return graphic_.get(); }
  // Takes `graphic` (nullptr empties the picture); the graphic held before
  // is freed.
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  // The graphic as a bitmap. A picture that holds anything else (or
  // nothing) first gets a new empty bitmap in its place, as the class
  // library does; the object stays the same until the graphic is replaced.
  // Drawing on that bitmap is not noticed: whoever shows the picture is
  // told to repaint (TImage::Invalidate).
  TBitmap& Bitmap();
  int32_t Width() const { return graphic_ ? graphic_->Width() : 0; }
  int32_t Height() const { return graphic_ ? graphic_->Height() : 0; }
  // Fired when the graphic is replaced.
  std::function<void()> OnChange;

 private:
  std::unique_ptr<TGraphic> graphic_;
};
