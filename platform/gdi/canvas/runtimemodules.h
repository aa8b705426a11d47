// Libraries the program loads at run time by name, emulated: a fixed table
// of modules built into the program, each exporting its entry points by
// name. Nothing is ever loaded from disk. A module stays loaded (one handle)
// until every LoadLibrary of it has been matched by a FreeLibrary.
// The drawing modules: "gdiplus.dll" (the anti-aliased flat interface,
// only in builds with a coverage rasteriser) and "MSIMG32.DLL"
// (GradientFill).
#pragma once

#include <string>

#include "platform/handles.h"

using FARPROC = void (*)();

// The module's handle (names compare without regard to case); 0 when there
// is no such module.
HMODULE LoadLibrary(const std::string& name);
// The entry point of that exact name; null for an unknown handle or name.
FARPROC GetProcAddress(HMODULE module, const std::string& name);
// Drops one load; false for a handle that is not a loaded module.
bool FreeLibrary(HMODULE module);

// How often the module is loaded now (0 when it is not).
int ModuleLoadCount(const std::string& name);
// For tests: makes a module missing (LoadLibrary finds nothing) or present
// again; loads made before stay valid.
void SetModuleAvailableForTesting(const std::string& name, bool available);
// For tests: hides one entry point of a module from GetProcAddress, or
// shows it again.
void SetExportAvailableForTesting(const std::string& module, const std::string& name, bool available);
