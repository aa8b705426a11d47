// The image display control: a stack of layers shown at any zoom with scroll
// bars, composed through a back buffer over a background style, with a
// selection, mouse interaction and its own I/O and processing components.
// This header holds the whole class; its methods live in one file per
// subject (imagingview.cpp: data model, lifecycle and messages;
// imagingview_geometry.cpp: zoom, scrolling, coordinates, fit and Update;
// imagingview_layers.cpp: layers and the layers file). Painting, selections,
// interaction and transitions are reached through the virtual seams below.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "imaging/model/core/imdefs.h"
#include "imaging/model/proc/imagingproc.h"
#include "imaging/view/display/imview.h"
#include "platform/gdi/canvas/drawdib.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/controls.h"

class TIMBitmap;
class TIMDirectShow;
class TIMLayer;
class TIMMask;
class TIMMouseWheelParams;
class TIMScrollBarParams;
class TIMTransitionEffects;
class TImagingIO;
class TPicture;
class TStream;
class TTimer;

// ---- Enumerations (names and order are fixed: stored settings use them) ----

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

enum TIMMouseInteractItems : uint8_t {
  miZoom,
  miScroll,
  miSelect,
  miSelectPolygon,
  miSelectCircle,
  miSelectZoom,
  miSelectMagicWand,
  miSelectLasso,
  miMoveLayers,
  miResizeLayers,
  miRotateLayers
};

enum TIMSelectionOptionItems : uint8_t {
  imsoAnimated,
  imsoSizeable,
  imsoMoveable,
  imsoFilled,
  imsoCutBorders,
  imsoMarkOuter,
  imsoCanScroll,
  imsoSelectTranspLayers
};

enum TIMSelectionBase : uint8_t { imsbClientArea, imsbBitmap };

enum TIMBackgroundStyle : uint8_t {
  imbsSolid,
  imbsHorizontal,
  imbsVertical,
  imbsFDiagonal,
  imbsBDiagonal,
  imbsCross,
  imbsDiagCross,
  imbsChessboard,
  imbsDiagonals,
  imbsCropped,
  imbsCropShadow,
  imbsGradient,
  imbsSoftShadow,
  imbsPhotoLike
};

enum TIMWallPaperStyle : uint8_t { imwoNormal, imwoStretch, imwoTile };

enum TIMGrip : uint8_t {
  imNone,
  imTopLeft,
  imTopRight,
  imBottomRight,
  imBottomLeft,
  imLeftSide,
  imRightSide,
  imTopSide,
  imBottomSide,
  imRotationCenter
};

enum TIMLayerEvent : uint8_t { imlSelected, imlMoved, imlResized, imlMoving, imlResizing, imlRotating, imlRotated };

// A set of enumeration values kept in the bits of Bits (bit n = value n), as
// the property streams store it.
template <class E, class Bits>
class TIMEnumSet {
 public:
  constexpr TIMEnumSet() = default;
  constexpr explicit TIMEnumSet(Bits bits) : bits_(bits) {}
  constexpr TIMEnumSet(std::initializer_list<E> items) {
    for (E e : items) insert(e);
  }
  constexpr bool contains(E e) const { return (bits_ >> static_cast<unsigned>(e)) & 1u; }
  constexpr void insert(E e) { bits_ = static_cast<Bits>(bits_ | (Bits(1) << static_cast<unsigned>(e))); }
  constexpr void erase(E e) { bits_ = static_cast<Bits>(bits_ & ~(Bits(1) << static_cast<unsigned>(e))); }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr Bits bits() const { return bits_; }
  friend constexpr bool operator==(TIMEnumSet a, TIMEnumSet b) { return a.bits_ == b.bits_; }

 private:
  Bits bits_ = 0;
};

// 16 bits: bits 11 to 15 are free for subclasses and are always kept.
using TIMMouseInteract = TIMEnumSet<TIMMouseInteractItems, uint16_t>;
using TIMSelectionOptions = TIMEnumSet<TIMSelectionOptionItems, uint8_t>;

// ---- Events ----
class TImagingView;
// Change 0: scrolled, 1: zoomed.
using TViewChangeEvent = std::function<void(TObject* Sender, int32_t Change)>;
using TIMMouseInResizingGripEvent = std::function<void(TObject* Sender, TIMGrip Grip)>;
using TIMZoomEvent = std::function<void(TObject* Sender, double& NewZoom)>;
using TIMLayerNotify = std::function<void(TObject* Sender, int32_t layer, TIMLayerEvent event)>;
using TIMSpecialKeyEvent = std::function<void(TObject* Sender, uint16_t CharCode, TShiftState Shift, bool& Handled)>;
using TIMOnDrawBackground =
    std::function<void(TObject* Sender, TCanvas& ACanvas, const TRect& ARect, bool& Handled)>;
using TIMOnDrawCanvas = std::function<void(TObject* Sender, TCanvas& ACanvas, const TRect& ARect)>;
using TIMTransitionStepEvent = std::function<void(TObject* Sender, int32_t step)>;
// How a transition's elapsed time becomes its progress.
enum TIMTransitionTiming : uint8_t { tmLinear, tmExponential, tmLogarithmic };
using TIMDrawLayerBoxEvent = std::function<void(TObject* Sender, TBitmap& ABitmap, int32_t layer)>;
using TIMDrawLayerGrip =
    std::function<void(TObject* Sender, TBitmap& ABitmap, int32_t layer, int32_t grip, const TRect& rect)>;
