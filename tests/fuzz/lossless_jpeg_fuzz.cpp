// fuzz-link: qrcl_imaging_io
// Lossless JPEG decoding of arbitrary bytes: marker segments, Huffman
// tables, the bit reader and the restart search stay inside the data; a
// decoded image holds exactly width x height x components samples.
#include <cstdint>

#include "fuzz_support.h"
#include "imaging/io/dicom/ljpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLosslessJpegImage image;
  if (DecodeLosslessJpeg(data, int64_t(size), image) == TLosslessJpegResult::Decoded &&
      image.Samples.size() != size_t(int64_t(image.Width) * image.Height * image.Components))
    __builtin_trap();
  return 0;
}
