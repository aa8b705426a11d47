// Decoded video frames turned into 24-bit BGR rows, the layout the video
// object's frame slot, its sample grabber and its renderer share. A frame
// comes as FFmpeg describes it (planes, line sizes, pixel format number);
// every size is checked against the bytes that are there and the pixel
// budget before anything is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SwsContext;

// A picture as a decoder hands it over: up to four planes, each with its
// distance between rows (LineSize, bytes, positive) and the number of bytes
// that may be read from its start (PlaneBytes). PixelFormat is FFmpeg's
// pixel format number; a palette format carries its 256 colours (4 bytes
// each) as plane 1.
struct TVideoFramePlanes {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t PixelFormat = -1;
  // Samples use the whole 0..255 range (JPEG-style), not 16..235.
  bool FullRange = false;
  const uint8_t* Data[4] = {};
  int32_t LineSize[4] = {};
  size_t PlaneBytes[4] = {};
};

// A converted picture: Height rows of Width pixels (blue, green, red), the
// top row first, Stride bytes apart (a multiple of 4, as a DIB row).
// Pixels may hold spare bytes after the last row.
struct TBgrFrame {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;
  std::vector<uint8_t> Pixels;

  bool IsEmpty() const { return Width <= 0 || Height <= 0; }
  const uint8_t* Row(int32_t y) const { return Pixels.data() + static_cast<size_t>(Stride) * static_cast<size_t>(y); }
};

enum class TFrameConvertResult {
  fcOk,
  fcBadSize,     // not positive, past the pixel budget or too large for the scaler
  fcBadFormat,   // no pixel format the converter reads
  fcBadPlanes,   // a plane missing, a line size too small or too few bytes
  fcNoMemory,
  fcFailed,      // the scaler refused the picture
};

// Converts frames, keeping the scaler set up while size and format stay the
// same. One converter per thread.
class TFrameConverter {
 public:
  TFrameConverter() = default;
  ~TFrameConverter();
  TFrameConverter(const TFrameConverter&) = delete;
  TFrameConverter& operator=(const TFrameConverter&) = delete;

  // Out gets the picture when the answer is fcOk and is left as it was
  // otherwise.
  TFrameConvertResult Convert(const TVideoFramePlanes& Frame, TBgrFrame& Out);

 private:
  SwsContext* scaler_ = nullptr;
  // What scaler_ was made for.
  int32_t scalerWidth_ = 0;
  int32_t scalerHeight_ = 0;
  int scalerFormat_ = -1;
  bool forcedFullRange_ = false;
  std::vector<uint8_t> spare_;
};

// Memory the scaler writes rows into. Its vector code writes whole blocks
// of pixels, up to 44 bytes past a row's end (measured over every readable
// format, widths 1 to 1920 and both ways of converting used here): into the
// next row, which it writes afterwards, and past the last row. So rows are
// written top row first, Stride (positive) apart, and the block carries
// this much spare room after the last row.
inline constexpr size_t kScalerOutputSlack = 256;
// Bytes to allocate for Rows rows Stride bytes apart that the scaler writes
// (the rows and kScalerOutputSlack); 0 when that leaves size_t.
size_t ScalerOutputBytes(size_t Stride, size_t Rows);
// A row distance at which the scaler's nearest-sample conversion converts
// every pixel: its fast conversion of 4:2:0 and 4:2:2 pictures works in
// blocks of 8 pixels and, where the row distance leaves no room for the
// last block, leaves the pixels past the last whole block as they were
// (on rows packed as a DIB's are, widths of 16n + 1 to 16n + 6 pixels lose
// up to 6 pixels a row). Whole blocks of 16 pixels, rows 64-byte aligned as
// FFmpeg's own frames are; 0 for a width below 1.
size_t ScalerRowStride(int64_t Width);
// The two ways the library has the scaler convert a picture to BGR rows of
// the same size: the converter's full-precision one (chroma interpolated
// per pixel) and the AVI frames' nearest-sample one.
extern const int kConverterScalerFlags;
extern const int kAviScalerFlags;

// Checks the frame's geometry against its planes (what Convert checks first).
TFrameConvertResult CheckFramePlanes(const TVideoFramePlanes& Frame);

// FFmpeg's number of the pixel format named `Name` ("yuv420p", "bgr24",
// ...), -1 for an unknown name.
int32_t FramePixelFormatByName(const std::string& Name);
// The smallest line size, in bytes, of plane `Plane` for a frame `Width`
// pixels wide; 0 when the format has no such plane.
int32_t FrameMinLineSize(int32_t PixelFormat, int32_t Width, int32_t Plane);
// Bytes plane `Plane` needs for Height rows LineSize bytes apart; 0 when the
// format has no such plane (a palette plane needs its 1024 bytes).
size_t FramePlaneBytesNeeded(int32_t PixelFormat, int32_t Height, int32_t LineSize, int32_t Plane);
