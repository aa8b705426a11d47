// Gradient fills of rectangles: two vertices with 16-bit colour channels
// (the top byte of each channel is the colour), one rectangle between them,
// shaded left to right or top to bottom.
#pragma once

#include <cstdint>

#include "platform/handles.h"

struct TTriVertex {
  int32_t x = 0;
  int32_t y = 0;
  uint16_t Red = 0;
  uint16_t Green = 0;
  uint16_t Blue = 0;
  uint16_t Alpha = 0;
};

struct TGradientRect {
  uint32_t UpperLeft = 0;
  uint32_t LowerRight = 0;
};

enum : uint32_t { GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1 };

// Fills each rectangle of `mesh` (indexes into `vertices`) within the
// context's clip; false for a bad context, index or mode.
bool GradientFill(HDC dc, const TTriVertex* vertices, uint32_t vertexCount, const TGradientRect* mesh,
                  uint32_t meshCount, uint32_t mode);
