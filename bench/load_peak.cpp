// Loads one picture file through the I/O component, as a program using the
// library would (content detection, the file's own pixel format), and
// prints what the picture holds in memory, so that bench/load_peak.sh can
// set the process's peak resident size (GNU time) beside it. Prints one
// line: "decoded=<bytes> width=<w> height=<h> kind=<file kind> abort=<0|1>
// reason=<text>".
//
//   load_peak FILE
#include <cstdint>
#include <cstdio>
#include <string>

#include "imaging/io/common/ioguard.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/iocomponent/iostartup.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/imstartup.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_peak FILE\n");
    return 2;
  }
  StartupImagingModel();
  StartupImagingIO();
  int64_t decoded = 0;
  int32_t width = 0, height = 0;
  uint8_t aborted = 0;
  int32_t kind = 0;
  {
    TImagingIO io;
    io.Parameters().IsNativePixelFormat = 1;
    io.LoadFileDetected(argv[1]);
    aborted = io.AbortFlag.load();
    kind = io.Parameters().FileKind;
    TIMBitmap* b = io.WorkBitmap();
    if (b != nullptr && !b->IsEmpty()) {
      width = b->Width();
      height = b->Height();
      decoded = int64_t{b->RowLength()} * height;
      if (b->HasAlphaBitmap()) {
        TIMBitmap* a = b->GetAlphaBitmap();
        decoded += int64_t{a->RowLength()} * a->Height();
      }
    }
  }
  std::printf("decoded=%lld width=%d height=%d kind=%d abort=%d reason=%s\n", static_cast<long long>(decoded), width,
              height, kind, int{aborted}, LastIOErrorMessage().c_str());
  ShutdownImagingIO();
  return 0;
}
