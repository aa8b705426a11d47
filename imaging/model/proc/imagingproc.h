// The processing component: every image operation runs through a
// TImagingProc attached to an image-model bitmap, a class-library TBitmap or
// a display control. It prepares the working bitmap (format check with
// automatic conversion), saves an undo step, works over the whole image or the
// view's selection, refreshes the attached target and fires its events.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "imaging/model/imattach.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imdefs.h"
#include "imaging/model/proc/imdialogparams.h"
#include "imaging/model/transform/imrotate_interp.h"
#include "imaging/model/core/msglanguage.h"
#include "platform/classes.h"
#include "platform/components.h"
#include "platform/gdi/text/fonts.h"
#include "platform/gdi/canvas/graphics.h"

// The class library's plain event: the sender only.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// What an undo step holds.
enum TIMUndoSource : uint8_t { imuUnknown = 0, imuImage = 1, imuSelection = 2, imuObject = 3, imuLayer = 4, imuFullLayer = 5 };
using TIMSaveUndoEvent = std::function<void(TObject* Sender, TIMUndoSource source)>;

// Options of the processing dialogs (kept, not read by any operation).
enum TPRPreviewsParamsItems : uint8_t { prppDefaultLockPreview = 0, prppShowResetButton = 1, prppHardReset = 2 };
struct TPRPreviewsParams {
  uint8_t Bits = 0;
  bool contains(TPRPreviewsParamsItems item) const { return (Bits >> item) & 1; }
  void insert(TPRPreviewsParamsItems item) { Bits = static_cast<uint8_t>(Bits | (1 << item)); }
};

// The window of a processing dialog. This library has no dialogs, so the
// type stays incomplete; the event only passes it on.
class TForm;
// Fired by the processing dialogs with their preview window.
using TIMPreviewEvent = std::function<void(TObject* Sender, TForm* PreviewForm)>;

// A set over the pixel format values 0..15. The empty set accepts every format.
class TIMPixelFormatSet {
 public:
  constexpr TIMPixelFormatSet() = default;
  constexpr TIMPixelFormatSet(std::initializer_list<TIMPixelFormatKind> formats) {
    for (TIMPixelFormatKind f : formats) insert(f);
  }
  constexpr bool contains(int format) const { return format >= 0 && format < 16 && ((bits_ >> format) & 1) != 0; }
  constexpr void insert(int format) {
    if (format >= 0 && format < 16) bits_ = static_cast<uint16_t>(bits_ | (1u << format));
  }
  constexpr bool empty() const { return bits_ == 0; }

 private:
  uint16_t bits_ = 0;
};

// For each current format, the formats to convert to, in the order tried;
// 0 ends a row.
extern const uint8_t FormatPreferenceTable[11][7];

class TImagingProc : public TIMAttachedComponent {
 public:
  // With an Owner (the caller inserts the component into it, e.g. through
  // TComponent::CreateOwned) AutoUndo is on; without one it is off.
  explicit TImagingProc(TComponent* Owner = nullptr);
  ~TImagingProc() override;

  // ---- Published settings and events ----
  bool AutoUndo = false;
  TMsgLanguage MsgLanguage = msSystem;
  TPRPreviewsParams PreviewsParams;
  bool AutoConvertFormat = true;
  // Location of undo image copies; most entries kept in each undo list.
  TIMStorageLocation UndoLocation = imTempFile;
  int32_t UndoLimit = 1;
  TIMProgressEvent OnProgress;
  TNotifyEvent OnFinishWork;
  TIMSaveUndoEvent OnSaveUndo;
  // Kept for the processing dialogs; no operation reads them.
  TIMPreviewEvent OnPreview;
  TFont& PreviewFont() { return *previewFont_; }
  // The component's own font copies Value.
  void SetPreviewFont(const TFont& Value) { previewFont_->Assign(Value); }

  // ---- Attached objects (the rules are TIMAttachedComponent's) ----
  TIMBitmap* WorkingBitmap() const { return workingBitmap_; }
  bool OwnsBitmap() const { return HoldsOwnBitmap(); }
  using TIMAttachedComponent::SetWorkingBitmap;
  // The working bitmap wraps a caller's TBitmap and edits its pixels in
  // place. A borrowed working bitmap is never made to wrap it: an own one is
  // created instead, so the caller's image is left alone. nullptr behaves as
  // in AttachIMBitmap.
  void AttachVclBitmap(TBitmap* Bitmap);

