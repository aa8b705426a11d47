// The base of the imaging library's display controls: a custom control with
// a background colour, a border, a resolution and a list of bitmap-change
// callbacks. The processing and I/O components attach to a view, read its
// bitmaps through the getters here and register a callback so that they hear
// when the view exchanges its bitmap or goes away. The full display control
// derives from it and fills in the abstract slots.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"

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

class TIMView : public TCustomControl {
 public:
  // Opaque (and framed while new-style controls are off), background
  // clBtnFace, a single border, 3-D look.
  TIMView();
  // Calls every registered callback with Destroying = true, the first entry
  // each time, until none is left.
  ~TIMView() override;

  // ---- Bitmap-change callbacks ----
  // Registers a callback; the handle identifies it for removal. Handles are
  // numbers from 0 up that a view never gives out twice, so a stale handle
  // can never remove a later registrant. -1 (nothing registered) once the
  // numbers are used up.
  int32_t AddBitmapChangeCallback(TIMBitmapChangeCallback Callback);
  // Removes the callback of Handle; nothing for a negative or unknown handle.
  void RemoveBitmapChangeCallback(int32_t Handle);
  // The handles registered now, in registration order.
  std::vector<int32_t> BitmapChangeCallbackHandles() const;
  int32_t BitmapChangeCallbackCount() const { return static_cast<int32_t>(callbacks_.size()); }

  // ---- Published properties ----
  virtual TColor GetBackground() { return Background; }
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  // Recreates the window when the style changes.
  void SetBorderStyle(TBorderStyle Value);
  bool GetCtl3D() const { return Ctl3D(); }
  // Recreates the window when the value changes.
  void SetCtl3D(bool Value) override;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  // The resolution in dots per inch (0 until the subclass sets one).
  virtual int32_t GetDpiX() { return DpiX; }
  virtual int32_t GetDpiY() { return DpiY; }

  // ---- Virtual slots, in this order ----
  virtual void SetBackground(TColor Value) { Background = Value; }
  // The view's class-library bitmap, or nullptr when it has none.
  virtual TBitmap* GetVclBitmap() { return nullptr; }
  // The view's image-model bitmap (the current layer's), or nullptr.
  virtual TIMBitmap* GetIMBitmap() { return nullptr; }
  virtual TIMBitmap* GetAlphaChannel() = 0;
  virtual bool HasAlphaChannel() = 0;
  virtual void RemoveAlphaChannel(bool Merge) = 0;
  virtual void LockUpdate() = 0;
  // The lock count left after the call.
  virtual int32_t UnlockUpdate() = 0;
  virtual int32_t UnlockUpdateNoRefresh() = 0;
  // Store a non-zero value; 0 keeps the previous resolution.
  virtual void SetDpiX(int32_t Value);
  virtual void SetDpiY(int32_t Value);
  virtual void SetDpi(int32_t X, int32_t Y);
  // Hook called after Update when the image changed.
  virtual void ImageChanged() {}
  // Calls the callbacks registered when the call starts, in registration
  // order, with Destroying = false; one removed by an earlier callback of
  // the same walk is skipped.
  virtual void NotifyBitmapChange();

  // The canvas the control draws on (the transition engine draws through it).
  TCanvas& GetCanvas() { return Canvas(); }

  // ---- What the processing and I/O components ask besides ----
  // The control's window, 0 while it has none. Messages posted to it are
  // handled on the thread that owns it.
  virtual HWND GetWindowHandle() { return WindowHandle(); }
  // True when the control sits in a parent and has its window: only then do
  // worker threads post their notices instead of calling.
  virtual bool HasParentWindow() { return Parent() != nullptr && WindowHandle() != 0; }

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
  // Reads a layers file into the view's layers; false (view unchanged) for
  // a plain view, or when the stream is not a sound layers file.
  virtual bool LoadLayersFromStream(TStream& Stream) { return false; }
  // The vector objects of a vector-object control.
  virtual bool IsVectView() const { return false; }
  virtual void SaveObjectsToStream(TStream& Stream) {}
  virtual bool LoadObjectsFromStream(TStream& Stream) { return false; }
  // A layers stream followed by objects (the layers-and-objects file).
  virtual bool LoadLayersAndObjectsFromStream(TStream& Stream) { return false; }
  // After an object file was loaded as a picture: the image takes the
  // objects' extent; False when the view cannot (or the size is refused).
  virtual bool SizeImageToObjects() { return false; }

 protected:
  // A single border: the client edge while new-style controls are on and
  // the 3-D look is wanted, a plain border otherwise. The window class never
  // repaints the whole window on a resize.
  void CreateParams(TCreateParams& Params) override;
  // The inherited handling first, then the event.
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;

  TColor Background = clBtnFace;
  int32_t DpiX = 0;
  int32_t DpiY = 0;

 private:
  struct TCallbackEntry {
    int32_t Handle;
    // Shared so that a callback that removes itself still runs to its end.
    std::shared_ptr<const TIMBitmapChangeCallback> Callback;
  };
  // The entry of Handle, or nullptr.
  std::shared_ptr<const TIMBitmapChangeCallback> FindCallback(int32_t Handle) const;

  TBorderStyle borderStyle_ = bsSingle;
  std::vector<TCallbackEntry> callbacks_;
  int32_t nextCallbackHandle_ = 0;
};
