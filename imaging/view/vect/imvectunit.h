// Start and end of the vector-object layer's unit: the clipboard format of
// vector objects, the command keys of the formatted text control, and the
// plug-in class registry.
#pragma once

#include <cstdint>

// The clipboard format registered under "IMAGING VECT"; no data is put on
// the clipboard under it. 0 until the unit's start.
extern uint32_t ObjectsClipboardFormat;

// Registers "IMAGING VECT", sets the twelve text control command keys
// (Ctrl with L, E, R, J, C, X, V, F, B, I, U, G, in that order) and starts
// the plug-in registry empty. Runs after the text control's start.
void StartupImagingVect();
// Frees the plug-in registry and its entries.
void ShutdownImagingVect();
