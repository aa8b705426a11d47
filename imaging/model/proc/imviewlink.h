// What the processing and I/O components ask of the display control they
// are attached to: its bitmaps and their change notices, its background and
// resolution, the selection and the layers and objects an undo step keeps,
// and its window for the notices of worker threads. The model declares it so
// that it needs no window system; the display controls' base (TIMView, in
// imaging/view/display/imview.h) is a control that answers it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/components.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/handles.h"

class TIMBitmap;
class TIMMask;
class TStream;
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
// its destructor (Destroying true); in the latter call the registrant drops
// its reference to the view.
using TIMBitmapChangeCallback = std::function<void(TIMView* Sender, bool Destroying)>;

class TIMViewLink {
 public:
  // The view as a component: an attached component asks for its free notice.
  virtual TComponent& ViewComponent() = 0;

  // ---- Bitmap-change callbacks ----
  // Registers a callback; the handle identifies it for removal (-1: none
  // registered).
  virtual int32_t AddBitmapChangeCallback(TIMBitmapChangeCallback Callback) = 0;
  // Removes the callback of Handle; nothing for a negative or unknown handle.
  virtual void RemoveBitmapChangeCallback(int32_t Handle) = 0;

  // ---- Bitmaps, background, resolution ----
  // The view's class-library bitmap, or nullptr when it has none.
  virtual TBitmap* GetVclBitmap() = 0;
  // The view's image-model bitmap (the current layer's), or nullptr.
  virtual TIMBitmap* GetIMBitmap() = 0;
  virtual TColor GetBackground() = 0;
  virtual void SetBackground(TColor Value) = 0;
  virtual int32_t GetDpiX() = 0;
  virtual int32_t GetDpiY() = 0;
  // Store a non-zero value; 0 keeps the previous resolution.
  virtual void SetDpiX(int32_t Value) = 0;
  virtual void SetDpiY(int32_t Value) = 0;
  virtual void SetDpi(int32_t X, int32_t Y) = 0;
  // Re-layout and repaint after a change of the image.
  virtual void Update() = 0;
  // Hook called after Update when the image changed.
  virtual void ImageChanged() = 0;

  // ---- The window ----
  // The control's window, 0 while it has none. Messages posted to it are
  // handled on the thread that owns it.
  virtual HWND GetWindowHandle() = 0;
  // True when the control sits in a parent and has its window: only then do
  // worker threads post their notices instead of calling.
  virtual bool HasParentWindow() = 0;

  // ---- The selection of a full display control ----
  virtual bool IsImagingView() const = 0;
  // The selection mask: never nullptr while a full display control exists.
  virtual TIMMask* GetSelectionMask() = 0;
  virtual bool GetSelectionActive() const = 0;
  // Points of the selection polygons in bitmap coordinates.
  virtual const TPoint* GetSelectionPoints() = 0;
  virtual int32_t GetSelectionPointCount() = 0;

  // ---- What undo keeps of a full display control ----
  // The selection state as one stream; Placement 1 shifts a selection into
  // a smaller image.
  virtual void SaveSelectionToStream(TStream& Stream) = 0;
  virtual bool LoadSelectionFromStream(TStream& Stream, int32_t Placement) = 0;
  // Layers, the base layer included (0 for a plain view), and the index of
  // the one being edited.
  virtual int32_t GetLayerCount() = 0;
  virtual int32_t GetCurrentLayer() = 0;
  virtual TIMBitmap* GetLayerBitmap(int32_t Index) = 0;
  // One block per layer: its Int32 length counted from the block's first
  // byte, its 16-byte Guid, its properties and, when asked, its bitmap; the
  // stream ends after the block. Loading reads one such block.
  virtual void SaveLayerToStream(int32_t Index, TStream& Stream, bool WithBitmap) = 0;
  virtual void LoadLayerFromStream(int32_t Index, TStream& Stream) = 0;
  virtual bool GetLayerGuid(int32_t Index, uint8_t Guid[16]) = 0;
  // Reads a layers file into the view's layers; false (view unchanged) for
  // a plain view, or when the stream is not a sound layers file.
  virtual bool LoadLayersFromStream(TStream& Stream) = 0;
  // The vector objects of a vector-object control.
  virtual bool IsVectView() const = 0;
  virtual void SaveObjectsToStream(TStream& Stream) = 0;
  virtual bool LoadObjectsFromStream(TStream& Stream) = 0;
  // A layers stream followed by objects (the layers-and-objects file).
  virtual bool LoadLayersAndObjectsFromStream(TStream& Stream) = 0;
  // After an object file was loaded as a picture: the image takes the
  // objects' extent; False when the view cannot (or the size is refused).
  virtual bool SizeImageToObjects() = 0;

 protected:
  // Views are owned and destroyed as controls, never through this interface.
  ~TIMViewLink() = default;
};
