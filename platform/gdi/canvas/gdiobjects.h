// Drawing objects behind handles: DeleteObject frees any of them.
#pragma once

#include "platform/handles.h"

// Frees a region, pen, brush, font or bitmap handle; false for anything else
// (a freed, foreign or made-up handle).
bool DeleteObject(HGDIOBJ object);
