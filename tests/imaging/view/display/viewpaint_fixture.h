// A display control on a headless form for the painting tests: shown
// without a border so that the client area is the control, with a picture
// of known pixels, and the window's surface read back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"

// The rows of a 24-bit bitmap, one after the other, for comparing pictures.
inline std::vector<uint8_t> RowBytes(const TBitmap& b) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < b.Height(); ++y) out.insert(out.end(), b.ScanLine(y), b.ScanLine(y) + 3 * b.Width());
  return out;
}

struct TPaintBench {
  Session session;
  TForm& form = session.hostForm(300, 300);
  std::unique_ptr<TImagingView> view = std::make_unique<TImagingView>();

  // A w x h client area showing an iw x ih im24RGB picture filled with `fill`.
  void Show(int32_t w, int32_t h, int32_t iw, int32_t ih, TColor fill) {
    view->SetBorderStyle(bsNone);
    view->SetBounds(0, 0, w, h);
    view->SetParent(&form);
    session.pump();
    view->IMBitmap->AllocateImage(iw, ih, im24RGB);
    view->IMBitmap->FillWithValue(fill);
    Repaint();
  }
  // Lays out, marks the whole window for painting and lets it paint.
  void Repaint() {
    view->Update();
    session.pump();
  }
  TColor At(int32_t x, int32_t y) { return surface(*view).GetPixelColor(x, y); }
  static void Put(TIMBitmap& b, int32_t x, int32_t y, TColor c) {
    b.SetPixel24(x, y, TIMRGB{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  }
  // A pixel of any bitmap as a TColor.
  static TColor ColorOf(TIMBitmap& b, int32_t x, int32_t y) {
    const TIMRGB p = b.GetPixelAsRGB(x, y);
    return p.Red | (p.Green << 8) | (p.Blue << 16);
  }
  // Columns from .. to - 1 of the base picture in colour c.
  void Columns(int32_t from, int32_t to, TColor c) {
    TIMBitmap& b = *view->IMBitmap;
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = from; x < to; ++x) Put(b, x, y, c);
  }
  // A new layer of iw x ih filled with `fill` at (ox, oy).
  TIMLayer& AddLayer(int32_t iw, int32_t ih, TColor fill, int32_t ox, int32_t oy) {
    const int32_t i = view->AddLayer();
    TIMLayer& l = *view->Layers[size_t(i)];
    l.Bitmap->AllocateImage(iw, ih, im24RGB);
    l.Bitmap->FillWithValue(fill);
    l.OffsetX = ox;
    l.OffsetY = oy;
    return l;
  }
};
