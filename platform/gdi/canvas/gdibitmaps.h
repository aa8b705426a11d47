// Bitmap handles: a bitmap made or handed to the handle table is reached
// through its HBITMAP until DeleteObject frees it. A freed, foreign or
// made-up handle finds nothing (null, 0 or false), never a crash.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/canvas/graphics.h"
#include "platform/handles.h"

// A handle for the bitmap (0 for none); the table shares its ownership.
HBITMAP BitmapHandle(std::shared_ptr<TBitmap> bitmap);
// The bitmap behind a handle, null for anything else.
std::shared_ptr<TBitmap> BitmapOfHandle(HBITMAP bitmap);
// Frees a bitmap handle; false when it is none. DeleteObject calls it.
bool DeleteBitmapHandle(HBITMAP bitmap);
// A width x height bitmap in the pixel format of the context's canvas; 0
// for a bad context or a size that is not positive or is over the pixel
// budget.
HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height);
