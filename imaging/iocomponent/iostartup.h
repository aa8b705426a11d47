// Start-up and shutdown of the I/O unit: the default LZW coders, the format
// table, the process-wide defaults of the codecs, and the logs. Programs call
// StartupImagingIO once after the image model has started (the library's
// start-up does) and ShutdownImagingIO before the model shuts down.
#pragma once

#include <cstdint>

// Runs the unit's start-up the first time and counts further calls;
// ShutdownImagingIO runs the shutdown when the count drops back to 0.
void StartupImagingIO();
void ShutdownImagingIO();
bool ImagingIOStarted();

// Class of the operating system version as the library numbers Windows
// releases (1..8); every other system, this one included, is 0.
uint8_t GetWindowsVersionClass();
