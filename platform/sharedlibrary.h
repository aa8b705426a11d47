// Entry points of a shared library loaded at run time: the wrappers of the
// outside libraries that are loaded on first use instead of linked (so that
// programs that never need them do not load them when they start) open the
// library by its soname and resolve each entry point through these.
#pragma once

#include <dlfcn.h>

// The library `soname` (such as "libfribidi.so.0"), loaded for the rest of
// the process; null when it cannot be loaded.
inline void* OpenSharedLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// Sets `entry` to the symbol `name` of `library`; false when it has none.
template <class F>
bool ResolveEntry(void* library, const char* name, F& entry) {
  entry = reinterpret_cast<F>(dlsym(library, name));
  return entry != nullptr;
}
