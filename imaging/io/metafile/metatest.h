// Content tests of Windows metafiles: enhanced (EMF) and the older Windows
// metafile (WMF, with or without its placeable header). Both restore the
// stream position.
#pragma once

#include "platform/classes.h"

bool IsEmfStream(TStream& Stream);
bool IsWmfStream(TStream& Stream);
