// The display control's 37 cursors: our own 32 x 32 two-colour drawings,
// registered under the resource names the views ask for, and loaded into
// the screen's cursor table at numbers 1778 to 1814.
#pragma once

#include <array>
#include <cstdint>

#include "platform/cursors.h"

constexpr int32_t kFirstViewCursor = 1778;
// The four-way arrow: moving a layer, an object by its grip 3 or a
// polyline point.
constexpr TCursor kCursorMove = 1790;
constexpr int32_t kViewCursorCount = 37;
// The resource name of each number from 1778 on, as the views have always
// asked for them: "CROCE2-" and "1803" twice, no "1804".
extern const std::array<const char*, kViewCursorCount> ViewCursorNames;
// Registers the drawings (once) and sets the screen's cursors 1778..1814.
void LoadViewCursors();
// Forgets the cursor-name table's registrations (unit end).
void ReleaseViewCursors();
