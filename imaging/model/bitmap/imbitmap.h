// The imaging library's image: TIMBitmap holds an image of any pixel format
// in memory, in a temporary file or in a class-library TBitmap, with row
// access, a 256-entry palette, an optional 8-bit alpha channel, copies
// between bitmaps and locations, single-pixel access and fills.
//
// Rows are numbered from the top in every location. With temporary-file
// storage an address from RowPointer stays valid only until the next
// RowPointer or LockRow on the same bitmap; code that needs two rows of one
// bitmap at once locks one of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/model/core/imdefs.h"
#include "imaging/model/bitmap/imtempfile.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/tobject.h"

class TIMDibbitmap;
class TIMMask;
struct TIMClipRect;          // imrender.h
struct TIMRenderRowsParams;  // imrender.h

// The longest row in bits, exclusive: a row of 2^31 bits or more cannot be
// addressed with the 32-bit row lengths the library computes with.
inline constexpr int64_t kMaxBitmapRowBits = int64_t{1} << 31;

// What every image class offers: rows, sizes, format, palette, allocation
// and copying.
class TIMBaseBitmap : public TObject {
 public:
  // Bit 0: rows mapped from a temporary file are read from it; bit 1: they
  // are written back when released. Copies set the source to 1 and the
  // destination to 2 for their duration.
  uint8_t Access = 3;

  virtual uint8_t* RowPointer(int32_t row) = 0;
  virtual int32_t GetBitsPerPixel() = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetWidth() = 0;
  virtual TIMPixelFormatKind GetPixelFormat() = 0;
  virtual int32_t GetRowLength() = 0;
  virtual void GetPaletteEntry(int32_t index, TIMRGB& color) = 0;
  virtual void SetPaletteEntry(int32_t index, const TIMRGB& color) = 0;
  virtual int32_t GetPaletteCount() = 0;
  virtual bool AllocateImage(int32_t width, int32_t height, TIMPixelFormatKind format) = 0;
  virtual void AssignFrom(TObject* source) = 0;
};

// One block of pixel memory from the allocator a bitmap names (0 heap,
// 1 zero-filled, 2 HybridAlloc), freed by the same allocator.
class TIMPixelBlock {
 public:
  TIMPixelBlock() = default;
  ~TIMPixelBlock() { Free(); }
  TIMPixelBlock(TIMPixelBlock&& other) noexcept : raw_(other.raw_), kind_(other.kind_) { other.raw_ = nullptr; }
  TIMPixelBlock& operator=(TIMPixelBlock&& other) noexcept;
  TIMPixelBlock(const TIMPixelBlock&) = delete;
  TIMPixelBlock& operator=(const TIMPixelBlock&) = delete;

  bool Allocate(uint8_t kind, size_t size);
  void Free();
  uint8_t* Data() const { return static_cast<uint8_t*>(raw_); }

 private:
  void* raw_ = nullptr;
  uint8_t kind_ = 0;
};

class TIMBitmap final : public TIMBaseBitmap {
 public:
  // An empty image (0 x 0, imNoFormat) stored in a temporary file by default.
  // Its storage threshold is GlobalStorageThreshold when set, else
  // trunc(physical memory / 1.3), else 32 MiB.
  TIMBitmap();
  ~TIMBitmap() override;

  static std::unique_ptr<TIMBitmap> CreateSized(int32_t width, int32_t height, TIMPixelFormatKind format);
  // An alpha channel: im8g, all 255 (AllSet), at `location` (imTBitmap
  // becomes imInMemory).
  static std::unique_ptr<TIMBitmap> CreateAsAlpha(int32_t width, int32_t height, TIMStorageLocation location);

  // ---- Settings (plain fields) ----
  // Pixel-data size in bytes above which memory storage moves to a temporary file.
  int64_t FileStorageThreshold = 0;
  // How conversions to im1g reduce colour: 0 ordered dither, 1 threshold.
  uint8_t MonoReductionMethod = 1;
  // Colours built when converting to im8p (called PaletteUsed by the I/O code).
  int32_t QuantizeColors = 256;
  int32_t& PaletteUsed() { return QuantizeColors; }
  // Drawing settings: gray range stretched to 0..255, channel offsets, contrast.
  double DisplayRangeLow = 0;
  double DisplayRangeHigh = 0;
  int32_t ChannelOffsetRed = 0;
  int32_t ChannelOffsetGreen = 0;
  int32_t ChannelOffsetBlue = 0;
  int32_t ChannelOffsetSpare = 0;
  bool AdjustColors = false;
  int32_t Contrast = 0;
  // 0 heap, 1 zero-filled block, 2 HybridAlloc.
  uint8_t AllocatorKind = 2;
  // Every pixel holds the format's maximum (alpha channel: fully opaque);
  // cleared by every allocation.
  bool AllSet = false;

