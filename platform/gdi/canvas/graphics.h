// The class library's graphics objects as far as the imaging library and the
// gallery need them on a console: colours with the system-colour table, a
// device-independent bitmap in every class-library pixel format with its
// colour table, a canvas that draws into such a bitmap, and the graphic base
// class shared with icons.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/classes.h"
#include "platform/gdi/text/fonts.h"
#include "platform/handles.h"
#include "platform/gdi/canvas/pixelmemory.h"
#include "platform/tobject.h"

struct TGraphicReadFailure;

// ---- Colours -----------------------------------------------------------------
// A TColor is 0x00BBGGRR: red in the lowest byte, blue in bits 16-23. The
// high byte tags other kinds of colour:
//  0xFF  0xFF000000 + index names system colour `index` (clBtnFace is
//        0xFF00000F), resolved by ColorToRGB through the system-colour table;
//        the older form 0x80000000 + index, which stored object files may
//        carry, is read the same way;
//  0x02  0x02BBGGRR is palette-relative: the nearest colour-table entry on an
//        indexed bitmap, the colour itself elsewhere;
//  0x01  0x01000nnn is entry nnn of the target's colour table (of the
//        default 256-entry table where the target has none).
using TColor = int32_t;
constexpr uint32_t kPaletteIndexTag = 0x01;
constexpr uint32_t kPaletteRgbTag = 0x02;
constexpr TColor PaletteIndex(uint16_t index) { return static_cast<TColor>(0x01000000u | index); }
constexpr TColor PaletteRGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(0x02000000u | r | (g << 8) | (b << 16));
}

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}
constexpr uint8_t GetRValue(TColor c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);

// The RGB value (0x00BBGGRR) of system colour `index`, from a fixed table of
// the standard desktop scheme; 0 for an index the table does not have.
TColor GetSysColor(int index);
// A system colour (either form) resolved to its RGB value, a palette index
// to the default table's entry, a palette-relative colour to its RGB value;
// other colours unchanged. Only the low byte of a system colour selects the
// entry, as in the class library.
TColor ColorToRGB(TColor color);

// ---- Geometry ------------------------------------------------------------------
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
};

// Rectangles include Left and Top and exclude Right and Bottom.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
};
constexpr TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return TRect{left, top, right, bottom};
}

// ---- Pixel formats and colour tables ---------------------------------------------
// Rows of every format are padded to a multiple of 4 bytes. Within a row:
//  pf1bit   8 pixels per byte, most significant bit leftmost; the bit indexes
//           the 2-entry colour table.
//  pf4bit   2 pixels per byte, high nibble leftmost, indexing 16 entries.
//  pf8bit   1 byte per pixel indexing 256 entries.
//  pf15bit  little-endian 16-bit words 0RRRRRGGGGGBBBBB.
//  pf16bit  little-endian 16-bit words RRRRRGGGGGGBBBBB.
//  pf24bit  bytes blue, green, red.
//  pf32bit  bytes blue, green, red and a fourth byte that is only stored.
//  pfDevice the device's true-colour layout, here the pf24bit layout.
enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TBitmapHandleType : uint8_t { bmDIB, bmDDB };

struct TRGBQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};

struct TPaletteEntry {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
};

// Bits per pixel of the stored rows of a format (pfDevice is stored as 24).
int PixelFormatStorageBits(TPixelFormat format);

// ---- Pens and brushes -----------------------------------------------------------------
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Raster operations of the pen, applied to the 24-bit colour values.
enum TPenMode : uint8_t {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TPen {
 public:
  TColor Color = clBlack;
  int32_t Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

class TBrush {
 public:
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

// Hatch patterns, numbered as the system numbers them (bsHorizontal is
// hatch 0): whether the pattern has a line at the pixel. The patterns repeat
// every 8 pixels from the bitmap's origin.
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
bool HatchPixelOn(int hatch, int32_t x, int32_t y);

// Background modes: whether text cells and hatch gaps are filled.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// Text alignment flags; the default is TA_TOP | TA_LEFT with the reference
// point not updated.
enum : uint32_t {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
  TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24
};
// Text output options.
enum : uint32_t { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };
// Stretch modes: HALFTONE averages areas, the others pick the nearest pixel.
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

class TCanvas;
class TBitmap;
class TPixelRegion;

// Converts one row of `width` CMYK pixels (4 bytes C, M, Y, K; `inverted`:
// stored as 255 minus ink) to blue, green, red. False leaves the row to the
// decoder's own formula.
using TCmykRowConverter = std::function<bool(const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted)>;

// ---- Graphics ---------------------------------------------------------------------------
class TGraphic : public TObject {
 public:
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual bool Empty() const = 0;
  // Draws the graphic scaled into `rect` of the canvas.
  virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) const = 0;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  // The class name the class library reports ("TBitmap", "TIcon", ...).
  virtual const char* ClassName() const = 0;
  // The ICC profile the loaded file carries; empty when it has none.
  virtual const std::vector<uint8_t>& IccProfile() const;
  // Makes `dest` the graphic's picture as a pf24bit bitmap, for thumbnails and
  // display images: pixels are decoded straight into `dest` where the graphic
  // can, and a graphic without pixels of its own is drawn on white at its own
  // size. `cmykToBgr`, when set, converts rows of CMYK pixels (false leaves a
  // row to the decoder's formula). `damage` receives what the decoder found
  // damaged in data it could still decode, empty when nothing. The graphic
  // may be given up (empty) afterwards. Raises as the decoder does.
  virtual void DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter& cmykToBgr);
  // Set by code that changed the graphic's content so that whoever shows it
  // knows to repaint; the graphic itself never reads or clears it.
  bool Modified = false;

