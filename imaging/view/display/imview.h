// The base of the imaging library's display controls: a custom control with
// a background colour, a border, a resolution and a list of bitmap-change
// callbacks. The processing and I/O components attach to a view through
// what the model asks of it (TIMViewLink): they read its bitmaps through the
// getters here and register a callback so that they hear when the view
// exchanges its bitmap or goes away. The full display control derives from
// it and fills in the abstract slots.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/model/proc/imviewlink.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"

class TIMBitmap;
class TIMMask;
class TStream;

class TIMView : public TCustomControl, public TIMViewLink {
 public:
  // Opaque (and framed while new-style controls are off), background
  // clBtnFace, a single border, 3-D look.
  TIMView();
  // Calls every registered callback with Destroying = true, the first entry
  // each time, until none is left.
  ~TIMView() override;

  TComponent& ViewComponent() override { return *this; }
  // The control's re-layout and repaint.
  void Update() override { TCustomControl::Update(); }

  // ---- Bitmap-change callbacks ----
  // Handles are numbers from 0 up that a view never gives out twice, so a
  // stale handle can never remove a later registrant. -1 (nothing
  // registered) once the numbers are used up.
  int32_t AddBitmapChangeCallback(TIMBitmapChangeCallback Callback) override;
  void RemoveBitmapChangeCallback(int32_t Handle) override;
  // The handles registered now, in registration order.
  std::vector<int32_t> BitmapChangeCallbackHandles() const;
  int32_t BitmapChangeCallbackCount() const { return static_cast<int32_t>(callbacks_.size()); }

  // ---- Published properties ----
  TColor GetBackground() override { return Background; }
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  // Recreates the window when the style changes.
  void SetBorderStyle(TBorderStyle Value);
  bool GetCtl3D() const { return Ctl3D(); }
  // Recreates the window when the value changes.
  void SetCtl3D(bool Value) override;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  // The resolution in dots per inch (0 until the subclass sets one).
  int32_t GetDpiX() override { return DpiX; }
  int32_t GetDpiY() override { return DpiY; }

  // ---- Virtual slots, in this order ----
  void SetBackground(TColor Value) override { Background = Value; }
  // A plain view has neither bitmap.
  TBitmap* GetVclBitmap() override { return nullptr; }
  TIMBitmap* GetIMBitmap() override { return nullptr; }
  virtual TIMBitmap* GetAlphaChannel() = 0;
  virtual bool HasAlphaChannel() = 0;
  virtual void RemoveAlphaChannel(bool Merge) = 0;
  virtual void LockUpdate() = 0;
  // The lock count left after the call.
  virtual int32_t UnlockUpdate() = 0;
  virtual int32_t UnlockUpdateNoRefresh() = 0;
  void SetDpiX(int32_t Value) override;
  void SetDpiY(int32_t Value) override;
  void SetDpi(int32_t X, int32_t Y) override;
  void ImageChanged() override {}
  // Calls the callbacks registered when the call starts, in registration
  // order, with Destroying = false; one removed by an earlier callback of
  // the same walk is skipped.
  virtual void NotifyBitmapChange();

  // The canvas the control draws on (the transition engine draws through it).
  TCanvas& GetCanvas() { return Canvas(); }

  // ---- What the processing and I/O components ask besides ----
  HWND GetWindowHandle() override { return WindowHandle(); }
  bool HasParentWindow() override { return Parent() != nullptr && WindowHandle() != 0; }
  // A plain view has no selection, no layers and no objects: undo keeps
  // nothing of it, and it reads no layers or objects file.
  bool IsImagingView() const override { return false; }
  TIMMask* GetSelectionMask() override { return nullptr; }
  bool GetSelectionActive() const override { return false; }
  const TPoint* GetSelectionPoints() override { return nullptr; }
  int32_t GetSelectionPointCount() override { return 0; }
  void SaveSelectionToStream(TStream& Stream) override {}
  bool LoadSelectionFromStream(TStream& Stream, int32_t Placement) override { return false; }
  int32_t GetLayerCount() override { return 0; }
  int32_t GetCurrentLayer() override { return -1; }
  TIMBitmap* GetLayerBitmap(int32_t Index) override { return nullptr; }
  void SaveLayerToStream(int32_t Index, TStream& Stream, bool WithBitmap) override {}
  void LoadLayerFromStream(int32_t Index, TStream& Stream) override {}
  bool GetLayerGuid(int32_t Index, uint8_t Guid[16]) override { return false; }
  bool LoadLayersFromStream(TStream& Stream) override { return false; }
  bool IsVectView() const override { return false; }
  void SaveObjectsToStream(TStream& Stream) override {}
  bool LoadObjectsFromStream(TStream& Stream) override { return false; }
  bool LoadLayersAndObjectsFromStream(TStream& Stream) override { return false; }
  bool SizeImageToObjects() override { return false; }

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
