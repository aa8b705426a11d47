// A vector control on a headless form for the drawing tests: a white
// picture as large as the client area (zoom 100 %, no offset, so client and
// bitmap pixels agree), objects appended from records, and the window's
// surface and the back buffer read back.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/vect/imvect.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"
#include "tests/imaging/view/vect/vect_test_support.h"

struct TVectDrawBench {
  Session session;
  TForm& form = session.hostForm(400, 400);
  std::unique_ptr<TImagingVect> view = std::make_unique<TImagingVect>();

  explicit TVectDrawBench(int32_t w = 40, int32_t h = 30, TColor fill = clWhite) {
    view->SetBorderStyle(bsNone);
    view->SetBounds(0, 0, w, h);
    view->SetParent(&form);
    session.pump();
    view->IMBitmap->AllocateImage(w, h, im24RGB);
    view->IMBitmap->FillWithValue(fill);
    // Pixel tests compare exact colours: shapes drawn without smoothing.
    view->SetObjAntialias(false);
    Repaint();
  }
  ObjectHandle Add(const TIMVItemRecord& r) { return view->AppendObject(r); }
  void Repaint() {
    view->Update();
    session.pump();
  }
  TColor At(int32_t x, int32_t y) { return surface(*view).GetPixelColor(x, y); }
  // A record with a solid pen and brush of the given colours.
  static TIMVItemRecord Solid(uint8_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor pen,
                              TColor brush) {
    TIMVItemRecord r = Rec(kind, x1, y1, x2, y2);
    r.PenColor = pen;
    r.BrushColor = brush;
    r.BrushStyle = bsSolid;
    return r;
  }
};