 protected:
  friend class TBitmap;
  // Makes `dest` a bitmap copy of this graphic; false when the graphic cannot
  // be turned into a bitmap (TBitmap::Assign then raises).
  virtual bool AssignTo(TBitmap& dest) const { return false; }
};

// A device-independent bitmap. Rows are kept bottom-up in one block, as in a
// DIB section; ScanLine(0) is nevertheless the top row. Size changes keep the
// top-left content (new pixels are 0); pixel-format changes convert every
// pixel through its colour (to the nearest colour-table entry for the indexed
// formats, whose new table is the format's default table).
// The colour table of an indexed bitmap is also its logical palette: the
// palette-entry calls and the DIB colour-table calls read and write the same
// entries.
class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  bool Empty() const override { return width_ == 0 || height_ == 0; }
  void DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter& cmykToBgr) override;
  void SetWidth(int32_t value) { SetSize(value, height_); }
  void SetHeight(int32_t value) { SetSize(width_, value); }
  // Negative sizes count as 0. Raises EInvalidGraphic when a row would reach
  // 2^31 bits, EOutOfMemory when the pixels cannot be had.
  void SetSize(int32_t width, int32_t height);
  // Empties the bitmap and gives it a new size and pixel format whose pixels
  // are left as they come (only the padding at the end of each row is
  // cleared), for a caller that writes every pixel next: a decoder spares
  // filling tens of megabytes that it overwrites at once.
  void SetSizeForOverwrite(int32_t width, int32_t height, TPixelFormat format);

  TPixelFormat PixelFormat() const { return pixelFormat_; }
  // Raises EInvalidGraphic for pfCustom.
  void SetPixelFormat(TPixelFormat format);
  // A 1-bit bitmap whose colour table is black then white.
  bool Monochrome() const;

  // Address of row `row`, 0 being the top row. Raises EInvalidGraphicOperation
  // "Scan line index out of range" outside 0..Height-1.
  uint8_t* ScanLine(int32_t row);
  const uint8_t* ScanLine(int32_t row) const;
  // Bytes per stored row, padding included.
  int64_t RowBytes() const { return rowBytes_; }

  TCanvas& Canvas();

  // Pixel copy of `source`: size, format, colour table and pixels.
  void Assign(const TBitmap& source);
  // A bitmap copy of another graphic; raises EConvertError "Cannot assign a
  // <class> to a TBitmap" for graphics that cannot be turned into a bitmap.
  void Assign(const TGraphic& source);
  // Frees the pixels; the bitmap becomes 0 x 0 keeping its pixel format.
  void FreeImage();

  // Colour table (logical palette) of pf1bit, pf4bit and pf8bit bitmaps; no
  // entries for the other formats. The calls copy what lies inside the table
  // and return the number of entries copied.
  int ColorTableCount() const { return static_cast<int>(colorTable_.size()); }
  int GetDIBColorTable(int start, int count, TRGBQuad* entries) const;
  int SetDIBColorTable(int start, int count, const TRGBQuad* entries);
  int GetPaletteEntries(int start, int count, TPaletteEntry* entries) const;
  int SetPaletteEntries(int start, int count, const TPaletteEntry* entries);

  // Colour of a pixel (clBlack outside the bitmap or for an index past the
  // colour table) and setting a pixel to the nearest colour the format has.
  TColor GetPixelColor(int32_t x, int32_t y) const;
  void SetPixelColor(int32_t x, int32_t y, TColor color);
  // Index of the colour-table entry nearest to `color` (0 when the table is empty).
  int NearestColorIndex(TColor color) const;

  void Draw(TCanvas& canvas, const TRect& rect) const override;
  const char* ClassName() const override { return "TBitmap"; }
  // BMP file image: file header, then a 12, 40, 52, 56, 108 or 124-byte info
  // header; 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, RLE4, RLE8 or
  // with bit fields; bottom-up or top-down. Every size and offset is checked
  // against the bytes the stream has; a bad image raises EInvalidGraphic
  // "Bitmap image is not valid" and leaves the bitmap as it was. An empty
  // stream gives an empty bitmap.
  void LoadFromStream(TStream& stream) override;
  // Writes a BMP file image (40-byte info header; pf16bit with bit fields).
  // An empty bitmap writes nothing.
  void SaveToStream(TStream& stream) const override;

 private:
  friend class TCanvas;
  friend struct TCanvasPainter;
  friend struct TBitmapAccess;
  void Reallocate(int32_t width, int32_t height, TPixelFormat format, bool keepContent, bool fill = true);
  uint32_t RawPixel(int32_t x, int32_t y) const;
  void SetRawPixel(int32_t x, int32_t y, uint32_t value);
  uint32_t EncodeColor(TColor rgb) const;
  // Any TColor: a palette index as that entry, else its RGB value's nearest.
  uint32_t EncodeAnyColor(TColor color) const;
  TColor DecodeRaw(uint32_t raw) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  TPixelFormat pixelFormat_ = pfDevice;
  int64_t rowBytes_ = 0;
  TPixelBytes bits_;  // large blocks come from the pixel-memory cache
  std::vector<TRGBQuad> colorTable_;
  std::unique_ptr<TCanvas> canvas_;
};

