// fuzz-link: qrcl_imaging_io
// Canon CIFF heaps: nested heaps, texts, maker-note records and previews,
// none of which may be read outside the input.
#include <cstddef>
#include <cstdint>

#include "codec_fuzz_support.h"
#include "imaging/iocomponent/camera/imciff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartCodecFuzzing();
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TIOParamsVals params;
  ReadCiffInfo(stream, params);
  return 0;
}
