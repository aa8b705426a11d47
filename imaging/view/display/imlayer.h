// One layer of a display control: a bitmap placed over the base image with
// an offset, an optional shown size, opacity, rotation, blend operation, and
// optionally acting as the mask of the layer below it or as a magnifier.
// The layer record written by SaveToStream is what undo keeps.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imdefs.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/guid.h"

class TImagingView;

class TIMLayer : public TObject {
 public:
  // Owner: the view (may be null). With UseGivenBitmap the layer works on
  // Bitmap, which stays the caller's; otherwise it makes and owns a bitmap
  // of its own, sized and formatted like Bitmap when one is given (pixels
  // not copied).
  TIMLayer(TImagingView* Owner, bool UseGivenBitmap, TIMBitmap* Bitmap);
  // The layer works on Bitmap and owns it.
  TIMLayer(TImagingView* Owner, std::unique_ptr<TIMBitmap> Bitmap);
  ~TIMLayer() override;
  TIMLayer(const TIMLayer&) = delete;
  TIMLayer& operator=(const TIMLayer&) = delete;

  // Every property back to its default, except ScaleFilter, UseScaleFilter,
  // Name, the bitmap and its ownership, Guid and ExtraData.
  void SetDefaults();
  // The shown size: Width or Height when not 0, else the bitmap's.
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  // A whole multiple of 360 degrees is stored as 0.
  void SetAngle(double Value);
  // Copies the placement, look, name, mask and filter fields and the
  // bitmap's content; the angle, pivots, Guid, ownership and ExtraData stay.
  void CopyFrom(TIMLayer& Source);

  // Client coordinates of the owner view to this layer's bitmap pixels and
  // back, through the view's zoom and the layer's offset and shown size. 0
  // without an owner or with a shown size of 0.
  int32_t ScreenToLayerX(int32_t X);
  int32_t ScreenToLayerY(int32_t Y);
  int32_t LayerToScreenX(int32_t X);
  int32_t LayerToScreenY(int32_t Y);

  // Appends one layer record (little-endian; its first int32 is the record
  // length, patched when the record is complete); the bitmap in the raw
  // image format when WithBitmap.
  void SaveToStream(TStream& Stream, bool WithBitmap);
  // Reads one record from the stream's position; the stream ends after the
  // record. The record is read whole and checked first: false, with the
  // layer unchanged, when it is short, its name length does not fit it or
  // its bitmap does not load. Opacity is held to 0..255.
  bool LoadFromStream(TStream& Stream);

  int32_t Width = 0;
  int32_t Height = 0;
  double Angle = 0;
  std::unique_ptr<TIMBitmap> MaskAlpha;
  // The bitmap: owned (OwnsBitmap) or lent by the caller. The layer works
  // on Bitmap, which the view may point at its current image.
  bool OwnsBitmap() const { return ownedBitmap_ != nullptr && ownedBitmap_.get() == Bitmap; }
  // The layer works on B from now on and owns it; a bitmap it owned before
  // is freed.
  void TakeBitmap(std::unique_ptr<TIMBitmap> B);
  // The layer works on B, which stays the caller's; a bitmap it owned before
  // is freed.
  void LendBitmap(TIMBitmap* B);

  TImagingView* Owner = nullptr;
  TIMBitmap* Bitmap = nullptr;
  uint8_t Visible = 1;
  uint8_t ShowFrame = 1;
  int32_t Opacity = 255;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  TRect ClientRect{};
  uint8_t ClipToImage = 0;
  uint8_t Pinned = 0;
  uint8_t Selectable = 1;
  uint8_t Magnify = 0;
  double Magnification = 2.0;
  uint8_t MagnifyShape = 0;
  uint8_t MagnifySource = 1;
  uint8_t BlendOperation = 0;
  std::unique_ptr<uint8_t[]> ExtraData;
  int32_t ExtraDataSize = 0;
  TResampleFilter ScaleFilter = rfNone;
  uint8_t UseScaleFilter = 0;
  std::string Name;
  uint8_t MaskLayer = 0;
  std::array<int32_t, 8> DrawnRect{};
  std::array<TPoint, 4> FramePoints{};
  uint8_t GreyOthers = 0;
  TGUID Guid;
  double PivotX = 0.5;
  double PivotY = 0.5;

 private:
  std::unique_ptr<TIMBitmap> ownedBitmap_;
};
