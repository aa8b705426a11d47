#include "imaging/model/imstartup.h"

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imdefs.h"
#include "imaging/model/filters/imfilters.h"
#include "imaging/model/core/imutils.h"
#include "imaging/model/core/imwords.h"

void StartupImagingModel(void (*fillWordTable)()) {
  StartupImUtils();
  if (fillWordTable) fillWordTable();
  StartupProcessingUnit();
  StartupImDefs();
}

void ShutdownImagingModel() {
  ShutdownImDefs();
  ShutdownProcessingUnit();
  ClearWordTable();
  ShutdownImUtils();
}
