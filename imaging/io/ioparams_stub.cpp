#include "imaging/io/ioparams.h"
#include "imaging/io/iodefaults.h"
int32_t DefaultDpiX = 300, DefaultDpiY = 300;
TIOParamsVals::TIOParamsVals(TIOParamsOwner* Owner) : OwnerIO(Owner) { if (Owner) { SetDpiX(DefaultDpiX); SetDpiY(DefaultDpiY); ExifXResolution = ExifYResolution = 0; } }
void TIOParamsVals::SetDpiX(int32_t v) { DpiX = v; ExifXResolution = v; if (OwnerIO) OwnerIO->AttachedViewSetDpiX(v); }
void TIOParamsVals::SetDpiY(int32_t v) { DpiY = v; ExifYResolution = v; if (OwnerIO) OwnerIO->AttachedViewSetDpiY(v); }
void StartupIODefaults() {}
void ShutdownIODefaults() {}