// ---- Canvas --------------------------------------------------------------------------------
// Copy modes of CopyRect and Draw (raster operation codes of the system).
constexpr uint32_t cmSrcCopy = 0x00CC0020;
constexpr uint32_t cmSrcInvert = 0x00660046;
constexpr uint32_t cmSrcAnd = 0x008800C6;
constexpr uint32_t cmSrcPaint = 0x00EE0086;

// Drawing onto a bitmap. Drawing reaches only the bitmap's pixels inside the
// clip region (all of them while there is none). Lines leave out their end
// point, rectangles their right column and bottom row, as the system's
// drawing calls do.
class TCanvas {
 public:
  explicit TCanvas(TBitmap& target);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;
  TPoint PenPos;
  uint32_t CopyMode = cmSrcCopy;

  TBitmap& Bitmap() { return target_; }
  // Fills the rectangle with the brush (nothing for bsClear).
  void FillRect(const TRect& rect);
  // The border pixels of the rectangle in the brush.
  void FrameRect(const TRect& rect);
  // Brush-filled inside, pen-drawn outline; covers Left..Right-1, Top..Bottom-1.
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  // Shapes (canvas_shapes.cpp): brush-filled inside and pen-drawn outline,
  // except the open ones (Arc, Polyline), which only use the pen.
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // The part of the ellipse bounded by (x1, y1)-(x2, y2) that runs
  // counter-clockwise from the ray through (x3, y3) to the ray through (x4, y4).
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
  // A rectangle whose corners are quarters of an x3 x y3 ellipse.
  void RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  void Polygon(std::span<const TPoint> points);
  void Polyline(std::span<const TPoint> points);
  void MoveTo(int32_t x, int32_t y) { PenPos = TPoint{x, y}; }
  // Line from PenPos to (x, y) without its end point; PenPos becomes (x, y).
  void LineTo(int32_t x, int32_t y);
  void Draw(int32_t x, int32_t y, const TGraphic& graphic);
  void StretchDraw(const TRect& rect, const TGraphic& graphic);
  // Copies `sourceRect` of `source` scaled into `destRect` with CopyMode in
  // StretchBltMode (nearest pixel, or area average under HALFTONE; negative
  // extents mirror; copies within one bitmap are overlap-safe).
  void CopyRect(const TRect& destRect, const TCanvas& source, const TRect& sourceRect);
  // The same from a bitmap that has no canvas of its own at hand.
  void CopyFromBitmap(const TRect& destRect, const TBitmap& source, const TRect& sourceRect);
  // The same with any ternary raster operation (the brush is the pattern);
  // the blits of blit.h call it.
  void BlitFrom(const TRect& destRect, const TBitmap& source, const TRect& sourceRect, uint32_t rop);
  // Colour of a pixel; -1 (an invalid colour) outside the bitmap.
  TColor Pixels(int32_t x, int32_t y) const;
  void SetPixels(int32_t x, int32_t y, TColor color);

