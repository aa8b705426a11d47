// The raw image format "TIMBITMAPRAW": a TIMBitmap with every drawing
// setting and its alpha channel, as layers, the layers file and the
// clipboard keep images. Written and read by TIMBitmap::SaveRawImage and
// TIMBitmap::LoadRawImage. All integers little-endian, doubles IEEE 754.
//
// Layout: magic "TIMBITMAPRAW" (12 bytes, no terminator); int32 version 0;
// int32 palette count (256 for im8p, else 0) and that many 3-byte entries
// blue, green, red; int32 width; int32 height; byte pixel format; byte
// AllSet; int32 QuantizeColors; double DisplayRangeLow; double
// DisplayRangeHigh; int32 ChannelOffsetRed, Green, Blue, Spare; byte
// AdjustColors; int32 Contrast; int32 row alignment in bits; height rows of
// AlignedRowSize(width, bits per pixel, alignment) bytes, top row first;
// byte has-alpha; with alpha: height rows of AlignedRowSize(width, 8, 32)
// bytes and a byte for the alpha channel's AllSet. No image may claim more
// than the pixel budget (kMaxImagePixels).
#pragma once

#include <cstdint>

inline constexpr char kRawImageMagic[12] = {'T', 'I', 'M', 'B', 'I', 'T', 'M', 'A', 'P', 'R', 'A', 'W'};
inline constexpr int32_t kRawImageVersion = 0;
// Bytes from the magic to the row alignment with an empty palette.
inline constexpr int64_t kRawImageFixedHeaderSize = 12 + 4 + 4 + 4 + 4 + 1 + 1 + 4 + 8 + 8 + 16 + 1 + 4 + 4;
// The coarsest row alignment accepted, in bits: a 64 KiB boundary; no
// storage aligns rows more coarsely.
inline constexpr int32_t kRawImageMaxRowAlignment = 1 << 19;
// Alpha rows are stored with the 32-bit alignment that every alpha channel
// the library creates has, so that the loader can read them back whatever
// alignment the saved alpha channel had.
inline constexpr int32_t kRawImageAlphaAlignment = 32;
