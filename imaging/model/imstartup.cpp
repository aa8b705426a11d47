#include "imaging/model/imstartup.h"

#include "imaging/model/imarith.h"
#include "imaging/model/imdefs.h"
#include "imaging/model/imutils.h"

void StartupImagingModel() {
  StartupImUtils();
  BuildMonoExpandTable();
  StartupImDefs();
}

void ShutdownImagingModel() {
  ShutdownImDefs();
  ClearMonoExpandTable();
  ShutdownImUtils();
}
