// The vector-object control: the display control with a layer of objects
// (lines, boxes, ellipses, arcs, bitmaps, texts, rulers, polylines, angles,
// memos, labelled lines, plug-ins) over the image, in bitmap coordinates.
// Its methods live by subject: imvect.cpp (properties, events, lifecycle),
// imvecttable.cpp (the object table, selection, shared bitmaps),
// imvectfile.cpp (the IMV and layers-and-objects streams),
// imvectgeometry.cpp (hit tests and geometry), imvectmeasure.cpp (measuring),
// and each kind's own in its imvectkind_<name>.cpp (imvectkinds.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/view/display/imagingview.h"
#include "imaging/view/vect/imvectrecord.h"
#include "imaging/view/vect/imvectstore.h"

class TIMCanvas;
class TIMEdit;
class TIMTextControl;
class TIMVFileObjects;

// The single-line editor over a text object, made when first asked for:
// making an edit box measures its font, which starts the font engine (its
// configuration, the font files); a control that never edits a text object
// needs none of that, and a picture shows sooner without it.
class TIMVTextEditorSlot {
 public:
  TIMVTextEditorSlot();
  ~TIMVTextEditorSlot();
  TIMVTextEditorSlot(const TIMVTextEditorSlot&) = delete;
  TIMVTextEditorSlot& operator=(const TIMVTextEditorSlot&) = delete;
  // The editor, made (hidden) on the first call.
  TIMEdit* get();
  TIMEdit* operator->() { return get(); }
  TIMEdit& operator*() { return *get(); }
  // Whether the editor was made.
  bool Made() const { return edit_ != nullptr; }

 private:
  std::unique_ptr<TIMEdit> edit_;
};
struct TIMVDrawContext;

// Interactions of the layer, a 32-bit set (bit n = value n).
enum TIMVInteractionItems : uint8_t {
  viMeasureArea = 0,
  viMeasurePerimeter = 1,
  viCreateLine = 2,
  viCreateBox = 3,
  viCreateEllipse = 4,
  viCreateBitmap = 5,
  viCreateText = 6,
  viEditObjects = 7,
  viMeasureLength = 8,
  viCreateRuler = 9,
  viCreatePolyline = 10,
  viCreateAngle = 11,
  viCreateMemo = 12,
  viCreateLabelledLine = 13,
  viEditPolylinePoints = 14,
  viNeedDrag = 15,
  viCreatePlugin = 16
};
using TIMVInteractions = TIMEnumSet<TIMVInteractionItems, uint32_t>;
// The creation and editing interactions that a non-empty view interaction
// set switches off: the bits that make objects (each kind's row names its
// own), object and polyline-point editing, and the length measure; the
// area and perimeter measures and viNeedDrag stay.
uint32_t VectInteractRemovedByView();

enum TIMVUndoMode : uint8_t { imumSeparated, imumShared };

using TIMUserSelectObject = std::function<void(TObject* Sender, ObjectHandle hobj)>;
using TIMVMeasureHintEvent = std::function<void(TObject* Sender, std::string& Text, double Value)>;
using TIMVDragLenEndEvent = std::function<void(TObject* Sender, double Value)>;
using TIMVNewObject = std::function<void(TObject* Sender, ObjectHandle hobj)>;
using TIMVObjectMoveResizeEvent =
    std::function<void(TObject* Sender, ObjectHandle hobj, int32_t Grip, int32_t& OffsetX, int32_t& OffsetY)>;
using TIMVObjectClickEvent = std::function<void(TObject* Sender, ObjectHandle hobj)>;
using TIMDrawObjectEvent = std::function<void(TObject* Sender, ObjectHandle hobj, TBitmap& Destination,
                                              const TRect& DestRect, bool DrawingAlpha, bool& Handled)>;

// One slot of the shared bitmaps: objects refer to it by index.
struct TIMVSharedBitmap {
  std::unique_ptr<TIMBitmap> Bitmap;  // nullptr: a free slot
  int32_t UseCount = 0;
};

