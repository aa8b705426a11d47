// The one wrapper of libpng for the PNG codec. libpng reports errors by
// jumping out of the failing call; every call that can do so runs inside a
// small function of its own that sets the jump target, holds no C++ object
// and returns false when libpng gave up. The callers create their C++
// objects before and turn false into their own error.
#pragma once

#include <png.h>

#include <cstdint>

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

}  // namespace pnglib
