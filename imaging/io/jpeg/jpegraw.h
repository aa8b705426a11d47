// One operation per libjpeg step for a decoder that drives the library
// itself (JPEG-compressed camera raw data) without knowing its records.
// Every library error comes out as EIMJpegException; so does whatever the
// caller's fill routine throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "imaging/io/jpeg/jpegfilt.h"

namespace jpeg_detail {
class TJpegDecompressor;
}

// jpeg_read_header's results and the library's memory pools, so callers
// need not include the library's header.
inline constexpr int32_t kRawJpegHeaderOk = 1;
inline constexpr int32_t kRawJpegHeaderTablesOnly = 2;
inline constexpr int32_t kRawJpegPoolPermanent = 0;
inline constexpr int32_t kRawJpegPoolImage = 1;

// A decompressor with its own error manager (no abort flag attached).
struct TRawJpegDecompress {
  TRawJpegDecompress();
  ~TRawJpegDecompress();
  std::unique_ptr<jpeg_detail::TJpegDecompressor> Decoder;
  bool Created = false;
};

std::unique_ptr<TRawJpegDecompress> RawJpegNewDecompress();
void RawJpegFreeDecompress(std::unique_ptr<TRawJpegDecompress>& Decompressor);
void RawJpegCreateDecompress(TRawJpegDecompress& Decompressor);
void RawJpegDestroyDecompress(TRawJpegDecompress& Decompressor);
// Reads from Stream through the codec's stream source.
void RawJpegStreamSrc(TRawJpegDecompress& Decompressor, TStream& Stream);
// The library asks Fill for data instead: Fill hands bytes over with
// RawJpegSetSource and returns true, or false at the end of the data.
void RawJpegSetFillCallback(TRawJpegDecompress& Decompressor, std::function<bool()> Fill);
void RawJpegSetSource(TRawJpegDecompress& Decompressor, const uint8_t* Data, size_t Count);
// kRawJpegHeaderOk, or kRawJpegHeaderTablesOnly for a tables-only datastream.
int32_t RawJpegReadHeader(TRawJpegDecompress& Decompressor, bool RequireImage);
void RawJpegStartDecompress(TRawJpegDecompress& Decompressor);
int32_t RawJpegOutputWidth(TRawJpegDecompress& Decompressor);
int32_t RawJpegOutputHeight(TRawJpegDecompress& Decompressor);
int32_t RawJpegOutputComponents(TRawJpegDecompress& Decompressor);
int32_t RawJpegOutputScanline(TRawJpegDecompress& Decompressor);
// Rows of SamplesPerRow samples from one of the library's pools, freed
// with the decompressor (the image pool also when the image is finished).
uint8_t** RawJpegAllocSampleArray(TRawJpegDecompress& Decompressor, int32_t PoolId, int32_t SamplesPerRow,
                                  int32_t Rows);
int32_t RawJpegReadScanlines(TRawJpegDecompress& Decompressor, uint8_t** Rows, int32_t MaxRows);
void RawJpegFinishDecompress(TRawJpegDecompress& Decompressor);
