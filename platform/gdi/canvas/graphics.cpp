#include "platform/gdi/canvas/graphics.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi/canvas/readfailure.h"
#include "platform/sysutils.h"

// ---- Colours -------------------------------------------------------------------------

namespace {
// The standard desktop colour scheme, index = system colour number.
constexpr TColor kSysColors[] = {
    RGB(200, 200, 200),  // 0 scroll bar
    RGB(0, 0, 0),        // 1 desktop background
    RGB(153, 180, 209),  // 2 active caption
    RGB(191, 205, 219),  // 3 inactive caption
    RGB(240, 240, 240),  // 4 menu
    RGB(255, 255, 255),  // 5 window
    RGB(100, 100, 100),  // 6 window frame
    RGB(0, 0, 0),        // 7 menu text
    RGB(0, 0, 0),        // 8 window text
    RGB(0, 0, 0),        // 9 caption text
    RGB(180, 180, 180),  // 10 active border
    RGB(244, 247, 252),  // 11 inactive border
    RGB(171, 171, 171),  // 12 application workspace
    RGB(51, 153, 255),   // 13 highlight
    RGB(255, 255, 255),  // 14 highlight text
    RGB(240, 240, 240),  // 15 button face
    RGB(160, 160, 160),  // 16 button shadow
    RGB(109, 109, 109),  // 17 gray text
    RGB(0, 0, 0),        // 18 button text
    RGB(67, 78, 84),     // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(105, 105, 105),  // 21 3D dark shadow
    RGB(227, 227, 227),  // 22 3D light
    RGB(0, 0, 0),        // 23 info text
    RGB(255, 255, 225),  // 24 info background
    RGB(0, 0, 0),        // 25 (unused)
    RGB(0, 102, 204),    // 26 hot light
    RGB(185, 209, 234),  // 27 gradient active caption
    RGB(215, 228, 242),  // 28 gradient inactive caption
    RGB(51, 153, 255),   // 29 menu highlight
    RGB(240, 240, 240),  // 30 menu bar
};
}  // namespace

TColor GetSysColor(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kSysColors))) return 0;
  return kSysColors[index];
}

namespace {
std::vector<TRGBQuad> DefaultColorTable(TPixelFormat format);
}

TColor ColorToRGB(TColor color) {
  const uint32_t tag = static_cast<uint32_t>(color) >> 24;
  if (tag == 0xFF || tag == 0x80) return GetSysColor(color & 0xFF);
  if (tag == kPaletteIndexTag) {
    const std::vector<TRGBQuad> table = DefaultColorTable(pf8bit);
    const TRGBQuad& q = table[static_cast<size_t>(color & 0xFF)];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  if (tag == kPaletteRgbTag) return color & 0xFFFFFF;
  return color;
}

int PixelFormatStorageBits(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf32bit: return 32;
    case pfDevice:
    case pf24bit:
    case pfCustom: return 24;
  }
  return 24;
}

// ---- TGraphic ------------------------------------------------------------------------

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

void TGraphic::SaveToFile(const std::string& fileName) const {
  TFileStream f(fileName, fmCreate);
  SaveToStream(f);
}

// ---- TBitmap -------------------------------------------------------------------------

