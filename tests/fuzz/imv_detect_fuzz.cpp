// fuzz-link: qrcl_imaging_io
// The content tests of object and layers-and-objects streams run on every
// file the detector sees: any bytes, at any starting position, give an answer
// without reading past the end and leave the position where it was.
#include <cstdint>

#include "fuzz_support.h"
#include "imaging/iocomponent/iostartup.h"
#include "imaging/io/wrappers/iodetect.h"
#include "imaging/model/imstartup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingModel();
    StartupImagingIO();
    return true;
  }();
  (void)started;
  TMemoryStream stream;
  InputToStream(stream, data, size);
  for (int64_t at : {int64_t{0}, int64_t{1}}) {
    if (at > stream.GetSize()) break;
    stream.SetPosition(at);
    IsIMVStream(stream);
    if (stream.GetPosition() != at) __builtin_trap();
    IsLayersAndObjectsStream(stream);
    if (stream.GetPosition() != at) __builtin_trap();
    DetectStreamFormat(stream);
    if (stream.GetPosition() != at) __builtin_trap();
  }
  return 0;
}
