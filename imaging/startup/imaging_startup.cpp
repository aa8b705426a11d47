#include "imaging/startup/imaging_startup.h"

#include "imaging/dialogs/wordtable.h"
#include "imaging/model/imstartup.h"

void StartupImaging() {
  // 1. Viewer unit: the library default resolution (none of its own yet).
  // 2. I/O unit: its start-up is called here, before the model's, once the
  //    unit exists (default LZW coders, format registry, the process-wide
  //    defaults the codecs read).
  // 3. Text control and vector layer: their clipboard formats (not yet).
  // 4. Image model, with the dialog texts for its word table.
  StartupImagingModel(FillWordTable);
}

void ShutdownImaging() {
  ShutdownImagingModel();
  // The I/O unit's shutdown follows here, after the model's.
}
