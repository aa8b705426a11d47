// fuzz-link: qrcl_imaging_io
// The library-free marker walks on arbitrary bytes: FindJpegStart,
// JpegStreamLength and ReadJpegIccProfile end, stay inside the data and
// leave the stream where it was.
#include <cstdint>

#include "fuzz_support.h"
#include "imaging/io/jpeg/jpegfilt.h"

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
  return 0;
}