// A clipboard block of objects is refused above this size: it is read whole
// into memory, and real selections with their pictures take far less.
inline constexpr int64_t kMaxObjectsBlock = int64_t{256} << 20;
// Objects pasted over objects of the same kind and place move on by this
// many bitmap pixels, up to this many steps.
inline constexpr int32_t kPasteStep = 8;
inline constexpr int32_t kPasteMaxSteps = 64;

// One picture slot as an object stream stores it: the picture and the
// number of objects that use it (0: no picture follows).
struct TIMVStreamSlot {
  TIMBitmap* Bitmap = nullptr;
  int32_t Count = 0;
};

// Containers of a stored file nest at most this deep: real files use one
// level; the cap keeps a crafted file from exhausting the stack.
inline constexpr int32_t kMaxContainerDepth = 16;
// The filled ellipse hit test walks one radius per pixel of the smaller
// radius's circumference. Radii from a file may be absurd, and the test runs
// on every mouse move: the walk stops at this many points, far above any
// ellipse that fits on a screen (a radius of over 10,000 pixels).
inline constexpr int32_t kMaxEllipseHitPoints = 65536;

class TImagingVect : public TImagingView {
 public:
  explicit TImagingVect(TComponent* AOwner = nullptr);
  ~TImagingVect() override;

  bool IsVectView() const override { return true; }

  // ======== Published properties ========
  TIMUnits GetMUnit() const { return mUnit_; }
  void SetMUnit(TIMUnits Value);
  int32_t GetFloatDigits() const { return floatDigits_; }
  void SetFloatDigits(int32_t Value);
  int32_t GetFloatPrecision() const { return floatPrecision_; }
  void SetFloatPrecision(int32_t Value);
  bool ShareBitmaps = true;
  bool GetZoomObjectsWidth() const { return zoomObjectsWidth_; }
  void SetZoomObjectsWidth(bool Value);
  TResampleFilter GetBitmapResampleFilter() const { return bitmapResampleFilter_; }
  void SetBitmapResampleFilter(TResampleFilter Value);
  int32_t ObjUndoLimit = 1;
  bool ObjAutoUndo = false;
  bool GetObjAntialias() const { return objAntialias_; }
  void SetObjAntialias(bool Value);
  bool SelectOnMouseDown = true;
  TPicture& GetObjGripImage() { return *objGripImage_; }
  // Takes a copy of Value's graphic; a graphic sets GripSize to half its
  // larger side.
  void SetObjGripImage(const TPicture& Value);
  TIMVUndoMode ObjUndoMode = imumSeparated;

  TNotifyEvent OnSelectObject;
  TIMUserSelectObject OnUserSelectObject;
  TIMUserSelectObject OnUserDeselectObject;
  TIMVMeasureHintEvent OnMeasureHint;
  TNotifyEvent OnVectorialChanged;
  TNotifyEvent OnBeforeVectorialChanged;
  TIMVDragLenEndEvent OnDragLenEnd;
  TIMVNewObject OnNewObject;
  TIMVObjectMoveResizeEvent OnObjectMoveResize;
  TIMVObjectClickEvent OnObjectClick;
  TIMVObjectClickEvent OnObjectDblClick;
  TIMVObjectClickEvent OnObjectOver;
  TKeyEvent OnTextKeyDown;
  TNotifyEvent OnActivateTextEdit;
  TNotifyEvent OnDeactivateTextEdit;
  // Kept as the memo editor's mouse-select event.
  void SetOnTextEditCursorMoved(TNotifyEvent Value);
  TNotifyEvent GetOnTextEditCursorMoved() const;
  TIMDrawObjectEvent OnBeforeDrawObject;
  TIMDrawObjectEvent OnAfterDrawObject;

  // The layer's interactions. A non-empty view interaction set removes the
  // creation and editing ones (SetMouseInteract).
  TIMVInteractions GetVectInteract() const { return VectInteract; }
  void SetVectInteract(TIMVInteractions Value) { VectInteract = Value; }

  // ======== Overridden slots ========
  void SetDpiX(int32_t Value) override;
  void SetDpiY(int32_t Value) override;
  void SetMouseInteract(TIMMouseInteract Value) override;
  // nullptr clears the objects; another vector control: its image (as the
  // display control copies it), then a copy of its objects and scale.
  void Assign(TObject* Source) override;

