// fuzz-link: qrcl_imaging_io
// The library-free marker walks on arbitrary bytes: FindJpegStart,
// JpegStreamLength and ReadJpegIccProfile end, stay inside the data and
// leave the stream where it was; the segment walker under them moves only
// forward, gives only bytes that are there, and walks a stream as it walks
// the same bytes in memory.
#include <cstdint>

#include "fuzz_support.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "platform/codecs/jpegmarkers.h"

namespace {

void CheckWalks(const uint8_t* data, size_t size, TMemoryStream& stream, bool lenient) {
  const int64_t n = static_cast<int64_t>(size);
  TJpegWalkOptions options;
  options.SkipStrayBytes = lenient;
  TJpegSegmentWalker memory(data, n, 0, options);
  stream.SetPosition(0);
  TJpegSegmentWalker streamed(stream, options);
  TJpegSegment a, b;
  int64_t last = -1;
  for (;;) {
    const bool more = memory.Next(a);
    if (more != streamed.Next(b)) __builtin_trap();
    if (!more) break;
    if (a.Marker != b.Marker || a.Offset != b.Offset || a.PayloadSize != b.PayloadSize || a.Available != b.Available)
      __builtin_trap();
    if (a.Offset <= last || a.PayloadOffset > n || a.Available < 0 || a.PayloadOffset + a.Available > n)
      __builtin_trap();
    if (a.Available > 0 && (a.Payload != data + a.PayloadOffset || streamed.PayloadBytes(b).size() != size_t(b.Available)))
      __builtin_trap();
    last = a.Offset;
  }
  if (memory.Ended() != streamed.Ended() || memory.Position() != streamed.Position() || memory.Position() > n)
    __builtin_trap();
  stream.SetPosition(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  InputToStream(stream, data, size);
  const int64_t start = FindJpegStart(stream);
  if (start < -1 || start >= static_cast<int64_t>(size) || stream.GetPosition() != 0) __builtin_trap();
  const int32_t length = JpegStreamLength(stream);
  if (length < 0 || length > static_cast<int64_t>(size) || stream.GetPosition() != 0) __builtin_trap();
  TIOParamsVals params;
  ReadJpegIccProfile(stream, params);
  if (stream.GetPosition() != 0) __builtin_trap();
  CheckWalks(data, size, stream, false);
  CheckWalks(data, size, stream, true);
  return 0;
}
