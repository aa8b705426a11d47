// Start-up and shutdown for programs that read and write picture files and
// show nothing (the gallery generator): the codecs' side of the I/O unit
// (default LZW coders, format registry, process-wide defaults), then the
// image model (helpers, processing unit, definitions), in the order the
// whole library's start-up gives them. The dialog word table stays empty:
// such programs have no dialogs. Shutdown runs in the reverse order.
// Programs that show something call StartupImaging instead.
#pragma once

void StartupImagingFiles();
void ShutdownImagingFiles();
