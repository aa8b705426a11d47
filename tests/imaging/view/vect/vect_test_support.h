// Records for the vector control's tests.
#pragma once

#include "imaging/view/vect/imvectrecord.h"

inline TIMVItemRecord Rec(uint8_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TIMVItemRecord r;
  r.Kind = kind;
  r.X1 = x1;
  r.Y1 = y1;
  r.X2 = x2;
  r.Y2 = y2;
  return r;
}
