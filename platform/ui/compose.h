// The picture of a whole form as a screen would show it, and saving it: each window's
// frame (a 2-pixel sunken edge or a 1-pixel line) and scroll bars drawn
// plainly around its retained surface, children over their parent in
// z-order, each clipped to its parent's client area. A window backend
// presents this same picture.
#pragma once

#include <string>

#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/controls.h"

// A 24-bit picture of Width x Height of the window and its children.
void ComposeWindowImage(TWinControl& window, TBitmap& dest);

// Where the thumb of a drawn scroll bar `length` pixels long sits: its
// offset from the bar's start and its length (at least 6 pixels), from the
// bar's range, page and position. Clicks on the bar use the same place.
void ScrollThumbSpan(const TScrollBarInfo& info, int32_t length, int32_t& offset, int32_t& thumb);

// Writes a 24-bit bitmap as an RGB PNG, through a temporary file in the
// same folder renamed over `path`; false when it cannot be written (the
// temporary file is then removed).
bool SavePicturePng(const TBitmap& picture, const std::string& path);