using TIMOnDrawPolygon =
    std::function<void(TObject* Sender, int32_t polygon, int32_t point, TCanvas& Canvas, int32_t x, int32_t y)>;

// ---- Geometry records ----

// The visible part of the image and the size of its zoomed copy.
struct TIMVisibleSource {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t DestWidth = 0;
  int32_t DestHeight = 0;
};

// Screen-to-image and image-to-screen tables for columns and rows. The
// conversions read them from Start*; BuiltFor* say for which zooms and sizes
// they were built (-1: never built).
struct TIMZoomMaps {
  std::vector<int32_t> ScreenToImageX;  // screen column -> image column
  std::vector<int32_t> ScreenToImageY;
  std::vector<int32_t> ImageToScreenX;  // image column -> first screen column
  std::vector<int32_t> ImageToScreenY;
  int32_t ScreenLengthX = 0;  // entries the conversions may read
  int32_t ScreenLengthY = 0;
  int32_t ImageLengthX = 0;
  int32_t ImageLengthY = 0;
  int32_t ScreenStartX = 0;  // first entry for the current view origin
  int32_t ScreenStartY = 0;
  int32_t ImageStartX = 0;
  int32_t ImageStartY = 0;
  double BuiltForZoomX = -1;
  double BuiltForZoomY = -1;
  int32_t BuiltForDestWidth = -1;
  int32_t BuiltForDestHeight = -1;
  int32_t BuiltForImageWidth = -1;
  int32_t BuiltForImageHeight = -1;
};

// Each zoomed side of the image is at most this many pixels: a larger zoom
// is lowered to the one that reaches it, so the zoomed sizes stay inside
// 32 bits and the zoom tables stay a few megabytes.
constexpr int64_t kMaxZoomedSide = int64_t(1) << 22;

// One selection outline record. X and Y both SelectionBreak end one polygon;
// the next point starts another.
constexpr int32_t SelectionBreak = 0xFFFFF;
struct TIMSelectionPolygon {
  std::vector<TPoint> Points;
  TColor Color1 = clBlack;
  TColor Color2 = clWhite;
  uint8_t Animated = 0;
  int32_t Phase = 0;
  int32_t DashCounter = 0;
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  uint8_t Visible = 1;
  uint8_t Sizeable = 0;
};

// The interaction hint drawn while a gesture runs.
struct TIMInteractionHint {
  std::string Text;
  int32_t X = 0;
  int32_t Y = 0;
  std::string Template;
};

// ---- Unit globals (set by StartupImagingView) ----
struct TIMViewUnitState {
  int32_t ScreenBitsPerPixel = 24;
  bool RemoteSession = false;
  int32_t ScreenLogPixelsX = 96;
  int32_t ScreenLogPixelsY = 96;
  // The resolution every new view starts with.
  int32_t DefaultDpiX = 300;
  int32_t DefaultDpiY = 300;
  bool HasMmx = false;
  int32_t CxEdge = 2, CyEdge = 2, CxBorder = 1, CyBorder = 1, CyHScroll = 17, CxVScroll = 17;
  // The gradient module is loaded on first use by painting; never at start.
  bool Msimg32Loaded = false;
  // From this zoom on the pixel grid is drawn.
  int32_t GridZoom = 400;
  // Shared by every view for the pixel grid: mode pmNot, solid, width 1.
  std::unique_ptr<TPen> NotPen;
  bool Started = false;
};
TIMViewUnitState& ViewUnit();
// Reads the screen's depth, remote flag, resolution and frame metrics, sets
// the default resolution 300 x 300, notes MMX, the grid zoom 400 and makes
// the NOT pen. Opens no display.
void StartupImagingView();
// Frees the NOT pen, unloads the gradient module when it was loaded and
// releases the cursor table.
void ShutdownImagingView();

class TIMGesture;

class TImagingView : public TIMView {
 public:
  // AOwner only tells whether the view has an owner (temporary cursors need
  // one); ownership is the caller's (TComponent::CreateOwned passes it).
  explicit TImagingView(TComponent* AOwner = nullptr);
  ~TImagingView() override;
  TImagingView(const TImagingView&) = delete;
  TImagingView& operator=(const TImagingView&) = delete;

  bool IsImagingView() const override { return true; }

