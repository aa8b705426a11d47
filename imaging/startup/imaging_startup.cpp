#include "imaging/startup/imaging_startup.h"

#include "imaging/dialogs/iopreviews.h"
#include "imaging/dialogs/wordtable.h"
#include "imaging/iocomponent/acquire/imwia.h"
#include "imaging/iocomponent/iostartup.h"
#include "imaging/model/imstartup.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/dialogs/impresetimages.h"
#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/vect/imvectunit.h"

void StartupImaging() {
  // 1. Viewer units: the anti-aliased canvas (use allowed, nothing loaded
  //    until a display control asks), the library default resolution.
  StartupIMGdiPlus();
  //    The display control: screen metrics, default resolution 300 x 300,
  //    grid zoom, the shared NOT pen.
  StartupImagingView();
  // 2. Scanner unit: the object model not started yet, the scanner
  //    manager class registered (no device is opened).
  StartupWiaUnit();
  // 3. I/O unit: default LZW coders, format registry, the process-wide
  //    defaults the codecs read.
  StartupImagingIO();
  //    The preset frame pictures (a list over constant data; nothing is
  //    decoded).
  StartupPresetImages();
  // 4. Text control and vector layer: their clipboard formats. The text
  //    control's comes after the I/O unit and the preset pictures, before
  //    the vector layer's, which also sets the text control's command keys
  //    and starts the plug-in registry empty.
  StartupIMTextControl();
  StartupImagingVect();
  // 5. Image model, with the dialog texts for its word table.
  StartupImagingModel(FillWordTable);
  // 6. The parameters dialog becomes the I/O component's.
  InstallPreviewsDialog();
}

void ShutdownImaging() {
  RemovePreviewsDialog();
  ShutdownImagingModel();
  ShutdownImagingVect();
  // The scanner unit ends the scanner library and undoes the object model's
  // start once, while the flag still tells whether it was made (the I/O
  // unit's shutdown forgets it).
  ShutdownWiaUnit();
  ShutdownPresetImages();
  ShutdownImagingIO();
  ShutdownImagingView();
}
