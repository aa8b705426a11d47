// Pictures with a distinct value in every byte, an engine loaded with them
// and a shown display control, for the transition tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/transitions/imtransitions.h"
#include "platform/testing/session.h"
#include "tests/imaging/view/display/imagingview_test_support.h"

namespace transitions_test {

// Pixel (x, r) is blue Base + 1 + x, green Base + 1 + r, red Base + 1 +
// (7x + 3r) (each mod 120), so the pictures made with bases 0 and 128
// differ everywhere and no two pixels of a picture under 120 x 120 are
// alike. The padding bytes at the end of each row get Pad + r.
inline void FillPicture(TBitmap& b, int32_t w, int32_t h, uint8_t base, uint8_t pad) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int32_t r = 0; r < h; ++r) {
    uint8_t* row = b.ScanLine(r);
    for (int32_t x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>(base + 1 + x % 120);
      row[3 * x + 1] = static_cast<uint8_t>(base + 1 + r % 120);
      row[3 * x + 2] = static_cast<uint8_t>(base + 1 + (7 * x + 3 * r) % 120);
    }
    for (int64_t i = int64_t(w) * 3; i < b.RowBytes(); ++i) row[i] = static_cast<uint8_t>(pad + r);
  }
}

// From (base 0) and To (base 128) at w x h in the engine, with the frame
// sized and the row tables filled, as a start leaves them (no timer).
inline void Load(TIMTransitionEffects& e, int32_t w, int32_t h) {
  FillPicture(*e.FromBitmap, w, h, 0, 0xF0);
  FillPicture(*e.ToBitmap, w, h, 128, 0xE0);
  e.FrameBitmap->SetPixelFormat(pf24bit);
  e.FrameBitmap->SetSize(w, h);
  e.Width = w;
  e.Height = h;
  e.FillRowTables();
}

inline TIMRGB Pixel(const TBitmap& b, int32_t x, int32_t y) {
  const uint8_t* p = b.ScanLine(y) + size_t(x) * 3;
  return TIMRGB{p[0], p[1], p[2]};
}

// The pixels (not the padding) of two bitmaps of one size are equal.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t r = 0; r < a.Height(); ++r) {
    if (std::memcmp(a.ScanLine(r), b.ScanLine(r), size_t(a.Width()) * 3) != 0) return false;
  }
  return true;
}

// The w x h top-left part of a bitmap equals another bitmap.
inline bool SameTopLeft(const TBitmap& big, const TBitmap& small) {
  if (big.Width() < small.Width() || big.Height() < small.Height()) return false;
  for (int32_t r = 0; r < small.Height(); ++r) {
    if (std::memcmp(big.ScanLine(r), small.ScanLine(r), size_t(small.Width()) * 3) != 0) return false;
  }
  return true;
}

inline bool AllPixels(const TBitmap& b, TIMRGB v) {
  for (int32_t r = 0; r < b.Height(); ++r) {
    for (int32_t x = 0; x < b.Width(); ++x) {
      if (!(Pixel(b, x, r) == v)) return false;
    }
  }
  return true;
}

// A display control shown on a form, client area cw x ch.
struct ShownView {
  explicit ShownView(Session& session, int32_t w = 64, int32_t h = 48) : form(session.hostForm(200, 160)) {
    view.SetParent(&form);
    view.SetBounds(0, 0, w, h);
    session.pump();
    cw = view.ClientWidth();
    ch = view.ClientHeight();
  }
  TIMTransitionEffects& engine() { return *view.Transitions; }
  TForm& form;
  CountingView view;
  int32_t cw = 0;
  int32_t ch = 0;
};

}  // namespace transitions_test