  // ======== Published properties ========
  TCursor GetCursor() const { return userCursor_; }
  // The user cursor: the control's, the shown one and the screen's.
  void SetCursor(TCursor Value);
  bool GetLegacyBitmap() const { return legacyBitmap_; }
  virtual void SetLegacyBitmap(bool Value);
  bool DoubleBuffer = true;
  TResampleFilter GetZoomFilter() const { return zoomFilter_; }
  void SetZoomFilter(TResampleFilter Value);
  TScrollStyle GetScrollBars() const { return scrollBars_; }
  virtual void SetScrollBars(TScrollStyle Value);
  TViewChangeEvent OnViewChange;
  TNotifyEvent OnImageChange;
  TIMSelectionOptions GetSelectionOptions() const { return selectionOptions_; }
  void SetSelectionOptions(TIMSelectionOptions Value);
  bool GetCenter() const { return center_; }
  void SetCenter(bool Value);
  TIMMouseInteract GetMouseInteract() const { return mouseInteract_; }
  virtual void SetMouseInteract(TIMMouseInteract Value);
  // The layer modes resize or turn a layer, not both at once (turning
  // takes the grips' place): this switches the one in force for the other,
  // keeping moving and the subclasses' bits (moving alone starts turning).
  // Without a layer mode nothing changes. True when the layers now turn.
  bool SwitchLayerResizeRotate();
  bool AutoFit = false;
  TIMSelectionBase SelectionBase = imsbClientArea;
  TIMBackgroundStyle GetBackgroundStyle() const { return backgroundStyle_; }
  void SetBackgroundStyle(TIMBackgroundStyle Value);
  TNotifyEvent OnSelectionChange;
  TNotifyEvent OnSelectionChanging;
  TNotifyEvent OnMouseInSel;
  bool DelayZoomFilter = false;
  TNotifyEvent OnPaint;
  bool GetEnableAlphaChannel() const { return enableAlphaChannel_; }
  void SetEnableAlphaChannel(bool Value);
  TIMMouseInResizingGripEvent OnMouseInResizingGrip;
  TIMZoomEvent OnZoomIn;
  TIMZoomEvent OnZoomOut;
  virtual void SetOnProgress(TIMProgressEvent Value);
  virtual void SetOnFinishWork(TNotifyEvent Value);
  virtual TIMProgressEvent GetOnProgress();
  virtual TNotifyEvent GetOnFinishWork();
  bool AutoStretch = false;
  bool AutoShrink = false;
  TNotifyEvent OnBeforeSelectionChange;
  bool GetDrawVersion() const { return drawVersion_; }
  void SetDrawVersion(bool Value);
  TNotifyEvent OnDrawBackBuffer;
  TIMLayerNotify OnLayerNotify;
  TIMSpecialKeyEvent OnSpecialKey;
  std::string GetImagingVersion() const { return "3.0.0"; }
  void SetImagingVersion(const std::string& Value) {}
  TIMOnDrawBackground OnDrawBackground;
  TIMOnDrawCanvas OnDrawCanvas;
  TPicture& GetWallPaper() { return *WallPaper; }
  // Takes a copy of Value's graphic, then lays out again.
  void SetWallPaper(const TPicture& Value);
  TIMWallPaperStyle GetWallPaperStyle() const { return wallPaperStyle_; }
  void SetWallPaperStyle(TIMWallPaperStyle Value);
  // Both are kept in the transition engine.
  void SetOnTransitionStop(TNotifyEvent Value);
  TNotifyEvent GetOnTransitionStop() const;
  void SetOnTransitionStep(TIMTransitionStepEvent Value);
  TIMTransitionStepEvent GetOnTransitionStep() const;
  TIMDrawLayerBoxEvent OnDrawLayerBox;
  TIMDrawLayerGrip OnDrawLayerGrip;
  TIMOnDrawPolygon OnDrawPolygon;
  // Forwarded to the own processing component.
  void SetOnSaveUndo(TIMSaveUndoEvent Value);
  TIMSaveUndoEvent GetOnSaveUndo() const { return onSaveUndo_; }
  TNotifyEvent OnDShowNewFrame;
  TNotifyEvent OnDShowEvent;
  bool EnableInteractionHints = true;
  bool GetFlatScrollBars() const { return flatScrollBars_; }
  void SetFlatScrollBars(bool Value);
  TNotifyEvent OnDblClick;

  // ======== Slots of the base view ========
  void SetBackground(TColor Value) override;
  TBitmap* GetVclBitmap() override { return Bitmap; }
  TIMBitmap* GetIMBitmap() override { return IMBitmap; }
  TIMBitmap* GetAlphaChannel() override;
  bool HasAlphaChannel() override;
  void RemoveAlphaChannel(bool Merge) override;
  void LockUpdate() override;
  int32_t UnlockUpdate() override;
  int32_t UnlockUpdateNoRefresh() override;
  void ImageChanged() override;
  bool HasParentWindow() override;
  TIMMask* GetSelectionMask() override { return SelectionMask.get(); }
  bool GetSelectionActive() const override { return Selected; }

  // ======== Data model and lifecycle ========
  // While the block count is above 0 Update returns at once; at 0 again the
  // view lays out.
  void DisableUpdate();
  void EnableUpdate();
  // True when the image is narrower than 2 and lower than 2 pixels.
  virtual bool IsEmpty();
  // Fills the image with Background, drops its alpha channel, lays out.
  void Clear();
  // 1 x 1, cleared.
  void MakeEmpty();
  // nullptr clears; another view: its image, Background (field only) and
  // resolution; a TBitmap: copied, then im24RGB unless im1g or im24RGB.
  // Other objects are ignored.
  virtual void Assign(TObject* Source);
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  // Marks the back buffer dirty and invalidates Rect without erasing.
  void InvalidateArea(const TRect& Rect);
  // The back buffer's class-library bitmap (nullptr while designing).
  TBitmap* GetBackBufferBitmap();
  // Realises the DrawDib palette on the main form; always true.
  bool PaletteChanged(bool Foreground);
  // The own components, made and attached on first use.
  TImagingIO& GetIOComponent();
  TImagingProc& GetProcComponent();
  TImagingIO* OwnIO() const { return io_.get(); }
  TImagingProc* OwnProc() const { return proc_.get(); }
  // Whether Param (a posted device message's LParam) is a device object of
  // the own I/O component that it holds now.
  virtual bool IsOwnDeviceObject(LPARAM Param);

