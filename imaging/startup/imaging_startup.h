// Start-up and shutdown of the whole imaging library, every subsystem in its
// fixed order: the viewer's unit (library default resolution), the scanner
// unit (scanner manager class registered), the I/O unit
// (default LZW coders, format registry, process-wide defaults), the text
// control's and the vector layer's clipboard formats, then the image model
// (helpers, word table filled with the dialog texts, processing unit,
// definitions). Shutdown runs in the reverse order, the scanner unit just
// before the I/O unit. Programs call these
// once, explicitly; this is the one place that knows every subsystem.
#pragma once

void StartupImaging();
void ShutdownImaging();
