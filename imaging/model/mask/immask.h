// TIMMask: the one-channel mask of the imaging library. It is the selection
// of a viewer, the transparency a format reader collects before it becomes
// an alpha channel, and the region of the magic wand. One value per pixel,
// 1 bit (set or not) or 8 bits (degree of selection, 255 = fully selected),
// with a bounding box of the set pixels that every consumer limits its work
// to, and a flag that says every pixel is set. It draws itself for the
// viewer: an inverted overlay, the marching-ants outline and the dimming of
// the unselected area.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "imaging/model/bitmap/imdib.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/tobject.h"

class TIMBitmap;

// The X of the point that separates polygons in a polygon list (the viewer
// writes (kPolygonSeparator, kPolygonSeparator); only X is tested).
inline constexpr int32_t kPolygonSeparator = 0xFFFFF;

class TIMMask : public TObject {
 public:
  static constexpr int32_t MaxInt = std::numeric_limits<int32_t>::max();

  // Empty: no memory, box empty, AllSet false.
  TIMMask();
  ~TIMMask() override;

  // Sizes, 0 while no memory is held. Rows are ((Width x BitsPerPixel + 31)
  // div 32) x 4 bytes, stored bottom-up: row Y starts at
  // Bits + RowLength x (Height - 1 - Y).
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 0;
  int32_t RowLength = 0;
  uint8_t* Bits() const { return bits_.get(); }

  // Bounding box of the set pixels, inclusive. Empty is X1 = Y1 = MaxInt,
  // X2 = Y2 = 0 (IsEmpty tests X1 alone). When not empty it lies inside the
  // mask and covers every set pixel; it may be larger than the set pixels
  // after writes that clear.
  int32_t X1 = MaxInt;
  int32_t Y1 = MaxInt;
  int32_t X2 = 0;
  int32_t Y2 = 0;

  // Header for drawing a 1-bit mask: colour 0 black, 1 white.
  TIMDibInfo BitmapInfo;

  // Every pixel is set. FillWithValue sets it to (value = 255); SetPixel and
  // FillSpan never set it and clear it when they leave a pixel unset;
  // RecheckFull computes it from the pixels.
  bool AllSet = false;

  // The mask scaled to the view by DrawEdges and MarkOuterArea, kept while
  // the view size stays; rows bottom-up like Bits.
  int32_t ScaledWidth = 0;
  int32_t ScaledHeight = 0;
  uint8_t* ScaledRowPointer(int32_t row);

  // A 1 x 1 pf24bit bitmap that paints single outline pixels.
  TBitmap& PixelBitmap() { return *pixelBitmap_; }

  // Frees what was held, then a zero-filled block of the new size; box
  // empty, AllSet false. A non-positive size or a depth other than 1 or 8
  // leaves the mask without memory. Raises EOutOfMemory when the block
  // cannot be had.
  void AllocateMask(int32_t width, int32_t height, int32_t bitsPerPixel);
  // Frees the pixels and the scaled cache; sizes become 0, box and AllSet
  // stay.
  void FreeBits();
  // New size with the content anchored top-left: each kept row keeps the
  // bytes both row lengths have; a non-empty box is clamped to the new size.
  void ChangeSize(int32_t newWidth, int32_t newHeight);

  // Outside the mask: ignored. A non-zero value extends the box to (x, y).
  // 1 bit: set for non-zero, cleared for 0; 8 bits: the byte becomes value.
  void SetPixel(int32_t x, int32_t y, int32_t value);
  // 0 outside; 1 bit: 1 when set; 8 bits: the byte.
  int32_t GetPixel(int32_t x, int32_t y) const;
  bool IsPointSelected(int32_t x, int32_t y) const { return GetPixel(x, y) != 0; }
  uint8_t* RowPointer(int32_t y) const { return bits_.get() + static_cast<ptrdiff_t>(RowLength) * (Height - 1 - y); }

