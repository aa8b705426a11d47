// Start-up and shutdown of the image model's units, called explicitly in the
// library's order instead of relying on static initialisation: the helpers
// unit (storage threshold, cosine table), the processing unit's tables (the
// 1-bit expansion table, the filter presets, the raw clipboard format), then
// the definitions unit (luminance weights).
// Shutdown runs in the reverse order. The dialog texts live above the model,
// so the helpers unit fills the word table through the filler it is given.
#pragma once

void StartupImagingModel(void (*fillWordTable)() = nullptr);
void ShutdownImagingModel();
