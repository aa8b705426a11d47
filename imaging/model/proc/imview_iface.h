// The display controls' base lives in imview.h; this name stays for the
// components and tests that include it.
#pragma once

#include "imaging/model/proc/imview.h"
