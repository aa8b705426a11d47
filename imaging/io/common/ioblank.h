// The blank picture a reader fills. A reader whose data may end before its
// last row, or whose rows are filled a pass at a time (interlaced data),
// says that the rest of the picture is blank: it must be, whatever the
// memory held before (the pixels of a picture read and freed earlier, or
// of the picture this bitmap held, whose storage a read of the same size
// and format keeps).
#pragma once

#include <cstdint>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imdefs.h"

// Allocates `bitmap` as width x height in `format` and sets every byte of
// every row (its padding included) to zero; an alpha channel it held is
// discarded. "alloc" (EIOReadFailure) when the memory cannot be had.
void AllocateBlankImage(TIMBitmap& bitmap, int32_t width, int32_t height, TIMPixelFormatKind format);