  // ======== New virtual operations ========
  virtual void DoVectorialChanged();
  // Places and formats the text editor over the edited object
  // (imvecttextedit.cpp).
  virtual void UpdateTextEditor();
  virtual void DoObjectMoveResize(ObjectHandle hobj, int32_t Grip, int32_t& OffsetX, int32_t& OffsetY);
  virtual void DoObjectClick(ObjectHandle hobj);
  virtual void DoObjectDblClick(ObjectHandle hobj);
  virtual void DoObjectOver(ObjectHandle hobj);
  virtual void SetDrawObjectsInOnePass(bool Value);
  virtual void DoBeforeVectorialChanged();
  virtual void DoNewObject(ObjectHandle hobj);
  virtual void DoUserSelectObject(ObjectHandle hobj);
  virtual void DoUserDeselectObject(ObjectHandle hobj);
  bool GetDrawObjectsInOnePass() const { return DrawObjectsInOnePass; }

  // What CancelInteraction ends: text editing (EndTextEdit, edited object
  // -1; imvecttextedit.cpp) and a creation or drag of the mouse
  // (imvectmouse.cpp).
  void EndTextEditing();
  void CancelDrag();

  // ======== Object table ========
  // The record of a handle: -1 the template, -2 the newest object, 0 ..
  // count - 1 the objects; nullptr for -3 and -4. Any other handle raises the
  // list-index error.
  TIMVItemRecord* GetRecord(ObjectHandle hobj);
  // Appends a deep copy of Source; the new handle.
  ObjectHandle AppendObject(const TIMVItemRecord& Source);
  void FreeRecordData(TIMVItemRecord& Record);
  void FreeMemoData(TIMVItemRecord& Record);
  void FreeAllObjects();
  void ClearObjects();
  int32_t ObjectCount() const { return static_cast<int32_t>(ObjectTable.size()); }
  // Room reserved in the object table (grows in steps of 512 plus 10).
  size_t ObjectCapacity() const { return ObjectTable.capacity(); }
  size_t DrawOrderCapacity() const { return DrawOrder.capacity(); }
  // Takes an object out of the drawing and the selection and frees its
  // data; its handle is not given again (the record stays as an empty,
  // invisible slot). Nothing for a handle that names no drawn object.
  void RemoveObject(ObjectHandle hobj);
  ObjectHandle CopyObjectTo(ObjectHandle hobj, TImagingVect& Dest);
  void CopyObjectsTo(TImagingVect& Dest);
  // The font's record (with its colour as PenColor); Update unless -1.
  void SetObjectFont(ObjectHandle hobj, const TFont& Font);
  // The caller's block is copied; SetObjectUserDataLen cuts or zero-extends it.
  void SetObjectUserData(ObjectHandle hobj, const void* Data, int32_t Len);
  void SetObjectUserDataLen(ObjectHandle hobj, int32_t Len);
  TFontStyles GetObjectFontStyles(ObjectHandle hobj);
  void SetScaleFactor(double Value);
  double GetScaleFactor() const { return ScaleFactor; }
  // Ends text editing and any creation or drag under way.
  void CancelInteraction();

  // ======== Selection ========
  void SelectObject(ObjectHandle hobj);
  void SelectObjectNotify(ObjectHandle hobj);
  bool IsObjectSelected(ObjectHandle hobj) const;
  void DeselectObject(ObjectHandle hobj);
  void DeselectAll();
  void DeselectAllAndUpdate();
  int32_t SelectedObjectCount() const { return static_cast<int32_t>(SelectedObjects.size()); }

  // ======== Shared bitmaps ========
  TIMBitmap* GetSharedBitmap(int32_t Index);
  void SetObjectBitmap(ObjectHandle hobj, TIMBitmap* Bitmap);
  void ShareBitmapIndex(ObjectHandle hobj, int32_t Index);
  void SetObjectIcon(ObjectHandle hobj, uintptr_t IconId, int32_t Width, int32_t Height);
  void ReleaseBitmap(int32_t Index);
  int32_t FreeBitmapSlot();
  int32_t FindSameBitmap(TIMBitmap& Bitmap);
  void CompactBitmaps();
  int32_t SharedBitmapCount() const { return static_cast<int32_t>(SharedBitmaps.size()); }

