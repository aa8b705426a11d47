// What the processing component needs of an image display control: its
// image objects, change notices, background, refresh and selection. The
// display controls implement this interface; the image model only calls it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/components.h"
#include "platform/graphics.h"

class TIMBitmap;
class TIMMask;  // a selection mask; defined by the mask module
class TIMView;

// Called by a view when its image objects change (Destroying false) and from
// its destructor (Destroying true).
using TIMBitmapChangeCallback = std::function<void(TIMView* Sender, bool Destroying)>;

class TIMView : public TComponent {
 public:
  // Registers a change callback; the handle identifies it for removal.
  virtual int32_t AddBitmapChangeCallback(TIMBitmapChangeCallback Callback) = 0;
  // Removes the callback of Handle; nothing for a negative or unknown handle.
  virtual void RemoveBitmapChangeCallback(int32_t Handle) = 0;
  // The view's class-library bitmap, or nullptr when it has none.
  virtual TBitmap* GetVclBitmap() = 0;
  // The view's image-model bitmap (the current layer's), or nullptr.
  virtual TIMBitmap* GetIMBitmap() = 0;
  virtual TColor GetBackground() = 0;
  virtual void SetBackground(TColor Value) = 0;
  // Re-layout and repaint after the image changed.
  virtual void Update() = 0;
  // Hook called after Update when the image changed.
  virtual void ImageChanged() = 0;

  // The selection of a full display control. A plain view has none.
  virtual bool IsImagingView() const { return false; }
  // The selection mask: never nullptr while a full display control exists.
  virtual TIMMask* GetSelectionMask() { return nullptr; }
  virtual bool GetSelectionActive() const { return false; }
  // Points of the selection polygons in bitmap coordinates.
  virtual const TPoint* GetSelectionPoints() { return nullptr; }
  virtual int32_t GetSelectionPointCount() { return 0; }
};