  // ======== Geometry: zoom, scrolling, coordinates, fit ========
  virtual int32_t GetClientAreaWidth();
  virtual int32_t GetClientAreaHeight();
  virtual void UpdateZoomMaps();
  virtual void UpdateVisibleSourceRect();
  virtual void UpdateDisplayRect();
  // ZoomX/100, 100/ZoomX, ZoomY/100, 100/ZoomY from the zooms.
  void UpdateZoomFactors();
  int32_t SnapScreenX(int32_t X);
  int32_t SnapScreenY(int32_t Y);
  int32_t ScreenToImageX(int32_t X);
  int32_t ScreenToImageY(int32_t Y);
  int32_t ImageToScreenX(int32_t X);
  int32_t ImageToScreenY(int32_t Y);
  void GetMaxViewXY(int32_t& MaxX, int32_t& MaxY);
  void SetScrollPosition(int32_t X, int32_t Y);
  void SetViewX(int32_t X);
  void SetViewY(int32_t Y);
  bool HasScrollRange();
  virtual void DoViewChange(int32_t Change);
  double GetZoom() const { return ZoomX; }
  void SetZoom(double Percent);
  void SetZoomX(double Percent);
  void SetZoomY(double Percent);
  virtual void ApplyZoom(double Percent);
  virtual void ApplyZoomX(double Percent);
  virtual void ApplyZoomY(double Percent);
  // The highest zoom that keeps a side of Size pixels within kMaxZoomedSide.
  static double CapZoom(double Percent, int32_t Size);
  void ZoomAt(int32_t X, int32_t Y, double Zoom, bool Center);
  TPoint GetFrameMargins(bool UseFrameX, bool UseFrameY);
  void GetFitZooms(double& ZoomW, double& ZoomH);
  double GetOptimalZoom();
  double ChooseAutoZoom(int32_t W, int32_t H, int32_t AvailW, int32_t AvailH, bool Stretch, bool Shrink);
  void ZoomToFit();
  void ZoomSelection(bool SameZoom, bool FireEvent);
  void HScrollAction(int32_t Action, int32_t Position);
  void VScrollAction(int32_t Action, int32_t Position);
  void DoMouseWheelScroll(int32_t Delta, int32_t X, bool Ctrl, int32_t Y);
  // Lays the image out again (zoom fit, sizes, bars, display rectangle).
  void Update() override;
  // The WM_SIZE step: stops a transition, then Update.
  void Resize();

  // ======== Layers ========
  int32_t GetLayerCount() override;
  // Raises the list-index error for an index outside the list.
  TIMLayer* GetLayer(int32_t Index);
  TIMLayer* CurrentLayer();
  int32_t GetCurrentLayer() override { return LayersCurrent; }
  virtual void SetCurrentLayer(int32_t Index);
  int32_t AddLayer();
  void RemoveLayer(int32_t Index);
  void ResetLayers();
  void SyncLayers();
  int32_t FindLayerAt(int32_t X, int32_t Y, bool SelectableOnly);
  bool IsPointInLayer(int32_t X, int32_t Y, int32_t Index);
  virtual void DoLayerNotify(int32_t Layer, TIMLayerEvent Event);
  void LayersFixSizes(int32_t Index);
  void LayersCropToOpaque(int32_t Index);
  void LayersFixRotations(int32_t Index);
  void RenderLayersToBitmap(TIMBitmap& Dest);
  void UseExternalBitmap(TIMBitmap* ABitmap);
  bool LoadLayersFromFile(const std::string& FileName);
  bool LoadLayersFromStream(TStream& Stream) override;
  // The record undo keeps, for the processing component.
  TIMBitmap* GetLayerBitmap(int32_t Index) override;
  void SaveLayerToStream(int32_t Index, TStream& Stream, bool WithBitmap) override;
  void LoadLayerFromStream(int32_t Index, TStream& Stream) override;
  bool GetLayerGuid(int32_t Index, uint8_t Guid[16]) override;
  // Why the last LoadLayersFromStream gave False (empty after a success).
  std::string LayersLoadError;
  // The pixels all layer pictures of one layers file may bring together.
  int64_t LayersPixelBudget = kMaxImagePixels;

  // ======== Seams filled by painting ========
  void Paint() override;
  virtual void DrawLayers(TIMBitmap& Dest, uint8_t* const* DestRows, bool DrawOverlays, bool DrawBackground,
                          const TRect* ClipRect);
  virtual void PaintToCanvas(const TRect& Rect);
  void PaintBackgroundTo(TCanvas& ACanvas);
  void DrawVersionText();
  void SetChessboardStyle(int32_t Size, TBrushStyle BrushStyle);
  // The background under the layers: skipped when an opaque picture covers
  // all of Dest, unless Forced; OnDrawBackground may take it over.
  virtual void DrawLayerBackground(TIMBitmap& Dest, const TRect* ClipRect, bool Forced);
  // The selection drawn into the composed picture (filled or outer area marked).
  void DrawSelectionOverlays(TBitmap& ABitmap);
  // The pixel grid over the current layer from the grid zoom on.
  void DrawPixelGrid(TBitmap& ABitmap);
  // -- more painting declarations go here --