  // ---- Queries (a wrapped TBitmap is read again first) ----
  int32_t GetWidth() final;
  int32_t GetHeight() final;
  int32_t GetBitsPerPixel() final;
  TIMPixelFormatKind GetPixelFormat() final;
  int32_t GetRowLength() final;
  int32_t GetChannelCount();
  // The fields as they are, without reading a wrapped TBitmap again.
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t RowLength() const { return rowLength_; }
  TIMPixelFormatKind CurrentPixelFormat() const { return pixelFormat_; }
  TIMStorageLocation Location() const { return location_; }
  int32_t RowAlignment() const { return rowAlignment_; }
  bool IsAlphaChannel() const { return isAlphaChannel_; }
  bool VclBitmapWrapped() const { return vclBitmapWrapped_; }
  bool ReallocPending() const { return reallocPending_; }
  TIMFileBuffer& FileBuffer() { return *fileBuffer_; }
  // True when width, height, row length or bits per pixel is 0.
  bool IsEmpty() const { return width_ == 0 || height_ == 0 || rowLength_ == 0 || bitsPerPixel_ == 0; }

  // ---- Allocation ----
  // Nothing (true) when size and format are unchanged and no reallocation is
  // pending. Otherwise the image is released (a wrapped TBitmap is kept and
  // resized in place), the alpha channel discarded and new storage made.
  // False, with an empty image, for a non-positive size, imNoFormat, a row
  // of 2^31 bits or more, sizes past 64 bits, memory that cannot be had, or
  // a format a TBitmap cannot hold when stored in one.
  bool AllocateImage(int32_t width, int32_t height, TIMPixelFormatKind format) final;
  void ReleaseImage(bool freeAlpha);
  void SetPixelFormat(TIMPixelFormatKind format);
  // Converts the image in place by moving the storage aside and converting
  // back into a reallocation; with a TBitmap only what the TBitmap can do.
  void ChangePixelFormat(TIMPixelFormatKind format);
  // Fills this image (same size, location not imTBitmap) from `source`,
  // converting each pixel into this image's format, and takes over the
  // source's alpha channel.
  void ConvertPixelFormat(TIMBitmap& source);
  // Row alignment in bits: a positive multiple of 8 (other values are
  // ignored). A memory image is reallocated at once keeping its content.
  void SetRowAlignment(int32_t bits);

  // ---- Rows ----
  // Address of row `row` (0 = top). Memory storage is plain arithmetic.
  uint8_t* RowPointer(int32_t row) final {
    if (location_ == imInMemory) return pixelBase_ + static_cast<ptrdiff_t>(rowLength_) * (height_ - 1 - row);
    if (location_ == imTBitmap)
      return static_cast<size_t>(row) < rowTable_.size() ? rowTable_[static_cast<size_t>(row)] : nullptr;
    return MapFileRow(row);
  }
  // As RowPointer, but a temporary-file row stays mapped until UnlockRow.
  uint8_t* LockRow(int32_t row);
  void UnlockRow(int32_t row);
  void ReleaseMappedRows();

  // ---- Palette (im8p) ----
  void GetPaletteEntry(int32_t index, TIMRGB& color) final;
  void SetPaletteEntry(int32_t index, const TIMRGB& color) final;
  int32_t GetPaletteCount() final { return paletteCount_; }
  TIMRGB* Palette() { return palette_.get(); }

  // ---- Class-library bitmap storage ----
  // Makes `bitmap` the storage without owning it (size and format taken from
  // it); with `release` the current image is released first. Memory or file
  // storage that the image had is freed.
  void WrapVclBitmap(TBitmap* bitmap, bool release);
  // Reads a wrapped TBitmap again: size, format (pf8bit is im8g for an alpha
  // channel or a gray colour table, else im8p), row addresses and palette.
  // TBitmap formats the image model cannot address (pf4bit, pf15bit,
  // pf16bit) are turned into pf24bit first.
  void SyncWithVclBitmap();
  void RebuildRowTable();
  void ApplyPaletteToVclBitmap();
  TBitmap* VclBitmap() const { return vclBitmap_; }
  // Moves the image into a TBitmap (SetLocation) and returns it; nullptr
  // when the image cannot live there.
  TBitmap* GetVclBitmap();
  TCanvas* GetVclCanvas();

