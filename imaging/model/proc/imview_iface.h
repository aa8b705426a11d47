// What the processing component needs of an image display control: its
// image objects, change notices, background, refresh and selection. The
// display controls implement this interface; the image model only calls it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/components.h"
#include "platform/graphics.h"

class TIMBitmap;
class TIMMask;
class TStream;  // a selection mask; defined by the mask module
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

  // What undo keeps of a full display control. The selection state as one
  // stream; Placement 1 shifts a selection into a smaller image.
  virtual void SaveSelectionToStream(TStream& Stream) {}
  virtual bool LoadSelectionFromStream(TStream& Stream, int32_t Placement) { return false; }
  // Layers, the base layer included (0 for a plain view), and the index of
  // the one being edited.
  virtual int32_t GetLayerCount() { return 0; }
  virtual int32_t GetCurrentLayer() { return -1; }
  virtual TIMBitmap* GetLayerBitmap(int32_t Index) { return nullptr; }
  // One block per layer: its Int32 length counted from the block's first
  // byte, its 16-byte Guid, its properties and, when asked, its bitmap; the
  // stream ends after the block. Loading reads one such block.
  virtual void SaveLayerToStream(int32_t Index, TStream& Stream, bool WithBitmap) {}
  virtual void LoadLayerFromStream(int32_t Index, TStream& Stream) {}
  virtual bool GetLayerGuid(int32_t Index, uint8_t Guid[16]) { return false; }
  // The vector objects of a vector-object control.
  virtual bool IsVectView() const { return false; }
  virtual void SaveObjectsToStream(TStream& Stream) {}
  virtual bool LoadObjectsFromStream(TStream& Stream) { return false; }
};