  // ======== Object undo ========
  void AutoUndoAtPress();
  // One undo step now: in the own list or the processing component's, as
  // ObjUndoMode says.
  void SaveUndoStep();
  void SaveObjUndo();
  void PushObjUndo(std::unique_ptr<TMemoryStream> Stream);
  void DropNewestObjUndo();
  void ClearObjUndo();
  bool UndoSaved = false;

  // ======== Files (imvectfile.cpp) ========
  // Writes every object as an IMV stream at the stream's position.
  void SaveObjectsToStream(TStream& Stream) override;
  // Replaces the objects with those of the IMV stream at the position. The
  // whole stream is read and checked first: False, with the objects as they
  // were and LoadError saying why, when it is not an IMV stream or damaged.
  bool LoadObjectsFromStream(TStream& Stream) override;
  // False for an empty name; a file that cannot be opened raises.
  bool LoadObjectsFromFile(const std::string& FileName);
  bool LoadLayersAndObjectsFromStream(TStream& Stream) override;
  bool LoadLayersAndObjectsFromFile(const std::string& FileName);
  // (0, 0, R, B): R and B one past the largest corner over all objects
  // (removed ones do not count).
  void GetObjectsExtent(TRect& Rect);
  // Sizes the image to the objects' extent on a white, fully transparent
  // canvas; False (nothing changed) when the extent exceeds the pixel budget.
  bool SizeImageToObjects() override;
  // An IMV stream of the given objects (in that order) and pictures: each
  // slot is written with its count; SlotOf renumbers the objects' picture
  // indexes (empty: kept as they are).
  void WriteObjectsStream(TStream& Stream, const std::vector<TIMVStreamSlot>& Slots,
                          const std::vector<ObjectHandle>& Handles, const std::vector<int32_t>& SlotOf);
  // The record of hobj (-3: all objects in drawing order; -1, -2: nothing).
  void WriteObjectRecord(TStream& Stream, ObjectHandle hobj);
  // Reads one record of the given version at the stream's position and
  // appends it; the new handle, -4 for a container. KeepIndexes false drops
  // the stored bitmap index. A damaged record raises EReadError.
  ObjectHandle ReadObjectRecord(TStream& Stream, uint8_t Version, bool KeepIndexes);
  // Why the last load gave False ("" after a success).
  std::string LoadError;
  // Warnings of the last load (for example a memo read as CP1252).
  std::vector<std::string> LoadWarnings;
  // The largest object picture and image a stored file may bring, in pixels.
  int64_t ObjectsPixelBudget = kMaxImagePixels;

  // ======== Clipboard (imvectclip.cpp) ========
  // The selected objects with the pictures they use on the clipboard under
  // "IMAGING VECT"; false when nothing is selected or the clipboard cannot
  // be had.
  bool CopyObjectsToClipboard();
  // Copies, then removes the selected objects (one undo step first).
  bool CutObjectsToClipboard();
  // Appends the clipboard's objects and selects them (one undo step first);
  // false, with nothing changed, when the clipboard holds no sound block.
  bool PasteObjectsFromClipboard();
  // The block for the given objects (in drawing order), and the paste of
  // a block, apart from the clipboard.
  std::vector<uint8_t> EncodeObjectsBlock(const std::vector<ObjectHandle>& Handles);
  bool PasteObjectsBlock(const uint8_t* Data, size_t Size);

