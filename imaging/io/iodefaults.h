// TEMPORARY stand-in; removed on merge.
#pragma once
#include <cstdint>
extern int32_t DefaultDpiX;
extern int32_t DefaultDpiY;
void StartupIODefaults();
void ShutdownIODefaults();
