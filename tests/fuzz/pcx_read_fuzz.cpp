// fuzz-link: qrcl_imaging_io
// PCX reading of arbitrary bytes: failures set the abort byte; run-length
// data never reads past the image's bytes. The same bytes then go through
// the I/O component's stream load with stream headers on: a "PCX2" header
// bounds the data to its length (the reader alone, given just those bytes,
// reaches the same verdict and picture) and the stream stands after them;
// a header that does not match reads nothing; a refusal leaves no picture
// and a success no failure tag.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "codec_fuzz_support.h"
#include "fuzz_support.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/pcx/pcxcodec.h"

namespace {

bool SamePixels(TIMBitmap& a, TIMBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.GetPixelFormat() != b.GetPixelFormat()) return false;
  const auto bytes = static_cast<size_t>((int64_t{a.Width()} * a.GetBitsPerPixel() + 7) / 8);
  for (int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.RowPointer(y), b.RowPointer(y), bytes) != 0) return false;
  return true;
}

void ThroughTheComponent(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TImagingIO io;
  io.StreamHeaders = true;
  io.Parameters().FileName = "earlier";
  io.LoadPcxFromStream(stream);
  const bool ok = io.AbortFlag.load() == 0;
  if (ok == io.WorkBitmap()->IsEmpty()) __builtin_trap();
  if (ok && !LastIOErrorTag().empty()) __builtin_trap();
  const bool pcx = size >= 12 && std::memcmp(data, "PCX", 3) == 0;
  if (!pcx) {
    // Nothing read, nothing named.
    if (ok || stream.GetPosition() != 0 || io.Parameters().FileName != "earlier") __builtin_trap();
    return;
  }
  if (io.Parameters().FileName != "") __builtin_trap();
  int32_t length = 0;
  std::memcpy(&length, data + 8, 4);
  if (std::memcmp(data, "PCX2\0", 5) != 0 || length < 0) return;
  if (stream.GetPosition() != int64_t{12} + length) __builtin_trap();
  // The reader given the announced bytes alone.
  const size_t n = std::min<size_t>(size - 12, static_cast<size_t>(length));
  TMemoryStream part;
  InputToStream(part, data + 12, n);
  TIMBitmap bitmap;
  TIOParamsVals params;
  FuzzProgress progress;
  PcxReadStream(part, bitmap, params, part.GetSize(), progress.Record, false);
  if (IsAborting(progress.Record) == ok) __builtin_trap();
  if (ok && !SamePixels(bitmap, *io.WorkBitmap())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecsOnce();
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TIMBitmap bitmap;
  TIOParamsVals params;
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  PcxReadStream(stream, bitmap, params, stream.GetSize(), progress, false);
  CheckDecoded(progress, bitmap, params);
  ThroughTheComponent(data, size);
  return 0;
}
