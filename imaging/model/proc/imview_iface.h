// What the processing and I/O components need of an image display control:
// its image objects, change notices, background, refresh, selection,
// resolution and window. The display controls implement this interface; the
// image model and the I/O component only call it, so they can attach to a
// view before any display control exists.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/components.h"
#include "platform/gdi/graphics.h"
#include "platform/ui/messages.h"

class TIMBitmap;
class TIMMask;
class TStream;  // a selection mask; defined by the mask module
class TIMView;

// Messages a display control receives on its window. The I/O component posts
// the first three from its worker threads; the video object posts the last
// two. WParam of IMVM_IOPROGRESS is the percentage.
constexpr uint32_t IMVM_IOREFRESH = 0x1F58;
constexpr uint32_t IMVM_DSHOWNEWFRAME = 0x1F59;
constexpr uint32_t IMVM_DSHOWEVENT = 0x1F5A;
constexpr uint32_t IMVM_IOPROGRESS = 0x1F5B;
constexpr uint32_t IMVM_IOFINISHWORK = 0x1F5C;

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

  // The image's resolution in dots per inch as the view keeps it.
  virtual int32_t GetDpiX() { return 0; }
  virtual int32_t GetDpiY() { return 0; }
  virtual void SetDpiX(int32_t Value) {}
  virtual void SetDpiY(int32_t Value) {}
  // The control's window, 0 while it has none. Messages posted to it are
  // handled on the thread that owns it.
  virtual HWND GetWindowHandle() { return 0; }
  // True when the control sits in a parent window (is shown on a form):
  // only then do worker threads post their notices instead of calling.
  virtual bool HasParentWindow() { return false; }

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