  // ======== Hit tests and geometry (imvectgeometry.cpp) ========
  ObjectHandle FindObjectAt(int32_t BX, int32_t BY, bool SelectableOnly, double& Distance);
  ObjectHandle FindObjectAtClient(int32_t X, int32_t Y, double& Distance);
  double ObjectDistance(TIMVItemRecord& Record, int32_t BX, int32_t BY);
  // The client box of an object as the drawing places it.
  void ObjectClientBox(const TIMVItemRecord& Record, int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2);
  int32_t GripAt(int32_t X, int32_t Y, int32_t& Grip);
  bool GripHit(int32_t GX, int32_t GY, int32_t X, int32_t Y);
  void SelectInRect(ObjectHandle hobj, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  void MoveObject(ObjectHandle hobj, int32_t DX, int32_t DY);
  void ResizeObject(ObjectHandle hobj, int32_t Grip, bool KeepAspect, int32_t DX1, int32_t DY1, int32_t DX2,
                    int32_t DY2);
  TRect SelectedBounds();
  void AddPolylinePoint(ObjectHandle hobj, int32_t X, int32_t Y);
  void PolylineScale(const TIMVItemRecord& Record, double& FX, double& FY);
  void RefitPolyline(TIMVItemRecord& Record);
  int32_t PolylinePointAt(int32_t X, int32_t Y);
  int32_t PolylineSegmentAt(int32_t X, int32_t Y);
  // The single selected object when it is a polyline, or nullptr.
  TIMVItemRecord* SoleSelectedPolyline();
  static int32_t PlacedAngleCount(const TPoint* Points);

  // ======== Measuring (imvectmeasure.cpp) ========
  void ComputeUnitScale(double& UX, double& UY, uint8_t Unit);
  double SelectionPerimeter();
  double SelectionArea();
  void ShowMeasureHint(int32_t X, int32_t Y);
  void HideMeasureHint();
  void RefreshMeasureHint(int32_t X, int32_t Y);
  // The number as the measure texts show it (fixed, FloatPrecision,
  // FloatDigits).
  std::string FormatMeasure(double Value) const;
  double LastMeasure = 0;
  bool HintVisible = false;
  int32_t HintX = 0;
  int32_t HintY = 0;
  // Where a length measure started, bitmap-independent client pixels.
  int32_t MeasureStartX = 0;
  int32_t MeasureStartY = 0;
  // The bitmap point under the mouse, for the open polygon's last segment.
  int32_t MouseBitmapX = 0;
  int32_t MouseBitmapY = 0;
  // The view is adding points to a polygon selection.
  bool BuildingPolygon = false;

  // ======== Drawing (imvectdraw.cpp, imvectdraw_shapes.cpp, imvectdraw_grips.cpp) ========
  // The layers, then the objects: into the back buffer (overlays on) with
  // the grips of the selected ones; into a flattened picture (overlays off)
  // at 1:1 without them.
  void DrawLayers(TIMBitmap& Dest, uint8_t* const* DestRows, bool DrawOverlays, bool DrawBackground,
                  const TRect* ClipRect) override;
  // Fast drawing while the primary button is down, then the measure hint.
  void Paint() override;
  void DrawObjectsOnto(TBitmap& Dest);
  // The objects into a flattened picture of any storage and format, at 1:1,
  // without grips or marks (imvectdraw_flat.cpp). Pixels an object changed
  // become opaque in the picture's alpha channel.
  void DrawObjectsFlat(TIMBitmap& Dest);
  // hobj -1: every object in drawing order.
  void DrawAllObjects(TIMBitmap* ViewBitmap, bool ViewFlag, ObjectHandle hobj, bool Antialias, TBitmap& Dest);
  // True when the object was visible and drawn (or handed to the events).
  bool DrawObject(TIMVItemRecord& Record, ObjectHandle hobj, bool DrawingAlpha, int32_t S, TIMBitmap* WorkBitmap,
                  bool ViewFlag, bool ClipTest, TBitmap& Dest);
  int32_t ScaledPenWidth(const TIMVItemRecord& Record, double ZX, double ZY) const;
  // A bitmap coordinate as drawn at scale S (with or without the view).
  int32_t ToClientX(int32_t V, int32_t S, bool ViewFlag);
  int32_t ToClientY(int32_t V, int32_t S, bool ViewFlag);
  void DrawLineEnd(TIMVDrawContext& C, TIMVItemRecord& Record, TPoint Tip, TPoint Other, int32_t Shape,
                   int32_t Width, int32_t Length);
  void DrawBitmapObject(TIMVDrawContext& C, TIMVItemRecord& Record);
  void DrawGrip(TCanvas& Canvas, TIMCanvas& IMCanvas, int32_t X, int32_t Y);
  void DrawObjectGrips(TCanvas& Canvas, TIMVItemRecord& Record);
  void DrawSelectionGrips(TCanvas& Canvas);
  void DrawPolylineHandles(TCanvas& Canvas);
  // Objects are drawn without anti-aliasing and the alpha path while the
  // primary button is held.
  bool FastDrawing = false;
  // The fast-draw timer's tick: with the left button up, fast drawing ends
  // and the view repaints in full quality.
  void FastDrawTick();
  // The alpha work bitmap at w x h (kept while the size stays): false, with
  // none, when it passes AlphaWorkPixelBudget or cannot be had; the caller
  // then draws straight onto the destination without the alpha effects.
  bool EnsureAlphaWorkBitmap(int32_t W, int32_t H);
  // One object through the work bitmap at scale S (per-object mode: S 1).
  void DrawThroughWorkBitmap(TIMVItemRecord& Record, ObjectHandle hobj, int32_t S, bool OnePass, bool ViewFlag,
                             TBitmap& Dest);
  // The kind drawers behind DrawObject (the canvas and corners in C).
  void DrawObjectKind(TIMVDrawContext& C, TIMVItemRecord& Record, ObjectHandle hobj);
  void DrawPolylineObject(TIMVDrawContext& C, TIMVItemRecord& Record);
  // The part of the work bitmap (inclusive) that drawing the object at
  // scale S can touch.
  TRect WorkReach(const TIMVItemRecord& Record, int32_t S, bool ViewFlag, int32_t W, int32_t H);
  // -- more drawing declarations go here --

  // ======== Drawing texts, rulers and angles (imvectdraw_text.cpp, imvectdraw_measure.cpp) ========
  void DrawLabelBox(TIMVDrawContext& C, TIMVItemRecord& Record);
  void DrawTextObject(TIMVDrawContext& C, TIMVItemRecord& Record, ObjectHandle hobj);
  void DrawMemoObject(TIMVDrawContext& C, TIMVItemRecord& Record, ObjectHandle hobj);
  // Extends Bounds by what it draws; Value -1 measures from the points.
  void DrawRuler(TIMCanvas& Canvas, TPoint P1, TPoint P2, const TLogFont* Font, double InvZX, double InvZY,
                 uint8_t RulerLabel, int32_t Width, TColor Color, uint8_t RulerUnit, double Value, TRect& Bounds);
  void DrawAngle(TIMVDrawContext& C, TIMVItemRecord& Record);
  // -- more text drawing declarations go here --

  // ======== Editing with the mouse (imvectmouse*.cpp) ========
  void SelectByClick(TShiftState Shift, int32_t X, int32_t Y, bool AtPress);
  void DrawLiveRuler();
  void DrawLiveAngle();
  void ShiftDragPoints(int32_t DX, int32_t DY) override;
  void SelectRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Operation) override;
  void AddSelectionPoint(int32_t X, int32_t Y) override;
  // The left button belongs to the layer, not to the view's own modes,
  // whenever a creation or editing interaction is set (the view's modes run
  // for the gestures the layer does not take); see imvectmouse.cpp.
  bool LayerTakesMouse() const { return (VectInteract.bits() & VectInteractRemovedByView()) != 0; }
  // The press position of the gesture, client coordinates clamped to the
  // shown image (the view keeps it and moves it when it scrolls).
  TPoint& DragStart() { return DownPointShown; }
  // XOR outlines (pen mode NOT, width 1) on the window: each draws its shape
  // and remembers it; EraseXorFeedback draws the remembered shape once more,
  // which gives the window its pixels back.
  void XorLine(TPoint A, TPoint B);
  void XorRect(TPoint A, TPoint B);
  void XorEllipse(TPoint A, TPoint B);
  void EraseXorFeedback();
  // Paints the window now from a freshly composed picture (objects and
  // grips), the XOR outline taken away first.
  void RepaintNow();
  // The step at the release: the undo step of the press is dropped when the
  // gesture changed nothing.
  void DropUnneededUndo();
  // The steps the kinds made over several presses take (imvectkind_*.cpp):
  // the last press of such an object selects and announces it and ends the
  // creation; between the presses a kind drawn live follows the mouse.
  void FinishMultiClickObject(ObjectHandle h);
  void MoveLive(TShiftState Shift, TPoint P);
  // -- more mouse editing declarations go here --

