// fuzz-link: qrcl_imaging_io
// Packed DIBs arrive from the clipboard, video frames and TIFF annotations:
// any block must decode or be refused without reading outside it.
#include <cstddef>
#include <cstdint>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imdib.h"
#include "imaging/io/bmp/imdibexchange.h"
#include "imaging/model/imstartup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingModel();
    return true;
  }();
  (void)started;
  TIMBitmap bitmap;
  DecodeDIBToBitmap(data, size, bitmap);
  TIMDibbitmap dib;
  DrawDIBToDibbitmap(data, size, dib);
  // The same block with its pixel data given apart from the header.
  if (size > 40) {
    const size_t split = 40 + (size - 40) / 2;
    DecodeDIBToBitmap(data, split, bitmap, data + split, size - split);
  }
  return 0;
}
