// Start-up and shutdown of the image model's units, called explicitly in the
// library's order instead of relying on static initialisation: the helpers
// unit (storage threshold, cosine table), the processing unit's tables (the
// 1-bit expansion table), then the definitions unit (luminance weights).
// Shutdown runs in the reverse order. The word table is filled by the
// caller after StartupImagingModel.
#pragma once

void StartupImagingModel();
void ShutdownImagingModel();