  // ======== Editing texts in place (imvecttextedit.cpp) ========
  void StartTextEdit();
  // Stores the edited text and hides the editor; the edited object stays.
  void EndTextEdit();
  bool IsEditingText() const { return EditedObject >= 0; }
  // Sizes a text object's box to hold Text as the drawing places it at the
  // zoom shown: with AutoSize the width is the text's (one "M" more while
  // Typing), otherwise the box only grows; a font of its own height
  // makes the box at least as tall as the text.
  void FitTextBox(TIMVItemRecord& R, const std::string& Text, bool Typing);
  void Update() override;
  void DoViewChange(int32_t Change) override;
  // -- more text editing declarations go here --

  // ======== Fields ========
  TIMVInteractions VectInteract;
  TIMVItemRecord Template;
  // Records keep their addresses while the table grows (imvectstore.h).
  TIMVObjectTable ObjectTable;
  std::vector<ObjectHandle> DrawOrder;
  std::vector<ObjectHandle> SelectedObjects;
  std::vector<TIMVSharedBitmap> SharedBitmaps;
  double ScaleFactor = 1.0;
  double UnitPerPixelX = 1.0;
  double UnitPerPixelY = 1.0;
  bool DrawObjectsInOnePass = false;
  TIMVTextEditorSlot TextEditor;
  std::unique_ptr<TIMTextControl> MemoEditor;
  ObjectHandle EditedObject = -1;
  int32_t GripSize = 5;
  uint8_t GripShape = 1;  // 0 square, 1 circle
  std::unique_ptr<TPen> GripPen;
  std::unique_ptr<TBrush> GripBrush;
  std::unique_ptr<TFont> HintFont;
  std::unique_ptr<TBrush> HintBrush;
  TColor HintLightColor = 0xFFFFFF;
  TColor HintDarkColor = 0x808080;
  std::unique_ptr<TBitmap> HintBackground;
  std::vector<std::unique_ptr<TMemoryStream>> ObjUndoList;
  std::unique_ptr<TTimer> FastDrawTimer;
  std::unique_ptr<TIMBitmap> AlphaWorkBitmap;
  // The largest work bitmap (destination size times the drawing scale), in
  // pixels; a larger one is not made.
  int64_t AlphaWorkPixelBudget = kMaxImagePixels;
  // Objects drawn through the work bitmap, and the blends of it onto the
  // destination, since the control was made (read by tests and benchmarks).
  int64_t AlphaPathObjects = 0;
  int64_t AlphaBlends = 0;
  // The part of the work bitmap (inclusive corners; empty while Left >
  // Right) whose alpha plane may hold something other than 0.
  TRect AlphaWorkDirty{0, 0, -1, -1};
  // -- more drawing fields go here --
  // Mouse editing: the gesture under way.
  uint8_t CreatingKind = 0;     // kind being created, 0 none
  int32_t DraggedGrip = 0;      // 0 none, 1 .. 12
  TPoint CurrentPos{0, 0};      // last mouse position used by the gesture (client)
  TPoint LastMouse{0, 0};       // last position MouseMove was given
  TPoint AccumulatedOffset{0, 0};  // bitmap offset applied so far in this drag
  ObjectHandle PolyHandle = -1;    // polyline being created
  TPoint LastPolyPoint{0, 0};      // its last point (client)
  ObjectHandle AngleHandle = -1;   // angle being created
  int32_t DraggedPoint = -1;       // polyline point being dragged
  int32_t InsertAfter = -1;        // polyline segment that receives a point at the release
  bool DeferredToggle = false;     // the release decides the selection change
  bool DoubleClickSeen = false;    // the next MouseMove is ignored
  ObjectHandle ObjectUnderMouse = -1;  // for plug-in enter and leave
  // The XOR outline on the window: 0 none, 1 line, 2 rectangle, 3 ellipse.
  uint8_t XorShape = 0;
  TPoint XorFrom{0, 0}, XorTo{0, 0};
  // Own undo steps the press's step pushed out of a full list: given back
  // when that step is dropped at the release, freed when it is kept.
  std::vector<std::unique_ptr<TMemoryStream>> UndoHeldAtPress;
  // The press really added an undo step (a limit of 0 adds none).
  bool UndoStepAtPress = false;
  // -- more mouse editing fields go here --
  // The editing under way: the object an editor holds (-1 none; ending
  // works on it even when EditedObject was changed meanwhile) and whether
  // that editor is the memo editor.
  ObjectHandle TextEditActive = -1;
  bool TextEditIsMemo = false;
  // While a memo is edited its text, format records and indexes are lent
  // from this record of the control's own, not from the table: the table
  // moves its records when it grows, and the loan must not point into it.
  TIMVItemRecord EditedMemoData;
  struct TIMVMemoLoanDeleter {
    void operator()(class TIMVMemoLoan* Loan) const;
  };
  std::unique_ptr<TIMVMemoLoan, TIMVMemoLoanDeleter> MemoLoan;
  // Set by the destructor: the edit then ends without resizing the object
  // or taking the focus.
  bool DestroyingControl = false;
  // -- more text editing fields go here --
  // Interaction state kept here for the editing with the mouse.
  bool BeforeChangeFired = false;
  bool ChangedSinceMouseDown = false;
  bool Dragging = false;

