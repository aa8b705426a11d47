// Whether a run can record what it makes, judged before it makes anything:
// a run that makes every picture and then finds its definition file
// read-only has made them for nothing, since the next "/M" does not know
// they were made and makes them all again.
#pragma once

#include <string>

#include "gallery/Bib.h"

class TGallery;

// Why the definition file `path` could not be written back (replaced
// through a temporary file beside it), as the rest of a sentence that
// begins with the file ("lässt sich nicht schreiben: Keine Berechtigung");
// empty when it can.
std::string DefinitionWriteProblem(const std::string& path);

// Whether a build in `mode` will have values to record as far as can be
// told before it starts: a picture it makes whose record is not complete,
// or whose source is no longer the recorded one; a page name not recorded
// yet; a GUID a template asks for. A build that makes again what is
// recorded already (a deleted thumbnail) records the same values and
// counts as having nothing to record.
bool RunWouldRecord(const TGallery& gallery, BuildMode mode);