  // Every byte of every row (padding included) becomes value; AllSet :=
  // (value = 255); the box is not touched.
  void FillWithValue(int32_t value);
  // FillWithValue(0) and an empty box.
  void Clear();
  bool IsEmpty() const { return X1 == MaxInt; }

  // Writes value into pixels x1..x2 of row y, clipped to the mask; a row
  // outside the mask writes nothing. 1 bit: pixels are set for value 1 and
  // cleared for any other. Returns the number of pixels written (0 or less
  // when none).
  int32_t FillSpan(int32_t value, int32_t x1, int32_t x2, int32_t y);
  // Scan conversion of one closed polygon, even-odd rule, half-open: a
  // pixel (x, y) is inside when its top-left corner is. A non-zero value
  // extends the box to the columns min x .. max x - 1 and rows min y ..
  // max y - 1 of the points (clamped to the mask). When nothing is written
  // the box is left as it was before the call.
  void FillPolygon(int32_t value, const TPoint* points, int32_t count);
  // Polygons separated by points whose X is kPolygonSeparator, each filled;
  // then RecheckFull.
  void FillPolygons(int32_t value, const TPoint* points, int32_t count);
  // Box from the set pixels (empty when none).
  void RecalcBounds();
  // AllSet from the pixels (bits past the width are not looked at); true
  // for a mask without memory.
  void RecheckFull();

  // Moves the content of the box by (dx, dy). With clip the part that
  // leaves the mask is lost (the box is trimmed first); without clip dx and
  // dy are reduced so that the box stays inside, and the caller sees the
  // reduced values. Everything outside the box is cleared.
  void MoveContent(int32_t& dx, int32_t& dy, bool clip);
  // Copies the pixels of `source` into `dest` where the mask is set (an
  // 8-bit mask blends by its value), over the box. A cropped image holds
  // just the box (its pixel (0, 0) is the box's top-left). With mergeAlpha,
  // dest's alpha channel becomes source's alpha (or 255) limited by the mask
  // and 0 outside it. Pixels outside either image are skipped.
  void MergeThroughMask(TIMBitmap& dest, TIMBitmap& source, bool destIsCropped, bool sourceIsCropped,
                        bool mergeAlpha);

  // Inverts the canvas pixels under the set pixels of a 1-bit mask, the
  // source rectangle scaled into the destination rectangle (nearest pixel).
  void DrawInverted(TCanvas& canvas, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
                    int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight);
  // The marching-ants outline: the set pixels on the edge of the scaled
  // selection, in stripes of four pixels of colorB and colorA along the
  // diagonal that move with `phase`.
  void DrawEdges(TCanvas& canvas, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
                 int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t phase, TColor colorA,
                 TColor colorB);
  // Dims the unselected area of a pf24bit view bitmap: every other pixel in
  // a checkerboard becomes gray (97, 97, 97).
  void MarkOuterArea(TBitmap& bitmap, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
                     int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight);
  // The source rectangle of the mask scaled (nearest pixel, 14-bit fixed
  // point) into `buffer`: destHeight bottom-up rows of destWidth pixels at
  // bitsPerPixel, 32-bit aligned, zero-filled first; only the part covered
  // by the box is written.
  void ScaleRectToBuffer(int32_t bitsPerPixel, uint8_t* buffer, int32_t destWidth, int32_t destHeight, int32_t srcX,
                         int32_t srcY, int32_t srcWidth, int32_t srcHeight) const;

 private:
  void EmptyBox() {
    X1 = Y1 = MaxInt;
    X2 = Y2 = 0;
  }
  void ExtendBox(int32_t x, int32_t y);
  void PrepareScaledCache(int32_t width, int32_t height);

  std::unique_ptr<uint8_t[]> bits_;
  std::vector<uint8_t> scaled_;
  int32_t scaledRowLength_ = 0;
  std::unique_ptr<TBitmap> pixelBitmap_;
};