 protected:
  void WMSize(TMessage& Message) override;
  // Mouse editing (imvectmouse*.cpp).
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // A paint through the window system takes the XOR outline away first, so
  // that it is never drawn twice over fresh pixels.
  void WMPaint(TMessage& Message) override;
  // Draws a shape of the XOR outline (1 line, 2 rectangle, 3 ellipse).
  void XorShapeOn(uint8_t Shape, TPoint A, TPoint B);
  // The steps of the three handlers, by subject.
  void InheritedMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void InheritedMouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void InheritedMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void UndoAtPress();
  bool PressCreate(TShiftState Shift, TPoint C);
  void PressEdit(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, TPoint C);
  void MoveCreating(TShiftState Shift, TPoint P);
  void MoveGrip(TShiftState Shift, TPoint P);
  void MovePolylinePoint(TPoint P);
  void MoveRubberBand(TShiftState Shift, TPoint P);
  void MoveFree(TShiftState Shift, TPoint P);
  void ReleaseCreate();
  void ReleaseEdit(TShiftState Shift, int32_t X, int32_t Y, bool Moved);
  void UpdateGripCursor(TShiftState Shift, int32_t X, int32_t Y);
  void PluginMouseMove(TShiftState Shift, int32_t X, int32_t Y);
  TIMVPluginObject* PluginAt(int32_t X, int32_t Y, ObjectHandle& Handle);
  // The bitmap offset of the mouse from the drag start; the step since the
  // last call is returned and added to AccumulatedOffset.
  TPoint TakeDragStep(TPoint P);
  // -- more protected mouse editing declarations go here --
  // Keys and focus (imvecttextedit.cpp).
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void WMKeyDown(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  // The editors' handlers.
  void TextEditorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void TextEditorChange(TObject* Sender);
  void MemoEditorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  // The control's font takes the character set of the user's language
  // (Greek 161, Russian 204); other languages leave it as it is.
  void ApplyLocaleCharset();
  // -- more protected text editing declarations go here --

 private:
  friend class TIMVFileObjects;
  // AppendObject with or without its shared-bitmap step.
  ObjectHandle AppendRecord(const TIMVItemRecord& Source, bool ShareBitmap);
  // Grows the object table and the draw order in the layer's steps.
  void ReserveForAppend();
  // Replaces the objects with a fully read file (the staging table).
  void CommitLoadedObjects(TIMVFileObjects& Loaded);
  void RecomputeUnitScale();

  TIMUnits mUnit_ = imuPIXELS;
  int32_t floatDigits_ = 2;
  int32_t floatPrecision_ = 15;
  bool zoomObjectsWidth_ = true;
  TResampleFilter bitmapResampleFilter_ = rfNone;
  bool objAntialias_ = true;
  std::unique_ptr<TPicture> objGripImage_;
};
