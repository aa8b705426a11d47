// fuzz-link: qrcl_platform
// Enhanced metafiles from memory, played onto a small raster.
#include <cstddef>
#include <cstdint>

#include "metafile_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return PlayMetafileInput(data, size, true);
}