  TColor GetBackground();
  void SetBackground(TColor Value);

  // ---- Frame services ----
  // False without a working bitmap; a wrapped TBitmap is read again first.
  bool PrepareBitmap(TIMPixelFormatSet Allowed);
  bool EnsurePixelFormat(TIMPixelFormatSet Allowed);
  // The selection's box (X2, Y2 exclusive), polygon and mask of an attached
  // display control; false without an active selection.
  virtual bool GetSelectionArea(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2, const TPoint*& Points,
                                int32_t& PointCount, TIMMask*& Mask);
  // Frame of the selection-aware operations: undo step, format check, and the
  // work bitmap (the working bitmap, or a copy of the selection's box) with
  // the rectangle to work on. False (do nothing more) when the image cannot
  // be prepared or is empty.
  bool BeginAreaProcessing(TIMPixelFormatSet Allowed, int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2,
                           const std::string& Caption, TIMBitmap*& Work, TIMMask*& Mask);
  void EndAreaProcessing(TIMBitmap* Work, TIMMask* Mask);
  void RefreshTarget();
  // OnProgress(100), then OnFinishWork.
  virtual void FireFinishWork();

  // ---- Undo ----
  // Nothing when UndoLimit is 0 or negative, the image cannot be prepared or
  // is smaller than 2 x 2; else SaveUndo and the new entry's caption.
  void SaveUndoCaptioned(const std::string& Caption, TIMUndoSource Source);
  virtual void SaveUndo(TIMUndoSource Source);
  int32_t UndoEntryCount() const { return static_cast<int32_t>(undoEntries_.size()); }
  // Kind and caption of the entry Index counted from the oldest (0);
  // imuUnknown and "" outside the list.
  TIMUndoSource UndoSourceAt(int32_t Index) const;
  std::string UndoCaptionAt(int32_t Index) const;
  // Undo(SaveRedo) restores the newest entry: RestoreUndoEntry(0, SaveRedo).
  virtual void Undo(bool SaveRedo);
  // Restores the undo entry Index places back from the newest (0); with
  // SaveRedo the current state is first saved as a redo entry of the same
  // kind. The entry stays in the list.
  virtual void RestoreUndoEntry(int32_t Index, bool SaveRedo);
  // Adds a redo entry (image, selection, objects or layers without bitmaps);
  // no event.
  virtual void SaveRedo(TIMUndoSource Source);
  virtual void DiscardLastRedo();
  // Redo() = RestoreRedoEntry(0); the entry stays in the list.
  virtual void Redo();
  virtual void RestoreRedoEntry(int32_t Index);
  // Frees the undo entry Index places back from the newest; nothing outside
  // the list.
  void DiscardUndoEntry(int32_t Index);
  void ClearUndoList();
  void ClearRedoList();
  int32_t RedoEntryCount() const { return static_cast<int32_t>(redoEntries_.size()); }
  // Kind of the redo entry Index counted from the oldest (0).
  TIMUndoSource RedoSourceAt(int32_t Index) const;

