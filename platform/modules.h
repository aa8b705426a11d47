// Module handles: the table of the modules the program has loaded, each
// under its HMODULE until freed. Looking up a freed, foreign or made-up
// handle finds nothing (null or false), never a crash.
#pragma once

#include <memory>
#include <string>

#include "platform/handles.h"

struct TModuleRecord {
  std::string Name;
};

// A handle for a module of that name (0 for an empty name).
HMODULE RegisterModule(const std::string& name);
// The module behind a handle, null for anything else.
std::shared_ptr<const TModuleRecord> ModuleOfHandle(HMODULE module);
// Frees a module handle; false when it is none.
bool FreeModuleHandle(HMODULE module);
