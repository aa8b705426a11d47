#include "imaging/dialogs/imaging_startup.h"

#include "imaging/dialogs/wordtable.h"
#include "imaging/io/iostartup.h"
#include "imaging/model/imstartup.h"

void StartupImaging() { StartupImagingModel(FillWordTable); StartupImagingIO(); }

void ShutdownImaging() { ShutdownImagingIO(); ShutdownImagingModel(); }
