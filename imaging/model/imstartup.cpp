#include "imaging/model/imstartup.h"

#include "imaging/model/imarith.h"
#include "imaging/model/imdefs.h"
#include "imaging/model/imfilters.h"
#include "imaging/model/imutils.h"
#include "imaging/model/imwords.h"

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
