#include "imaging/startup/files_startup.h"

#include "imaging/io/codecstartup.h"
#include "imaging/model/imstartup.h"

void StartupImagingFiles() {
  StartupImagingCodecs();
  StartupImagingModel();
}

void ShutdownImagingFiles() {
  ShutdownImagingModel();
  ShutdownImagingCodecs();
}
