// Start-up and shutdown of the whole imaging library in its fixed order,
// including the dialog word table. Programs call these once, explicitly.
#pragma once

void StartupImaging();
void ShutdownImaging();
