// Three-dimensional edges around rectangles in the system colours
// (pixelrules.h gives which pixel takes which colour).
#pragma once

#include <cstdint>

#include "platform/gdi/canvas/graphics.h"
#include "platform/handles.h"

enum : uint32_t {
  BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
  EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
  EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER
};
enum : uint32_t {
  BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF, BF_MIDDLE = 0x800,
  BF_ADJUST = 0x2000
};

// Draws the outer then the inner border of `rect` on the sides `flags`
// names; BF_MIDDLE fills what is left with clBtnFace, BF_ADJUST shrinks
// `rect` by the borders drawn. False for a bad context or a null rectangle.
bool DrawEdge(HDC dc, TRect* rect, uint32_t edge, uint32_t flags);
