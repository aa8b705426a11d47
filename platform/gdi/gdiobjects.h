// Drawing objects behind handles: DeleteObject frees any of them.
#pragma once

#include "platform/gdi/handles.h"

// Frees a region, pen, brush or font handle; false for anything else
// (a freed, foreign or made-up handle).
bool DeleteObject(HGDIOBJ object);