  // Text (UTF-8) in Font at the reference point (x, y): TextAlign puts the
  // cell's left, centre or right and its top, baseline or bottom there; the
  // font's Orientation turns the text about that point. The cell is filled
  // with BkColor first while BkMode is OPAQUE (a solid brush). Glyphs are
  // blended by their coverage in RGB (aliased for NONANTIALIASED_QUALITY);
  // only glyphs that can reach the visible area are rendered. PenPos moves
  // to the end of the text. Drawn and measured by the process-wide font
  // engine (fontengine.h).
  void TextOut(int32_t x, int32_t y, const std::string& text);
  // The same kept inside `rect`, which is filled with the brush colour
  // first unless the brush is clear.
  void TextRect(const TRect& rect, int32_t x, int32_t y, const std::string& text);
  // ETO_OPAQUE fills `rect` with BkColor (instead of the cell), ETO_CLIPPED
  // keeps the text inside it; `dx` gives the advances of the first
  // `dxCount` characters (code points, in the text's order): a shaped
  // cluster all of whose code points have one is as wide as their sum, its
  // glyphs in their shaped places from its start.
  void ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect, const std::string& text,
                  const int32_t* dx = nullptr, size_t dxCount = 0);
  // Sum of the shaped glyphs' advances (what TextOut moves the pen by), and
  // the cell height of the font.
  int32_t TextWidth(const std::string& text);
  int32_t TextHeight(const std::string& text);
  TSize TextExtent(const std::string& text);

  // ---- Clipping (bitmap coordinates) ----
  // Makes a copy of `region` the clip; null removes the clip. Under a
  // system limit the clip is the region's part inside the limit, and
  // removing the clip leaves the limit.
  void SetClipRegion(const TPixelRegion* region);
  // The window system's limit (a window's update region while it paints):
  // no clip set on the canvas reaches outside it. Setting or removing the
  // limit also removes the clip set before.
  void SetSystemClip(const TPixelRegion* region);
  // The clip region in force, null while there is none.
  const TPixelRegion* ClipRegion() const { return clip_.get(); }
  // Narrows the clip to the rectangle, or cuts the rectangle out of it; the
  // kind of the new clip (NULLREGION ... COMPLEXREGION), RGN_ERROR when the
  // clip would grow past the region budget (it stays as it was then).
  int IntersectClipRect(const TRect& rect);
  int ExcludeClipRect(const TRect& rect);
  // The box of what can be drawn: the clip's box within the bitmap.
  TRect ClipRect() const;
  // Whether drawing at the pixel reaches the bitmap.
  bool PtVisible(int32_t x, int32_t y) const;
  // The pieces of `area` that drawing reaches, top to bottom, left to right.
  void VisibleRects(const TRect& area, std::vector<TRect>& out) const;

  // ---- Device-context state (the canvas's Handle, gdidc.h) ----
  uint32_t TextAlign = TA_TOP | TA_LEFT;
  int StretchBltMode = BLACKONWHITE;
  // Fill rule of Polygon: ALTERNATE (1, even-odd) or WINDING (2, non-zero).
  int PolyFillMode = 1;
  // Background mode and colour follow the brush (solid: opaque in the
  // brush's colour; other styles: transparent over the inverted colour)
  // until set here, and follow it again once the brush changes.
  int BkMode();
  TColor BkColor();
  void SetBkMode(int mode);
  void SetBkColor(TColor color);
  // The device context drawing on this canvas (made on first use, freed
  // with the canvas).
  HDC Handle();

  // Serialises drawing from several threads: Lock waits for other threads'
  // locks; the same thread may lock again.
  void Lock();
  void Unlock();
  int LockCount() const { return lockCount_.load(); }

 private:
  friend struct TCanvasPainter;  // the aliased shapes, canvas_shapes.cpp
  TBitmap& target_;
  std::unique_ptr<TPixelRegion> clip_;
  std::unique_ptr<TPixelRegion> systemClip_;
  bool clipSimple_ = true;  // no clip, or one rectangle
  std::recursive_mutex lock_;
  std::atomic<int> lockCount_{0};
  void FollowBrush();
  TBrush followed_;
  bool following_ = false;
  int bkMode_ = OPAQUE;
  TColor bkColor_ = clWhite;
  HDC handle_ = 0;
};
