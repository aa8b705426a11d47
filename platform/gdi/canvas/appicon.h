// Icon handles of the system's icon calls: the application's own icon
// (LoadImage / LoadIcon with IDI_APPLICATION), 32 x 32 colour with an AND
// mask, drawn stretched through its mask by DrawIconEx.
#pragma once

#include <cstdint>

#include "platform/gdi/canvas/graphics.h"
#include "platform/handles.h"

// An icon handle is the handle of its bitmap laid out as icon resources
// store it: the AND mask (white: transparent) in the top half, the colour
// image (black where transparent) in the bottom half.
using HICON = HBITMAP;

constexpr uintptr_t IDI_APPLICATION = 32512;
enum : uint32_t { IMAGE_BITMAP = 0, IMAGE_ICON = 1, IMAGE_CURSOR = 2 };
enum : uint32_t { LR_DEFAULTCOLOR = 0, LR_DEFAULTSIZE = 0x40, LR_SHARED = 0x8000 };
enum : uint32_t { DI_MASK = 1, DI_IMAGE = 2, DI_NORMAL = 3 };

// The application icon for IDI_APPLICATION as IMAGE_ICON, stretched to
// cx x cy (nearest pixel; 32 x 32 when either is 0); 0 for other names or
// types. The module handle is not looked at: the icon is built in. With
// LR_SHARED one icon per size serves the whole process and DestroyIcon
// leaves it alone; LoadIcon always gives the shared one.
HICON LoadImage(HMODULE instance, uintptr_t name, uint32_t type, int32_t cx, int32_t cy, uint32_t flags);
HICON LoadIcon(HMODULE instance, uintptr_t name);
bool DestroyIcon(HICON icon);
// Draws the icon scaled to cx x cy (its own size where 0) with its top-left
// corner at (x, y); false for a bad context or a handle that is no icon
// bitmap: DI_MASK ANDs the mask into the picture, DI_IMAGE then
// XORs (with the mask) or copies (without) the colour image. Always the
// nearest pixel, whatever the context's stretch mode.
bool DrawIconEx(HDC dc, int32_t x, int32_t y, HICON icon, int32_t cx, int32_t cy, uint32_t step,
                HBRUSH flickerFreeBrush, uint32_t flags);

// The built-in application icon's pixels (0x00BBGGRR; black where the mask
// is set) and mask (true: the picture shows through).
TColor AppIconColor(int32_t x, int32_t y);
bool AppIconMask(int32_t x, int32_t y);