  // ======== Seams filled by selections ========
  // X, Y of every selection operation are client coordinates while
  // SelectionBase is imsbClientArea (converted through the current layer),
  // bitmap coordinates while it is imsbBitmap. Operation 0 replaces the
  // selection, 1 adds to it.
  virtual void SelectRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Operation);
  virtual void AddSelectionPoint(int32_t X, int32_t Y);
  virtual void UpdateSelectionMask();
  virtual void EndPolygonSelection(bool KeepMask);
  virtual void DeSelect();
  // Sender is the selection timer for an ants tick (nullptr otherwise).
  virtual void DrawSelection(TObject* Sender = nullptr, bool Animate = true);
  virtual void PushSelection();
  // False when the stack is empty; Discard drops the reloaded entry.
  virtual bool PopSelection(bool Discard, int32_t Placement);
  virtual void SelectionTimerTick(TObject* Sender);
  // A new outline record in SelectionPolygons; returns its index.
  int32_t CreatePolygon(TColor Color1, TColor Color2, bool Sizeable, bool Animated);

  // Outline records. Points grow in blocks of 64.
  void ClearPolygon(TIMSelectionPolygon& Polygon);
  void AddPolygonPoint(TIMSelectionPolygon& Polygon, int32_t X, int32_t Y);
  // Appends a break unless the last point is one.
  void AddPolygonBreak(TIMSelectionPolygon& Polygon);
  // Cuts the points back to the last break (nothing without a break).
  void RemoveLastPolygon(TIMSelectionPolygon& Polygon);
  // Removes the last point, then every break before it.
  void DropTrailingSeparators(TIMSelectionPolygon& Polygon);
  // Exactly four points whose edges are alternately horizontal and vertical.
  static bool IsRectanglePolygon(const TIMSelectionPolygon& Polygon);
  // The view's own record (the first one).
  TIMSelectionPolygon& SelectionPolygon() { return *SelectionPolygons.front(); }

  // Selection operations.
  void SelectRectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Limit, bool Square, int32_t Operation);
  void SelectMagicWand(int32_t X, int32_t Y, int32_t Operation);
  // The ellipse and rectangle gestures: the edge (or opposite) point X, Y
  // against the stored down point.
  void SelectCircle(int32_t X, int32_t Y, TShiftState Shift);
  void SelectRectDrag(int32_t X, int32_t Y, TShiftState Shift);
  void AddSelectionPointNoPaint(int32_t X, int32_t Y);
  void AddSelectionBreak();
  void MoveSelection(int32_t DX, int32_t DY);
  void MoveSelectionBy(int32_t DX, int32_t DY, bool Clip);
  void MovePolygon(TIMSelectionPolygon& Polygon, int32_t DX, bool Clip, int32_t H, int32_t W, int32_t DY);
  // Returns the grip now being dragged (mirrored when the box turned over).
  TIMGrip ResizeSelectionByGrip(TIMGrip Grip, int32_t X, int32_t Y, bool KeepAspect);
  // Keeps the height/width ratio C of a box pushed over the bitmap's border
  // (W x H) by moving the dependent corner.
  static void FixAspectAtBorder(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2, double C, int32_t W, int32_t H);
  TIMGrip SelectionGripAt(int32_t X, int32_t Y);
  TIMGrip SelectionGripAtShift(int32_t X, int32_t Y, TShiftState Shift);
  // 0 when a press at X, Y starts moving the selection, else -1.
  int32_t SelectionMoveAt(int32_t X, int32_t Y, TShiftState Shift);
  // The selection's bounding box, inclusive, in bitmap coordinates.
  int32_t SelX1();
  int32_t SelY1();
  int32_t SelX2();
  int32_t SelY2();
  const TPoint* GetSelectionPoints() override;
  int32_t GetSelectionPointCount() override;
  void ShowSelection(bool Animate);
  void HideSelection(bool Repaint);
  bool SelectionVisible() const { return !SelectionPolygons.empty() && SelectionPolygons.front()->Visible != 0; }
  // Value -1: free; 0: fixed size (SelectionFixedWidth x Height); above 0: height/width.
  void SetSelectionAspectRatio(double Value);
  void SetSelectionColor(TColor Value);
  void SetSelectionColor2(TColor Value);
  // Draws the mask outline (the marching ants of a mask selection) over the
  // current layer's last drawn rectangle at the current zoom.
  virtual void DrawSelectionEdges(TCanvas& Canvas);
  // The NOT line from the last mouse position to the last polygon point;
  // drawing it twice erases it.
  void DrawRubberLine();
  // The mouse handlers work in client coordinates: Enter saves the user's
  // SelectionBase and sets imsbClientArea, Leave gives it back. Meanwhile
  // SwapSelectionBase exchanges the two around each user event.
  void EnterClientSelectionBase();
  void LeaveClientSelectionBase();
  void SwapSelectionBase();
  // The three selection events; the first two see the user's SelectionBase.
  void DoBeforeSelectionChange();
  void DoSelectionChanging();
  void DoSelectionChange();
  // Auto-scroll while the mouse is outside the shown image during a drag
  // (the gestures call it); true when the view scrolled.
  virtual bool AutoScrollAtBorder();

  // The selection stream (little-endian): mask size, points, polygon box,
  // Selected, the current layer's offset, mask depth, mask box, full flag,
  // mask rows. Placement 1 shifts a selection into a smaller bitmap, 2
  // keeps its place against the base image across a layer change.
  void SaveSelectionToStream(TStream& Stream) override;
  // False (selection unchanged, SelectionLoadError says why) on damage.
  bool LoadSelectionFromStream(TStream& Stream, int32_t Placement) override;
  std::string SelectionLoadError;
  // -- more selection declarations go here --

  // ======== Seams filled by interaction ========
  virtual void ShiftDragPoints(int32_t DX, int32_t DY);
  void SetTempCursor(TCursor Number);
  void RestoreCursor();
  void SetInteractionHint(const std::string& Text, int32_t X, int32_t Y, const std::string& Template);
  // Frames and grips of layer Index drawn onto the composed picture Dest
  // (called by the compositor with overlays on).
  virtual void DrawLayerBox(TIMBitmap& Dest, int32_t Index);
  virtual void DrawLayerGrips(TIMBitmap& Dest, int32_t Index);
  virtual void DrawRotationGrip(TIMBitmap& Dest, int32_t Index);
  virtual void GreyOutsideLayer(TIMBitmap& Dest, int32_t Index);
  // AutoScrollAtBorder scrolls while the mouse (GetCursorPos) is left,
  // right, above or below the shown image, one repaint per pass and at most
  // kAutoScrollPasses passes per call, so that a hugely zoomed image never
  // holds the window; the next mouse event goes on.
  static constexpr int32_t kAutoScrollPasses = 256;
  // Layer grips: the nine boxes of layer Index (0..3 the corners from top
  // left clockwise, 4..7 the middles of the left, right, top and bottom
  // sides, 8 the rotation centre), each 2 x LayerGripSize around its point.
  void GetLayerGripRects(int32_t Index, std::array<TRect, 9>& Rects);
  // The current layer's grip under a client point (edges included).
  TIMGrip LayerGripAt(int32_t X, int32_t Y);
  // The grip drag of the current layer to client point X, Y; KeepAspect
  // keeps the height/width ratio of the layer at the start of the drag.
  void ResizeLayerByGrip(int32_t X, int32_t Y, bool KeepAspect);
  // The user events of the gestures, each seeing the user's SelectionBase.
  void DoZoomIn(double& NewZoom);
  void DoZoomOut(double& NewZoom);
  void DoMouseInResizingGrip(TIMGrip Grip);
  void DoMouseInSel();
  // X, Y held as the press positions are kept: to the current layer's client
  // rectangle (right and bottom included), and to the shown image.
  TPoint ClampToCurrentLayer(int32_t X, int32_t Y);
  TPoint ClampToShownImage(int32_t X, int32_t Y);
  // The release of the left button ends its drag where the button came up:
  // when the last move handled stopped short of (X, Y), that point is
  // handled as the drag's last move first.
  void DragToRelease(TShiftState Shift, int32_t X, int32_t Y);
  // -- more interaction declarations go here --

  // ======== Transitions ========
  virtual void StopTransition();
  virtual bool TransitionRunning();
  // Makes the engine (the constructor calls it).
  void CreateTransitionEngine();
  // Frees the engine without stopping it (the destructor calls it).
  void FreeTransitionEngine();
  // Starting a transition takes two steps: PrepareTransition keeps the
  // picture shown now (stopping a running transition first); the caller
  // then changes the image; RunTransition composes the new picture and plays
  // Effect over Duration milliseconds on the client area. Effect and
  // Duration below 0 take TransitionEffect and TransitionDuration. False
  // when nothing starts (effect 0 or past 164, no client area); the view is
  // then repainted with the new picture.
  void PrepareTransition();
  bool RunTransition(int32_t Effect = -1, int32_t Duration = -1, TIMTransitionTiming Timing = tmLinear,
                     bool RefreshOnEnd = false);
  // Pan and zoom (effect 164) over Source (borrowed; it must live until the
  // transition stops) from rectangle Start to rectangle End.
  bool RunPanZoomTransition(TIMBitmap* Source, const TRect& Start, const TRect& End, int32_t Duration = -1,
                            TIMTransitionTiming Timing = tmLinear, bool RefreshOnEnd = false);
  struct TransitionEngineDeleter {
    void operator()(TIMTransitionEffects* Engine) const;
  };
  // -- more transition declarations go here --

  // ======== Services: components, alpha channel, navigator ========
  void SetNavigator(TImagingView* View);
  virtual void UpdateNavigator();
  // Hands the navigator what this view shows: the image, or with several
  // layers their composition (made again on each call).
  void ShowNavigatorPicture();
  // Called as the navigator's OnSelectionChanging: scrolls this view to the
  // navigator's selection.
  void NavigatorSelectionChanging(TObject* Sender);
  // -- more service declarations go here --

  // ======== Public state ========
  // Image and layers.
  std::vector<std::unique_ptr<TIMLayer>> Layers;
  int32_t LayersCurrent = 0;
  TIMBitmap* IMBitmap = nullptr;  // the current layer's bitmap
  TBitmap* Bitmap = nullptr;      // the TBitmap IMBitmap wraps while LegacyBitmap, else nullptr
  int32_t ImageWidth = 0;
  int32_t ImageHeight = 0;
  bool LayersSync = false;
  bool LayersDrawBox = false;
  int32_t LayersOutsideMode = 0;
  int32_t LayersOutsideValue = 60;
  int32_t LayersRotationQuality = 0;
  bool LayersAutoUndo = false;
  int32_t LayerGripSize = 5;
  int32_t LayerGripShape = 1;
  TColor LayerGripPenColor = clBlack;
  TColor LayerGripBrushColor = 0xBAFFFF;
  TBrushStyle LayerGripBrushStyle = bsSolid;
  int32_t MinLayerSize = 2;

  // Geometry.
  double ZoomX = 100;
  double ZoomY = 100;
  double ZoomFactorX = 1;     // ZoomX / 100
  double ZoomFactorInvX = 1;  // 100 / ZoomX
  double ZoomFactorY = 1;
  double ZoomFactorInvY = 1;
  int32_t ViewX = 0;
  int32_t ViewY = 0;
  int32_t ImageOffsetX = 0;
  int32_t ImageOffsetY = 0;
  int32_t ShownWidth = 0;
  int32_t ShownHeight = 0;
  int32_t ZoomedWidth = 0;
  int32_t ZoomedHeight = 0;
  TIMVisibleSource VisibleSource;
  std::unique_ptr<TIMZoomMaps> ZoomMaps;  // none until first built
  int32_t UpdateLockCount = 0;
  int32_t UpdateBlockCount = 0;
  double HScrollUnit = 1;  // zoomed pixels per scroll-bar unit
  double VScrollUnit = 1;
  bool HScrollBarShown = false;  // the view itself showed the bar
  bool VScrollBarShown = false;
  bool ScrollBarsAlwaysVisible = false;
  std::unique_ptr<TIMScrollBarParams> VScrollBarParams;
  std::unique_ptr<TIMScrollBarParams> HScrollBarParams;
  std::unique_ptr<TIMMouseWheelParams> MouseWheelParams;
  double MouseScrollRatio = 1.0;
  bool ZoomSelectionSameZoom = true;
  int32_t DelayZoomTicks = 4;
  int32_t DelayDisplayTicks = 2;
  int32_t DelayZoomCountdown = 0;
  int32_t DelayDisplayCountdown = 0;
  bool InUpdate = false;
  bool InNestedUpdate = false;
  // Counts the layouts begun and the bars the view hid outside a layout
  // (ZoomToFit): a layout whose bar calls let a size handler lay the view
  // out anew leaves the bars to that newer layout.
  uint32_t LayoutRuns = 0;
  int32_t LastUpdateClientWidth = -1;
  int32_t LastUpdateClientHeight = -1;
  int32_t LastBitmapWidth = -1;  // the current bitmap's size seen by the last Update
  int32_t LastBitmapHeight = -1;
  // The client area and image size the last layout was made for: a view
  // composing offscreen without a window lays out again when either differs.
  int32_t LaidOutClientWidth = -1;
  int32_t LaidOutClientHeight = -1;
  int32_t LaidOutImageWidth = -1;
  int32_t LaidOutImageHeight = -1;

  // Painting.
  std::unique_ptr<TIMBitmap> BackBuffer;
  bool BackBufferDirty = true;
  bool FullRepaint = true;
  bool UseDrawDib = false;
  bool OffscreenPaint = false;
  TColor GradientEndColor = clBlue;
  int32_t ChessboardSize = 16;
  TBrushStyle ChessboardBrushStyle = bsSolid;
  bool DisplayGrid = false;
  int32_t GridHighlightX = -1;
  int32_t GridHighlightY = -1;
  HDRAWDIB DrawDibContext = 0;
  TIMInteractionHint InteractionHint;
  std::array<uint8_t, 48> DrawDibHeader{};  // 40-byte header and one colour entry
  std::unique_ptr<TPicture> WallPaper;
  // How the last PaintToCanvas reached the window: 0 DrawDib, 1 BitBlt,
  // 2 StretchBlt at scale 1 (-1 before the first copy).
  int32_t LastCopyPath = -1;
  // The window the last PaintToCanvas copied to (video notices follow it).
  HWND LastPaintWindow = 0;
  // Set while a layer is resized by its grips: a magnifier then keeps its
  // bitmap's size until the drag ends.
  bool LayerResizeDragging = false;

  // Selection.
  bool Selected = false;
  std::unique_ptr<TIMMask> SelectionMask;
  int32_t SelectionMaskDepth = 1;
  int32_t SelectionMaskValue = 1;
  std::vector<std::unique_ptr<TIMSelectionPolygon>> SelectionPolygons;
  std::vector<std::vector<uint8_t>> SelectionStack;  // saved selection streams
  std::unique_ptr<TTimer> SelectionTimer;
  double SelectionAspectRatio = -1;
  int32_t SelectionFixedWidth = 100;
  int32_t SelectionFixedHeight = 100;
  TColor SelectionColor = clBlack;
  TColor SelectionColor2 = clWhite;
  int32_t SelectionGripSize = 5;
  TColor SelectionGripPenColor = clBlack;
  TColor SelectionGripBrushColor = 0xBAFFFF;
  TBrushStyle SelectionGripBrushStyle = bsSolid;
  bool SelectionMidGrips = true;
  int32_t AntsPhase = 0;
  int32_t AntsIntervalFactor = -20;
  int32_t MagicWandTolerance = 15;
  int32_t MagicWandMode = 0;
  bool MagicWandDilate = false;
  bool ForceSquareSelection = false;
  bool EnableMultiSelection = true;
  std::unique_ptr<TBitmap> PixelBitmap;  // 1 x 1 for single outline pixels
  bool EnableSelectionDrawing = true;
  bool DelaySelectionDisplay = true;
  // Gesture state shared by the selection operations and the mouse handlers.
  bool PolygonDrawing = false;  // a polygon (or lasso) is being drawn
  bool LassoDrawing = false;    // ... started in miSelectLasso
  bool RectDragging = false;
  bool EllipseDragging = false;
  TIMGrip GripDragging = imNone;    // the selection grip being dragged
  int32_t SelectionMoving = -1;     // 0 while the selection is dragged
  bool SelectionMaskMoving = false;  // the mask is rebuilt from the polygon at the end
  bool AutoScrolling = false;       // AutoScrollAtBorder runs
  TPoint DownPoint;         // button down, clamped to the current layer's client rectangle
  TPoint DownPointShown;    // button down, clamped to the shown image
  TPoint LastMousePos;      // client coordinates
  TPoint PrevMousePos;      // previous, clamped
  TPoint PrevRawMousePos;   // previous, as received
  // The left button went down on the view and has not come up: a move
  // carrying the held button drags, also one handled after the release was
  // reported (the window system queued it before the release).
  bool LeftButtonHeld = false;
  TPoint DownViewOrigin;    // ViewX, ViewY at button down
  int32_t DownPointCount = 0;  // points of the view's polygon at button down
  TRect GripStartBox;          // the polygon box when a grip drag started
  TIMSelectionBase UserSelectionBase = imsbClientArea;
  bool ClientSelectionBase = false;  // between Enter/LeaveClientSelectionBase

  // Interaction.
  bool HasOwner = false;
  TCursor ShownCursor = 1785;
  bool CursorApplied = false;  // the user cursor is applied at the first paint
  int32_t MovingLayer = -1;    // the layer being dragged
  int32_t RotatingLayer = -1;  // the layer being rotated
  int32_t MovingPivot = -1;    // the layer whose rotation centre is dragged
  TIMGrip LayerGripDragging = imNone;
  bool LayerUndoSaved = false;  // this layer drag has its undo entry
  TRect LayerRectAtDown{};      // the current layer's ClientRect when its grip drag began
  std::array<TPoint, 4> LayerFrameAtDown{};
  TResampleFilter SavedZoomFilter = rfNone;  // given back at button up
  struct GestureDeleter {
    void operator()(TIMGesture* Gesture) const;
  };

  // Services.
  TImagingView* Navigator = nullptr;
  bool NavigatorReentry = false;
  // The layers composed for the navigator (several layers only), and the
  // flag that keeps composing (which lays this view out) from starting again.
  std::unique_ptr<TIMBitmap> NavigatorComposition;
  bool NavigatorComposing = false;
  uint8_t TransitionEffect = 0;
  int32_t TransitionDuration = 1000;
  // The transition engine; nullptr only while the view is made or freed.
  std::unique_ptr<TIMTransitionEffects, TransitionEngineDeleter> Transitions;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  // A window made after the picture was set lays the picture out.
  void CreateWnd() override;
  void WMSize(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void WMPaint(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;
  void WMNCPaint(TMessage& Message) override;
  void WMHScroll(TMessage& Message) override;
  void WMVScroll(TMessage& Message) override;
  void WMMouseWheel(TMessage& Message) override;
  void CMWantSpecialKey(TMessage& Message) override;
  virtual void WMLButtonDblClk(TMessage& Message);
  virtual void IMVMIoRefresh(TMessage& Message);
  virtual void IMVMDShowNewFrame(TMessage& Message);
  virtual void IMVMDShowEvent(TMessage& Message);
  virtual void IMVMIoProgress(TMessage& Message);
  virtual void IMVMIoFinishWork(TMessage& Message);
  // Mouse and keys (filled by interaction).
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(uint32_t& Key) override;

 private:
  bool legacyBitmap_ = true;
  TResampleFilter zoomFilter_ = rfNone;
  TScrollStyle scrollBars_ = ssBoth;
  TIMSelectionOptions selectionOptions_{71};
  bool center_ = true;
  TIMMouseInteract mouseInteract_;
  // The gesture of the left button, chosen at its press, until its release.
  std::unique_ptr<TIMGesture, GestureDeleter> gesture_;
  TIMBackgroundStyle backgroundStyle_ = imbsSolid;
  bool enableAlphaChannel_ = true;
  bool drawVersion_ = false;
  TIMWallPaperStyle wallPaperStyle_ = imwoNormal;
  bool flatScrollBars_ = false;
  TCursor userCursor_ = 1785;
  TIMProgressEvent onProgress_;
  TNotifyEvent onFinishWork_;
  TIMSaveUndoEvent onSaveUndo_;
  std::unique_ptr<TImagingIO> io_;
  std::unique_ptr<TImagingProc> proc_;
};
