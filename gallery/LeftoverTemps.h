// The temporary files a run writes its outputs and the definition file
// through, and the removal of those an interrupted run left: only files
// whose names say that qrcl made them for this gallery's own files.
#pragma once

#include <cstdint>
#include <string>

class TGallery;

// What the name of every temporary file qrcl writes carries, so that no
// other program's file is ever taken for one of its leftovers.
inline constexpr const char* kOutputTempMarker = "qrcl";

// Removes the temporary files that an earlier run, stopped between writing
// a file and renaming it, left beside the definition file `definitionFile`
// and in the output folders: those carrying kOutputTempMarker whose target
// is the definition file or an output of the gallery (an index page, or a
// picture's page, thumbnail or display image under its name or the name it
// was last made under), dated before `runStartNs` or from a clock that ran
// ahead, and held by no live writer. Returns how many were removed.
int RemoveLeftoverTemps(const TGallery& gallery, const std::string& definitionFile, int64_t runStartNs);