namespace {
TRGBQuad Quad(uint8_t r, uint8_t g, uint8_t b) { return TRGBQuad{b, g, r, 0}; }

// Default colour tables of the indexed formats: black and white; the 16
// standard colours; for 8 bits a 6 x 6 x 6 colour cube (levels 0, 51, ..., 255,
// index = 36 r + 6 g + b) followed by a 40-step gray ramp.
std::vector<TRGBQuad> DefaultColorTable(TPixelFormat format) {
  std::vector<TRGBQuad> t;
  if (format == pf1bit) {
    t = {Quad(0, 0, 0), Quad(255, 255, 255)};
  } else if (format == pf4bit) {
    t = {Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
         Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
         Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
         Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
  } else if (format == pf8bit) {
    t.reserve(256);
    for (int i = 0; i < 216; ++i)
      t.push_back(Quad(static_cast<uint8_t>((i / 36) * 51), static_cast<uint8_t>(((i / 6) % 6) * 51),
                       static_cast<uint8_t>((i % 6) * 51)));
    for (int i = 0; i < 40; ++i) {
      auto v = static_cast<uint8_t>(i * 255 / 39);
      t.push_back(Quad(v, v, v));
    }
  }
  return t;
}

int64_t RowBytesFor(int32_t width, int bits) { return ((static_cast<int64_t>(width) * bits + 31) / 32) * 4; }
}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::Reallocate(int32_t width, int32_t height, TPixelFormat format, bool keepContent, bool fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  int bits = PixelFormatStorageBits(format);
  // A row of 2^31 bits or more cannot be addressed by the 32-bit sizes the
  // bitmap's users compute with.
  if (static_cast<int64_t>(width) * bits >= (int64_t{1} << 31))
    throw EGraphicReadError("Bitmap image is too large", TGraphicReadFailure{"", kReadTagImageTooLarge, {}, {}});
  int64_t rowBytes = RowBytesFor(width, bits);
  int64_t total = rowBytes * height;
  if (total < 0 || static_cast<uint64_t>(total) > static_cast<uint64_t>(PTRDIFF_MAX))
    throw EOutOfMemory("Out of memory");
  TPixelBytes bits2;
  try {
    if (fill) {
      bits2.assign(static_cast<size_t>(total), 0);
    } else {
      bits2.resize(static_cast<size_t>(total));
      // The row padding is seen by whole-row copies and BMP files.
      const int64_t used = (static_cast<int64_t>(width) * bits + 7) / 8;
      if (used < rowBytes)
        for (int32_t y = 0; y < height; ++y)
          std::memset(bits2.data() + rowBytes * y + used, 0, static_cast<size_t>(rowBytes - used));
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  std::vector<TRGBQuad> table = format == pixelFormat_ ? colorTable_ : DefaultColorTable(format);
  if (keepContent && width_ > 0 && height_ > 0 && width > 0 && height > 0) {
    int32_t w = std::min(width, width_);
    int32_t h = std::min(height, height_);
    if (format == pixelFormat_) {
      // Same layout: whole bytes of the kept pixels, then the bits of the
      // last partial byte that belong to kept pixels.
      int64_t keptBits = static_cast<int64_t>(w) * bits;
      size_t fullBytes = static_cast<size_t>(keptBits / 8);
      int restBits = static_cast<int>(keptBits % 8);
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = bits_.data() + rowBytes_ * (height_ - 1 - y);
        uint8_t* dst = bits2.data() + rowBytes * (height - 1 - y);
        std::memcpy(dst, src, fullBytes);
        if (restBits) dst[fullBytes] = static_cast<uint8_t>(src[fullBytes] & (0xFF00 >> restBits));
      }
    } else {
      TBitmap tmp;
      tmp.width_ = width;
      tmp.height_ = height;
      tmp.pixelFormat_ = format;
      tmp.rowBytes_ = rowBytes;
      tmp.bits_.swap(bits2);
      tmp.colorTable_ = table;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) tmp.SetPixelColor(x, y, GetPixelColor(x, y));
      bits2.swap(tmp.bits_);
    }
  }
  width_ = width;
  height_ = height;
  pixelFormat_ = format;
  rowBytes_ = rowBytes;
  bits_.swap(bits2);
  colorTable_.swap(table);
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  Reallocate(width, height, pixelFormat_, true);
}

void TBitmap::SetSizeForOverwrite(int32_t width, int32_t height, TPixelFormat format) {
  if (format == pfCustom) throw EInvalidGraphic("Invalid pixel format");
  Reallocate(width, height, format, false, false);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pfCustom) throw EInvalidGraphic("Invalid pixel format");
  if (format == pixelFormat_) return;
  Reallocate(width_, height_, format, true);
}

bool TBitmap::Monochrome() const {
  if (pixelFormat_ != pf1bit || colorTable_.size() != 2) return false;
  const TRGBQuad& a = colorTable_[0];
  const TRGBQuad& b = colorTable_[1];
  return a.rgbRed == 0 && a.rgbGreen == 0 && a.rgbBlue == 0 && b.rgbRed == 255 && b.rgbGreen == 255 &&
         b.rgbBlue == 255;
}

