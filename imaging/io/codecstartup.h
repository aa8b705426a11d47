// Start-up and shutdown of the codecs' side of the I/O unit: the default LZW
// coders, the format table's registry and the process-wide defaults the
// codecs read, the CMYK profiles and the debug log. It is all a program
// needs that reads and writes picture files without the I/O component (the
// gallery generator); StartupImagingIO runs it as part of the whole unit.
// Call it after nothing and before the image model's start-up, as the
// library's start-up does.
#pragma once

// Runs the start-up the first time and counts further calls;
// ShutdownImagingCodecs runs the shutdown when the count drops back to 0.
void StartupImagingCodecs();
void ShutdownImagingCodecs();
