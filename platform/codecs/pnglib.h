// The one border to libpng, used by the imaging library's PNG codec and by
// the class library's PNG graphic. libpng reports errors by jumping out of
// the failing call; every call that can do so runs inside a small function
// of its own that sets the jump target, holds no C++ object and returns
// false when libpng gave up. The callers create their C++ objects before and
// turn false into their own error. The simplified reading interface
// (TPngMemoryImage) catches libpng's errors itself.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

class TStream;

namespace pnglib {

// The I/O record of one read or write (plain data, reachable from the
// callbacks). The callbacks catch the stream's exceptions.
struct TPngIO {
  TStream* Stream = nullptr;
  // Stream position the reader may not read past (-1: the stream's end).
  int64_t Limit = -1;
  int ShortRead = 0;   // the stream ended before libpng had its bytes
  int ShortWrite = 0;  // the stream took fewer bytes than written
  char Message[160] = {};
};

// Read and write structures with our callbacks; null when libpng cannot
// make them. Destroy frees both (null parts allowed).
bool CreateReader(TPngIO& io, png_structp& png, png_infop& info);
bool CreateWriter(TPngIO& io, png_structp& png, png_infop& info);
void DestroyReader(png_structp& png, png_infop& info);
void DestroyWriter(png_structp& png, png_infop& info);

bool ReadInfo(png_structp png, png_infop info);
// Transformations of the reader (each flag asks for one libpng call), the
// interlace handling (passes) and png_read_update_info.
struct TReadTransforms {
  bool Swap16 = false, Expand = false, Strip16 = false, Packing = false, GrayToRgb = false, Bgr = false;
  // Bytes of image data libpng reads at a time; 0 keeps its own (8 KiB).
  uint32_t IdatReadBytes = 0;
};
bool ApplyReadTransforms(png_structp png, png_infop info, const TReadTransforms& t, int& passes);
bool ReadRow(png_structp png, png_bytep row);
bool ReadEnd(png_structp png, png_infop info);

// Everything the writer sets before png_write_info, and png_write_info.
struct TWriteHeader {
  png_uint_32 Width = 0, Height = 0;
  int BitDepth = 8, ColorType = 0;
  bool Interlaced = false;
  png_uint_32 PpmX = 0, PpmY = 0;
  int Filter = -1;  // png filter flags, -1 = libpng's choice
  int Compression = 6;
  const png_color* Palette = nullptr;
  int PaletteCount = 0;
  const png_byte* Trans = nullptr;
  int TransCount = 0;
  const png_color_16* Background = nullptr;
  png_textp Texts = nullptr;
  int TextCount = 0;
  bool Bgr = false;
};
bool WriteHeader(png_structp png, png_infop info, const TWriteHeader& h, int& passes);
bool WriteRow(png_structp png, png_bytep row);
bool WriteEnd(png_structp png, png_infop info);

// One chunk of a PNG file as the walk below finds it.
struct TPngChunk {
  int64_t Position = 0;  // of its length field
  uint32_t Length = 0;   // as stored, not yet checked
  char Type[4] = {};
  int64_t Present = 0;  // bytes of its data the file holds (at most Length)
  bool Complete = false;  // its data and CRC are all in the file
  bool Is(const char (&type)[5]) const { return std::memcmp(Type, type, 4) == 0; }
};

// The one walk over the chunks of a PNG file, for the class library's graphic
// and the imaging library's reader (libpng checks the chunks' contents). It
// starts at `begin` (just after the signature) and reads each chunk's
// length and type through `readHead(position, head)` (false: no 8 bytes
// there), never trusting a length past `end`. `visit` sees every chunk whose
// head is there, in file order, and returns false to stop; the walk also
// stops after the IEND chunk and after a chunk that is not Complete.
void WalkPngChunks(int64_t begin, int64_t end, const std::function<bool(int64_t, uint8_t (&)[8])>& readHead,
                   const std::function<bool(const TPngChunk&)>& visit);

// A whole image read from bytes in memory through libpng's simplified
// interface: Begin reads the header, FinishBgr decodes every row. Both give
// false with libpng's reason in Message(); what a failed or abandoned read
// left behind is freed with the object. The bytes stay the caller's.
class TPngMemoryImage {
 public:
  TPngMemoryImage();
  ~TPngMemoryImage();
  TPngMemoryImage(const TPngMemoryImage&) = delete;
  TPngMemoryImage& operator=(const TPngMemoryImage&) = delete;

  bool Begin(const uint8_t* data, size_t size);
  uint32_t Width() const { return image_.width; }
  uint32_t Height() const { return image_.height; }
  // Decodes into 8-bit blue, green, red: gray, palette and 16-bit images
  // converted, an alpha channel composited on the background colour given.
  // `memory` is
  // the lowest address of the rows, `stride` bytes apart; a negative stride
  // puts the image's first row last in memory (bottom-up rows).
  bool FinishBgr(uint8_t red, uint8_t green, uint8_t blue, void* memory, int32_t stride);
  // True when the file has an alpha channel or a transparent colour (after
  // Begin).
  bool HasAlpha() const { return (image_.format & PNG_FORMAT_FLAG_ALPHA) != 0; }
  // Decodes into 8-bit blue, green, red, alpha with the colour samples as
  // stored (not multiplied by alpha); `stride` as for FinishBgr.
  bool FinishBgra(void* memory, int32_t stride);
  // libpng's reason for the last failure; "" when it gave none.
  const char* Message() const { return image_.message; }

 private:
  png_image image_;
};

}  // namespace pnglib