uint8_t* TBitmap::ScanLine(int32_t row) {
  if (row < 0 || row >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  return bits_.data() + rowBytes_ * (height_ - 1 - row);
}

const uint8_t* TBitmap::ScanLine(int32_t row) const {
  if (row < 0 || row >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  return bits_.data() + rowBytes_ * (height_ - 1 - row);
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

void TBitmap::Assign(const TBitmap& source) {
  if (&source == this) return;
  width_ = source.width_;
  height_ = source.height_;
  pixelFormat_ = source.pixelFormat_;
  rowBytes_ = source.rowBytes_;
  bits_ = source.bits_;
  colorTable_ = source.colorTable_;
}

void TBitmap::Assign(const TGraphic& source) {
  if (const auto* bmp = dynamic_cast<const TBitmap*>(&source)) {
    Assign(*bmp);
    return;
  }
  if (!source.AssignTo(*this))
    throw EConvertError(std::string("Cannot assign a ") + source.ClassName() + " to a TBitmap");
}

void TBitmap::FreeImage() {
  width_ = height_ = 0;
  rowBytes_ = 0;
  bits_.clear();
  bits_.shrink_to_fit();
}

int TBitmap::GetDIBColorTable(int start, int count, TRGBQuad* entries) const {
  int n = ColorTableCount();
  if (start < 0 || count <= 0 || start >= n) return 0;
  int k = std::min(count, n - start);
  std::copy_n(colorTable_.begin() + start, k, entries);
  return k;
}

int TBitmap::SetDIBColorTable(int start, int count, const TRGBQuad* entries) {
  int n = ColorTableCount();
  if (start < 0 || count <= 0 || start >= n) return 0;
  int k = std::min(count, n - start);
  std::copy_n(entries, k, colorTable_.begin() + start);
  return k;
}

int TBitmap::GetPaletteEntries(int start, int count, TPaletteEntry* entries) const {
  int n = ColorTableCount();
  if (start < 0 || count <= 0 || start >= n) return 0;
  int k = std::min(count, n - start);
  for (int i = 0; i < k; ++i) {
    const TRGBQuad& q = colorTable_[static_cast<size_t>(start + i)];
    entries[i] = TPaletteEntry{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
  }
  return k;
}

int TBitmap::SetPaletteEntries(int start, int count, const TPaletteEntry* entries) {
  int n = ColorTableCount();
  if (start < 0 || count <= 0 || start >= n) return 0;
  int k = std::min(count, n - start);
  for (int i = 0; i < k; ++i)
    colorTable_[static_cast<size_t>(start + i)] = TRGBQuad{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  return k;
}

uint32_t TBitmap::RawPixel(int32_t x, int32_t y) const {
  const uint8_t* row = bits_.data() + rowBytes_ * (height_ - 1 - y);
  switch (pixelFormat_) {
    case pf1bit: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case pf4bit: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case pf8bit: return row[x];
    case pf15bit:
    case pf16bit: return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
    case pf32bit: {
      const uint8_t* p = row + 4 * static_cast<int64_t>(x);
      return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    }
    default: {
      const uint8_t* p = row + 3 * static_cast<int64_t>(x);
      return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    }
  }
}

void TBitmap::SetRawPixel(int32_t x, int32_t y, uint32_t value) {
  uint8_t* row = bits_.data() + rowBytes_ * (height_ - 1 - y);
  switch (pixelFormat_) {
    case pf1bit: {
      uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      if (value & 1) row[x >> 3] |= mask;
      else row[x >> 3] &= static_cast<uint8_t>(~mask);
      break;
    }
    case pf4bit:
      if (x & 1) row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (value & 0x0F));
      else row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
      break;
    case pf8bit: row[x] = static_cast<uint8_t>(value); break;
    case pf15bit:
    case pf16bit:
      row[2 * x] = static_cast<uint8_t>(value);
      row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
      break;
    case pf32bit: {
      uint8_t* p = row + 4 * static_cast<int64_t>(x);
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value >> 8);
      p[2] = static_cast<uint8_t>(value >> 16);
      break;
    }
    default: {
      uint8_t* p = row + 3 * static_cast<int64_t>(x);
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value >> 8);
      p[2] = static_cast<uint8_t>(value >> 16);
      break;
    }
  }
}

int TBitmap::NearestColorIndex(TColor color) const {
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  int best = 0;
  int bestDist = 1 << 30;
  for (size_t i = 0; i < colorTable_.size(); ++i) {
    const TRGBQuad& q = colorTable_[i];
    int dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

uint32_t TBitmap::EncodeAnyColor(TColor color) const {
  if ((static_cast<uint32_t>(color) >> 24) == kPaletteIndexTag && !colorTable_.empty()) {
    const auto index = static_cast<size_t>(color & 0xFFFF);
    if (index < colorTable_.size()) return static_cast<uint32_t>(index);
  }
  return EncodeColor(ColorToRGB(color) & 0xFFFFFF);
}

uint32_t TBitmap::EncodeColor(TColor rgb) const {
  uint32_t r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  switch (pixelFormat_) {
    case pf1bit:
    case pf4bit:
    case pf8bit: return static_cast<uint32_t>(NearestColorIndex(rgb));
    case pf15bit: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case pf16bit: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    default: return b | (g << 8) | (r << 16);
  }
}

TColor TBitmap::DecodeRaw(uint32_t raw) const {
  switch (pixelFormat_) {
    case pf1bit:
    case pf4bit:
    case pf8bit: {
      if (raw >= colorTable_.size()) return clBlack;
      const TRGBQuad& q = colorTable_[raw];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case pf15bit:
      return RGB(static_cast<uint8_t>(((raw >> 10) & 31) << 3), static_cast<uint8_t>(((raw >> 5) & 31) << 3),
                 static_cast<uint8_t>((raw & 31) << 3));
    case pf16bit:
      return RGB(static_cast<uint8_t>(((raw >> 11) & 31) << 3), static_cast<uint8_t>(((raw >> 5) & 63) << 2),
                 static_cast<uint8_t>((raw & 31) << 3));
    default:
      return RGB(static_cast<uint8_t>(raw >> 16), static_cast<uint8_t>(raw >> 8), static_cast<uint8_t>(raw));
  }
}

TColor TBitmap::GetPixelColor(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clBlack;
  return DecodeRaw(RawPixel(x, y));
}

void TBitmap::SetPixelColor(int32_t x, int32_t y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  SetRawPixel(x, y, EncodeAnyColor(color));
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  canvas.CopyFromBitmap(rect, *this, Rect(0, 0, width_, height_));
}
