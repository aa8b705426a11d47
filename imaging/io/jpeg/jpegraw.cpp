#include "imaging/io/jpeg/jpegraw.h"

#include "platform/codecs/jpegglue.h"

static_assert(kRawJpegHeaderOk == JPEG_HEADER_OK && kRawJpegHeaderTablesOnly == JPEG_HEADER_TABLES_ONLY);
static_assert(kRawJpegPoolPermanent == JPOOL_PERMANENT && kRawJpegPoolImage == JPOOL_IMAGE);

namespace {

using jpeg_detail::TJpegDecompressor;

// The decompressor of a created object; misuse raises like a library error.
TJpegDecompressor& Created(TRawJpegDecompress& d) {
  if (!d.Created) throw EIMJpegException(jpeg_detail::JpegMessageText(20));  // improper call
  return *d.Decoder;
}

// After a guarded call: the fill routine's exception first, then the
// library's error.
void Check(TJpegDecompressor& dec, bool ok) {
  dec.RethrowFillFailure();
  if (!ok) throw EIMJpegException(jpeg_detail::JpegMessageText(dec.Error().ErrorCode));
}

}  // namespace

TRawJpegDecompress::TRawJpegDecompress() : Decoder(std::make_unique<TJpegDecompressor>()) {}
TRawJpegDecompress::~TRawJpegDecompress() = default;

std::unique_ptr<TRawJpegDecompress> RawJpegNewDecompress() { return std::make_unique<TRawJpegDecompress>(); }

void RawJpegFreeDecompress(std::unique_ptr<TRawJpegDecompress>& Decompressor) { Decompressor.reset(); }

void RawJpegCreateDecompress(TRawJpegDecompress& Decompressor) {
  Decompressor.Decoder = std::make_unique<TJpegDecompressor>();
  Decompressor.Created = false;
  Check(*Decompressor.Decoder, Decompressor.Decoder->Create(nullptr));
  Decompressor.Created = true;
}

void RawJpegDestroyDecompress(TRawJpegDecompress& Decompressor) {
  Decompressor.Decoder = std::make_unique<TJpegDecompressor>();
  Decompressor.Created = false;
}

void RawJpegStreamSrc(TRawJpegDecompress& Decompressor, TStream& Stream) { Created(Decompressor).SetSource(Stream); }

void RawJpegSetFillCallback(TRawJpegDecompress& Decompressor, std::function<bool()> Fill) {
  Created(Decompressor).SetFillRoutine(std::move(Fill));
}

void RawJpegSetSource(TRawJpegDecompress& Decompressor, const uint8_t* Data, size_t Count) {
  Created(Decompressor).SetSourceBytes(Data, Count);
}

int32_t RawJpegReadHeader(TRawJpegDecompress& Decompressor, bool RequireImage) {
  TJpegDecompressor& dec = Created(Decompressor);
  int result = 0;
  Check(dec, dec.ReadHeader(RequireImage, &result));
  return result;
}

void RawJpegStartDecompress(TRawJpegDecompress& Decompressor) {
  TJpegDecompressor& dec = Created(Decompressor);
  Check(dec, dec.StartDecompress());
}

int32_t RawJpegOutputWidth(TRawJpegDecompress& Decompressor) {
  return static_cast<int32_t>(Created(Decompressor).Info().output_width);
}
int32_t RawJpegOutputHeight(TRawJpegDecompress& Decompressor) {
  return static_cast<int32_t>(Created(Decompressor).Info().output_height);
}
int32_t RawJpegOutputComponents(TRawJpegDecompress& Decompressor) {
  return Created(Decompressor).Info().output_components;
}
int32_t RawJpegOutputScanline(TRawJpegDecompress& Decompressor) {
  return static_cast<int32_t>(Created(Decompressor).Info().output_scanline);
}

uint8_t** RawJpegAllocSampleArray(TRawJpegDecompress& Decompressor, int32_t PoolId, int32_t SamplesPerRow,
                                  int32_t Rows) {
  TJpegDecompressor& dec = Created(Decompressor);
  if (SamplesPerRow <= 0 || Rows <= 0 || (PoolId != kRawJpegPoolPermanent && PoolId != kRawJpegPoolImage)) throw EIMJpegException(jpeg_detail::JpegMessageText(23));
  JSAMPARRAY rows = dec.AllocSampleArray(PoolId, static_cast<JDIMENSION>(SamplesPerRow),
                                         static_cast<JDIMENSION>(Rows));
  Check(dec, rows != nullptr);
  return rows;
}

int32_t RawJpegReadScanlines(TRawJpegDecompress& Decompressor, uint8_t** Rows, int32_t MaxRows) {
  TJpegDecompressor& dec = Created(Decompressor);
  const int got = dec.ReadScanlines(Rows, MaxRows);
  Check(dec, got >= 0);
  return got;
}

void RawJpegFinishDecompress(TRawJpegDecompress& Decompressor) {
  TJpegDecompressor& dec = Created(Decompressor);
  Check(dec, dec.FinishDecompress());
}
