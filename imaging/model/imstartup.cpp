#include "imaging/model/imstartup.h"

#include "imaging/model/imarith.h"
#include "imaging/model/imdefs.h"
#include "imaging/model/imfilters.h"
#include "imaging/model/imutils.h"

void StartupImagingModel() {
  StartupImUtils();
  StartupProcessingUnit();
  StartupImDefs();
}

void ShutdownImagingModel() {
  ShutdownImDefs();
  ShutdownProcessingUnit();
  ShutdownImUtils();
}
