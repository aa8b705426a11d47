// Lossless JPEG (process 14, Huffman coded, SOF3) as DICOM pixel data
// fragments carry it: a small decoder of its own, independent of the
// baseline JPEG library.
#pragma once

#include <cstdint>
#include <vector>

// The decoded image: Width x Height samples of Components interleaved
// components, line after line; each sample wrapped to 8 bits for a
// precision up to 8, to 16 bits above.
struct TLosslessJpegImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Components = 0;
  int32_t Precision = 0;
  std::vector<uint16_t> Samples;
};

enum class TLosslessJpegResult {
  Failed,       // the datastream is unusable or damaged
  NotLossless,  // a scan was found but the frame is not SOF3; nothing decoded
  Decoded,
};

// Decodes Size bytes of Data into Image (its own buffer: the caller checks
// the size, components and precision against what it expects before it
// copies). Damage: a fragment of at most 31 bytes, a marker length below 2,
// no scan, a second scan, a fifth Huffman table, code counts above 17 or
// over-subscribed, symbols above 16, no table, precision outside 2..16, a
// point transform not below the precision, predictor 0 or above 7, a size
// past the pixel budget, 1 or 3 components only, fewer scan bits than
// samples (every sample takes at least one bit). Entropy-coded data that
// ends early decode as zero bits; the restart search stops at the end.
TLosslessJpegResult DecodeLosslessJpeg(const uint8_t* Data, int64_t Size, TLosslessJpegImage& Image);
