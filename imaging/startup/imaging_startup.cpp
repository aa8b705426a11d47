#include "imaging/startup/imaging_startup.h"

#include "imaging/dialogs/wordtable.h"
#include "imaging/io/iostartup.h"
#include "imaging/model/imstartup.h"
#include "imaging/view/imagingview.h"
#include "imaging/view/imgdiplus.h"

void StartupImaging() {
  // 1. Viewer units: the anti-aliased canvas (use allowed, nothing loaded
  //    until a display control asks), the library default resolution.
  StartupIMGdiPlus();
  //    The display control: screen metrics, default resolution 300 x 300,
  //    grid zoom, the shared NOT pen.
  StartupImagingView();
  // 2. I/O unit: default LZW coders, format registry, the process-wide
  //    defaults the codecs read.
  StartupImagingIO();
  // 3. Text control and vector layer: their clipboard formats (not yet).
  // 4. Image model, with the dialog texts for its word table.
  StartupImagingModel(FillWordTable);
}

void ShutdownImaging() {
  ShutdownImagingModel();
  ShutdownImagingIO();
  ShutdownImagingView();
}
