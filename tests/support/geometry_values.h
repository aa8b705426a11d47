// Rectangles and points as values GoogleTest compares and prints.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/gdi/canvas/graphics.h"

inline std::array<int32_t, 4> R(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
inline std::pair<int32_t, int32_t> P(const TPoint& p) { return {p.X, p.Y}; }