  // ---- Cropping (right and bottom inclusive) ----
  void Crop(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void CropToRect(const TRect& Rect) { Crop(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  // Crops to the part that is not fully transparent, without an undo step.
  void CropToOpaqueArea();

  // Settings of the processing dialogs, kept with the component.
  TIPDialogParams& DialogParams() { return *dialogParams_; }

  // ---- Operations ----
  // New size W' x H' by Filter: -1 keeps the aspect ratio from the other
  // argument, 0 keeps the current size, other values count by magnitude;
  // results below 1 become 1. Both negative: nothing.
  void Resample(int32_t NewWidth, int32_t NewHeight, TResampleFilter Filter);
  // The same into Target (owned by the caller), leaving the working image;
  // false when nothing was done. Raises EOutOfMemory when Target cannot be
  // allocated at the new size.
  bool ResampleTo(TIMBitmap* Target, int32_t NewWidth, int32_t NewHeight, TResampleFilter Filter);
  // Turns by Angle degrees (positive: counter-clockwise on screen) on a grown
  // canvas whose corners get Background (-1: the component's background).
  void Rotate(double Angle, bool Antialias, TIMRotateQuality Mode, TColor Background);
  // Pushes every colour channel away from the mean of its neighbourhood by
  // Intensity / 10 of the difference; the window is (Neighbourhood div 2) * 2
  // + 1 pixels square without its centre row and column.
  void Sharpen(int32_t Intensity, int32_t Neighbourhood);

  // ---- Colour operations (improc_colour.cpp) ----
  // An im24RGB image (others converted first) reduced to NColors colours:
  // below 3 to black and white (im1g) by the ordered dither (DitherMethod 0)
  // or the mean-gray threshold (other values); 3..1024 to a quantized
  // palette, staying im24RGB; above 1024 the pixels stay (the undo step is
  // still taken).
  void ConvertTo(int32_t NColors, uint8_t DitherMethod);
  // As ConvertTo, returning the palette used in Palette (room for NColors
  // entries, at least 2): black and white below 3 colours, the quantizer's
  // entries for 3..1024, untouched above. NColors 0 does nothing at all.
  void ConvertToPalette(int32_t NColors, TIMRGB* Palette, uint8_t DitherMethod);
  // The whole image filled with the background colour.
  void Clear();
  // Colour pixels of an im24RGB image (or of the selection) become gray;
  // other formats are left as they are.
  void ConvertToGray();
  // The image (or the selection) filled with Color: im24RGB pixels, im1g
  // bits (set when Color's red byte is not 0); other formats unchanged.
  void Fill(const TIMRGB& Color);
  // A new canvas size without scaling: the picture placed by alignment
  // (0 left or top, 1 centre, 2 right or bottom), the new margin filled with
  // the background colour and alpha FillAlpha (255 opaque). Nothing for a
  // side of 0 or less or for the current size.
  void ImageResize(int32_t NewWidth, int32_t NewHeight, uint8_t HorizAlign, uint8_t VertAlign, int32_t FillAlpha);

 protected:
  // Selection-mask services of the area frame (imagingproc_mask.cpp), which
  // every selection-aware operation goes through. SelectionMaskBox gives the
  // box of the set pixels (Right and Bottom exclusive) and false for an
  // empty mask; MergeThroughMask copies Work's pixels (and alpha values) into
  // the working bitmap at Box wherever the mask is set.
  virtual bool SelectionMaskBox(TIMMask* Mask, TRect& Box);
  virtual void MergeThroughMask(TIMBitmap& Work, TIMMask* Mask, const TRect& Box);

 private:
  // One undo or redo step: an image copy (with the view layer that was
  // current, -1 without a view) or a stream with the view's selection,
  // objects or layers.
  struct TUndoEntry {
    TIMUndoSource Source = imuUnknown;
    std::string Caption;
    std::unique_ptr<TIMBitmap> Image;
    int32_t LayerIndex = -1;
    std::unique_ptr<TMemoryStream> Stream;
  };

  // Builds the entry of a kind from the current state; false when there is
  // nothing to save (no view for the kind, an image smaller than 2 x 2).
  bool MakeUndoEntry(TIMUndoSource Source, bool WithFullLayer, TUndoEntry& Entry);
  void AddEntry(std::vector<TUndoEntry>& List, TUndoEntry Entry);
  void RestoreEntry(TUndoEntry& Entry);

  TColor background_ = 0;
  std::unique_ptr<TFont> previewFont_ = std::make_unique<TFont>();
  // The copy of the selection's box between BeginAreaProcessing and
  // EndAreaProcessing, and the box it came from.
  std::unique_ptr<TIMBitmap> areaWork_;
  TRect areaBox_;
  // Undo and redo steps, oldest first.
  std::vector<TUndoEntry> undoEntries_;
  std::vector<TUndoEntry> redoEntries_;
  int64_t undoAdded_ = 0;
  std::unique_ptr<TIPDialogParams> dialogParams_ = std::make_unique<TIPDialogParams>();
};

// Caption text of an angle: the shortest general form with up to 15
// significant digits ("90", "12.5", "1E20").
std::string FloatToStrGeneral(double Value);
