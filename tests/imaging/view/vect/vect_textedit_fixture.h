// A vector control on a shown form of a test session, with text and memo
// objects to edit in place; keys and typing go through the test driver to
// whichever window has the focus.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/text/imtextedit.h"
#include "imaging/view/vect/imvect.h"
#include "platform/gdi/text/logfont.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "tests/imaging/view/vect/vect_test_support.h"

constexpr uint16_t kKeyF2 = 113;

// Names the cases of a table by the name field of their row.
struct CaseName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& i) const {
    return i.param.name;
  }
};

struct VectEdit : ::testing::Test {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(640, 480);
  std::unique_ptr<TImagingVect> view = std::make_unique<TImagingVect>(&form);

  // A 404 x 304 control (client 400 x 300) showing a white iw x ih image,
  // centred while it is smaller, with the focus.
  void Show(int32_t iw = 100, int32_t ih = 80) {
    view->SetBounds(0, 0, 404, 304);
    view->SetParent(&form);
    session.pump();
    ASSERT_TRUE(view->IMBitmap->AllocateImage(iw, ih, im24RGB));
    view->IMBitmap->FillWithValue(0xFFFFFF);
    view->ImageWidth = iw;
    view->ImageHeight = ih;
    view->Update();
    session.pump();
    view->SetFocus();
    session.pump();
  }

  // A text object whose font has an em of 10 pixels at 100 % (the session's
  // font engine advances e div 2 = 5 pixels per character).
  ObjectHandle AddText(const std::string& text, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       bool autoSize = false) {
    TIMVItemRecord r = Rec(vikText, x1, y1, x2, y2);
    r.Text = std::make_unique<std::string>(text);
    r.Font = std::make_unique<TLogFont>();
    r.Font->lfHeight = -10;
    SetLogFontFace(*r.Font, "Arial");
    r.AutoSize = autoSize ? 1 : 0;
    return view->AppendObject(r);
  }

  // A memo whose bytes carry the given records (by index).
  ObjectHandle AddMemo(const std::string& text, const std::vector<TIMCharFormat>& formats,
                       const std::vector<int32_t>& indexes, int32_t x1 = 10, int32_t y1 = 10, int32_t x2 = 50,
                       int32_t y2 = 30) {
    TIMVItemRecord r = Rec(vikMemo, x1, y1, x2, y2);
    r.Text = std::make_unique<std::string>(text);
    r.Font = std::make_unique<TLogFont>();
    r.Font->lfHeight = -10;
    SetLogFontFace(*r.Font, "Arial");
    r.MemoFormats = formats;
    r.MemoCharFormats = std::make_unique<std::vector<int32_t>>(indexes);
    return view->AppendObject(r);
  }

  // Starts editing an object as the mouse code does.
  void Edit(ObjectHandle h) {
    view->EditedObject = h;
    view->StartTextEdit();
    session.pump();
  }

  TIMVItemRecord& Obj(ObjectHandle h) { return *view->GetRecord(h); }
  std::string TextOf(ObjectHandle h) { return Obj(h).Text ? *Obj(h).Text : std::string("<none>"); }
};

// A format record that tells itself apart by its face name.
inline TIMCharFormat NamedFormat(const std::string& face, TColor color) {
  TIMCharFormat f;
  f.SetFontName(face);
  f.FontHeight = -10;
  f.FontColor = color;
  f.BackColor = 0xFFFFFF;
  return f;
}
