#include "imaging/dialogs/imaging_startup.h"

#include "imaging/dialogs/wordtable.h"
#include "imaging/model/imstartup.h"

void StartupImaging() { StartupImagingModel(FillWordTable); }

void ShutdownImaging() { ShutdownImagingModel(); }