  // ---- Size changes ----
  // Keep the content anchored top-left (the alpha channel alike); new
  // columns or rows are not initialised.
  void SetWidth(int32_t newWidth);
  void SetHeight(int32_t newHeight);
  // New canvas size keeping the content at the aligned place (0 left/top,
  // 1 centre, 2 right/bottom); new pixels get fillValue (read per format as
  // in FillRectangle), new alpha values alphaFill.
  void ResizeCanvas(int32_t newWidth, int32_t newHeight, double fillValue, int32_t alphaFill, int32_t horizAlign,
                    int32_t vertAlign);
  // Copies the rectangle (x1, y1)-(x2, y2) aside, fills it with fillValue and
  // copies it back at (dstX, dstY), clipped.
  void MoveRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dstX, int32_t dstY, double fillValue);

  // ---- Alpha channel ----
  // The alpha channel, created all 255 on first use; nullptr for an alpha channel.
  TIMBitmap* GetAlphaBitmap();
  bool HasAlphaBitmap() const { return alphaChannel_ != nullptr; }
  // Makes `alpha` the alpha channel and hands back the previous one, which
  // is not freed (so it can be attached again later).
  std::unique_ptr<TIMBitmap> AttachAlphaBitmap(std::unique_ptr<TIMBitmap> alpha);
  // Frees the alpha channel; with blend on an im24RGB image each channel is
  // first pulled toward the background: V := B + floor((V - B) x A / 256).
  void DiscardAlpha(bool blend, TColor background);
  uint8_t GetAlphaAt(int32_t x, int32_t y);
  void SetAlphaAt(int32_t x, int32_t y, uint8_t value);
  // AllSet := every pixel holds the format's maximum.
  void RecheckFull();
  bool IsAllZero();

  // ---- Copies ----
  // A TIMBitmap source: size, format, pixels, palette and alpha channel; a
  // TBitmap source: CopyFromVclBitmap; other objects: nothing.
  void AssignFrom(TObject* source) final;
  void AssignFrom(TIMBitmap& source);
  // Like AssignFrom for pixels and palette, keeping this image's alpha
  // channel, row alignment and mono reduction; nothing for an empty source.
  void CopyPixelsFrom(TIMBitmap& source);
  // Hands the whole storage (pixels, palette, alpha, file, TBitmap) to
  // `target` and leaves this image empty.
  void MoveStorageTo(TIMBitmap& target);
  // Moves the image to another location keeping rows, palette and alpha; the
  // size threshold decides between memory and temporary file again.
  void SetLocation(TIMStorageLocation location);
  // Copies a rectangle into `dest`, clipped to both images. Format pairs:
  // equal formats, im1g into im24RGB; others copy nothing.
  void CopyRectangleTo(TIMBitmap& dest, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t width,
                       int32_t height);
  // Over the clipped rectangle each alpha value of dest becomes the larger
  // of the two alpha channels' values.
  void MaxAlphaRectangleTo(TIMBitmap& dest, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t width,
                           int32_t height);
  void CopyFromVclBitmap(TBitmap& bitmap);
  void CopyFromDibBitmap(TIMDibbitmap* dib);
  // Alpha channel from a mask: nullptr fills with 255; a 1-bit mask gives an
  // im1g image, an 8-bit one im8g, rows copied and AllSet taken from the
  // mask. Masks without memory change nothing.
  void CopyFromMask(TIMMask* mask);
  // Mask from the image: im1g gives a 1-bit mask, im8g an 8-bit one (AllSet
  // carried over), im24RGB an 8-bit mask of the pixels' grays; the box is
  // recomputed. Other formats leave the mask as it is.
  void CopyToMask(TIMMask& mask);

  // ---- Single pixels (no range checks: callers keep x and y inside) ----
  uint8_t GetPixel8(int32_t x, int32_t y) { return RowPointer(y)[x]; }
  void SetPixel8(int32_t x, int32_t y, uint8_t value);
  uint16_t GetPixel16(int32_t x, int32_t y);
  void SetPixel16(int32_t x, int32_t y, uint16_t value);
  float GetPixelFloat(int32_t x, int32_t y);
  void SetPixelFloat(int32_t x, int32_t y, float value);
  uint32_t GetPixel32(int32_t x, int32_t y);
  void SetPixel32(int32_t x, int32_t y, uint32_t value);
  TIMRGB GetPixel24(int32_t x, int32_t y);
  void SetPixel24(int32_t x, int32_t y, const TIMRGB& value);
  uint8_t* PixelAddress24(int32_t x, int32_t y) { return RowPointer(y) + 3 * static_cast<ptrdiff_t>(x); }
  // Words red, green, blue.
  void GetPixel48(int32_t x, int32_t y, uint16_t& red, uint16_t& green, uint16_t& blue);
  void SetPixel48(int32_t x, int32_t y, uint16_t red, uint16_t green, uint16_t blue);
  TIMRGB GetPixelAsRGB(int32_t x, int32_t y);

  // ---- Fills ----
  // The value is read per format: im1g non-zero = white; im8p, im8g, im16gray
  // the integer; im32f the value itself; colour formats a TColor.
  void FillWithValue(double value);
  // Inclusive rectangle, clipped; leaves AllSet alone. im32f gets the
  // integer part of the value.
  void FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double value);

  // ---- Scaled rendering (imrender.h) ----
  // Draws the source rectangle (srcX, srcY, srcWidth x srcHeight) scaled
  // into the rectangle (dstX, dstY, dstWidth x dstHeight) of `dest`, an
  // im24RGB image, clipped to dest and to `clipRect` (may be null). With
  // enableAlpha the alpha channel is mixed in; transparency (0..255) limits
  // every pixel's alpha; blendOp (a TIMBlendOperation) combines with the
  // destination; a filter other than rfNone resamples im1g and im24RGB
  // sources first. The caches (destination row addresses, source column of
  // each destination column, source row of each destination row; empty when
  // absent) are made when missing or stale and handed back unless
  // freeCaches. With reuseRows a destination row whose source row equals
  // the previous row's is copied from that row. Renderer exceptions are
  // swallowed.
  void RenderScaledTo(TIMBitmap& dest, std::vector<uint8_t*>& rowTable, std::vector<int32_t>& columnMap,
                      std::vector<int32_t>& rowMap, const TIMClipRect* clipRect, int32_t dstX, int32_t dstY,
                      int32_t dstWidth, int32_t dstHeight, int32_t srcX, int32_t srcY, int32_t srcWidth,
                      int32_t srcHeight, bool enableAlpha, bool reuseRows, int32_t transparency,
                      TResampleFilter filter, bool freeCaches, uint8_t blendOp);
  // RenderScaledTo without caches or clip, with alpha, without row reuse.
  void DrawScaledTo(TIMBitmap& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight, int32_t srcX,
                    int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t transparency, TResampleFilter filter,
                    uint8_t blendOp);
  // The same into a pf24bit class-library bitmap, wrapped for the call.
  void RenderScaledToVcl(TBitmap& dest, std::vector<uint8_t*>& rowTable, std::vector<int32_t>& columnMap,
                         std::vector<int32_t>& rowMap, const TIMClipRect* clipRect, int32_t dstX, int32_t dstY,
                         int32_t dstWidth, int32_t dstHeight, int32_t srcX, int32_t srcY, int32_t srcWidth,
                         int32_t srcHeight, bool enableAlpha, bool reuseRows, int32_t transparency,
                         TResampleFilter filter, bool freeCaches, uint8_t blendOp);
  void DrawScaledToVcl(TBitmap& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
                       int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t transparency,
                       TResampleFilter filter, uint8_t blendOp);
  // Row renderers, one plain and one alpha-mixing per source pixel format,
  // called by RenderScaledTo with the source's format.
  void RenderRowsRGB24(const TIMRenderRowsParams& p);
  void RenderRowsRGB24Alpha(const TIMRenderRowsParams& p);
  void RenderRowsRGB32(const TIMRenderRowsParams& p);
  void RenderRowsRGB32Alpha(const TIMRenderRowsParams& p);
  void RenderRowsMono(const TIMRenderRowsParams& p);
  void RenderRowsMonoAlpha(const TIMRenderRowsParams& p);
  void RenderRowsGray8(const TIMRenderRowsParams& p);
  void RenderRowsGray8Alpha(const TIMRenderRowsParams& p);
  void RenderRowsPalette(const TIMRenderRowsParams& p);
  void RenderRowsPaletteAlpha(const TIMRenderRowsParams& p);
  void RenderRowsGray16(const TIMRenderRowsParams& p);
  void RenderRowsGray16Alpha(const TIMRenderRowsParams& p);
  void RenderRowsFloat(const TIMRenderRowsParams& p);
  void RenderRowsFloatAlpha(const TIMRenderRowsParams& p);
  void RenderRowsCMYK(const TIMRenderRowsParams& p);
  void RenderRowsCMYKAlpha(const TIMRenderRowsParams& p);
  void RenderRowsCIELab(const TIMRenderRowsParams& p);
  void RenderRowsCIELabAlpha(const TIMRenderRowsParams& p);
  void RenderRowsRGB48(const TIMRenderRowsParams& p);
  void RenderRowsRGB48Alpha(const TIMRenderRowsParams& p);

  // ---- Stretched copy (imstretch.cpp) ----
  // Copies the source rectangle scaled into the dest rectangle of an
  // im24RGB `dest` (im1g and im24RGB sources give pixels, others only
  // alpha), filtered unless rfNone, and gives dest's alpha rectangle the
  // source's alpha limited to `opacity`, or `opacity` itself. The source
  // rectangle is the caller's to keep inside the source.
  void StretchCopyTo(TIMBitmap& dest, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight, int32_t srcX,
                     int32_t srcY, int32_t srcWidth, int32_t srcHeight, TResampleFilter filter, int32_t opacity);

  // ---- Image tests (imbitmap_checks.cpp) ----
  // im8p: every palette entry gray; im24RGB and imRGB48: every pixel gray;
  // every other format counts as gray.
  bool IsGrayscale();

  // ---- Raw image format "TIMBITMAPRAW" (imrawformat.h) ----
  // Bytes SaveRawImage writes.
  int64_t RawImageSize();
  // Writes the image with its settings and alpha channel to `buffer` (which
  // must hold RawImageSize() bytes) when it is not null, else to `stream`.
  void SaveRawImage(uint8_t* buffer, TStream* stream);
  // Reads an image written by SaveRawImage from the `bufferSize` bytes at
  // `buffer` when it is not null, else from `stream`. False, with the image
  // unchanged, for a wrong magic, a negative version, a field out of range
  // or data too short for what the header claims (when a stream cannot tell
  // its size, shortness shows only mid-way); false with an empty image when
  // the pixels cannot be allocated or the data ends mid-way.
  bool LoadRawImage(const uint8_t* buffer, size_t bufferSize, TStream* stream);

 private:
  friend struct TIMBitmapRows;
  uint8_t* MapFileRow(int32_t row);
  bool AllocateStorage();
  void ResetStorageFields();
  void CopyImageFrom(TIMBitmap& source, bool keepOwnSettings);
  void PrepareVclBitmapFor(TIMPixelFormatKind format);
  void SyncFields(bool force);
  // Bits, channels and palette of pixelFormat_ (a 256-entry palette exactly
  // for im8p) and the wrapped TBitmap's row length.
  void TakeVclRowLayout();
  void FreeMemoryAndFileStorage();
  void FillRows(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double value, bool wholeImage);

  std::unique_ptr<TIMFileBuffer> fileBuffer_;
  uint8_t* currentRow_ = nullptr;
  std::unique_ptr<TIMRGB[]> palette_;
  int32_t paletteCount_ = 0;
  std::unique_ptr<TIMBitmap> alphaChannel_;
  uint8_t* pixelBase_ = nullptr;
  TIMPixelBlock rawBlock_;
  TBitmap* vclBitmap_ = nullptr;
  std::unique_ptr<TBitmap> ownedVclBitmap_;
  std::vector<uint8_t*> rowTable_;
  std::vector<uint8_t*> lockedRowBuffers_;
  std::vector<int32_t> lockedRowIndexes_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bitsPerPixel_ = 0;
  int32_t channelCount_ = 0;
  int32_t rowLength_ = 0;
  TIMPixelFormatKind pixelFormat_ = imNoFormat;
  bool isAlphaChannel_ = false;
  TIMStorageLocation location_ = imTempFile;
  bool vclBitmapWrapped_ = false;
  int32_t rowAlignment_ = 32;
  bool reallocPending_ = true;
};

// Converts `width` pixels of a row in `format` into im24RGB bytes (blue,
// green, red): the reading of every format as a colour that conversions,
// GetPixelAsRGB and renderers share. `palette` is used for im8p.
void PixelRowToRGB24(const uint8_t* source, TIMPixelFormatKind format, const TIMRGB* palette, int32_t width,
                     uint8_t* dest);
