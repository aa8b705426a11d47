// A formatted text control on a shown form of a test session, with a
// hand-made layout for the caret moves: every character 10 pixels wide,
// lines 20 pixels high, broken only at line feeds.
#pragma once

#include <string>

#include "imaging/view/text/imtextcontrol.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/forms.h"

struct TextControlFixture {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(400, 300);
  TIMTextControl* c = nullptr;

  TextControlFixture() {
    c = TComponent::CreateOwned<TIMTextControl>(form);
    c->SetBounds(10, 10, 300, 200);
    c->SetParent(&form);
    session.pump();
    c->SetFocus();
    session.pump();
  }

  // Lends a text without formats, as a memo object without any would.
  void Lend(const std::string& text) {
    c->TextBuffer = text;
    c->Formats.clear();
    c->CharFormats.clear();
    c->Reset();
  }

  // Positions as a layout of 10 x 20 cells would record them, the caret's
  // from CaretPos. Continuation bytes stand where their character does.
  void HandLayout() {
    int32_t x = 0, y = 0, lead = 0;
    for (int32_t p = 0; p <= c->TextLength; ++p) {
      const uint8_t b = c->ByteAt(p);
      if (p < c->TextLength && IsUtf8Continuation(b)) {
        c->CharX[p] = lead;
        c->CharY[p] = y;
        continue;
      }
      c->CharX[p] = x;
      c->CharY[p] = y;
      lead = x;
      if (p == c->TextLength) break;
      if (b == '\n') {
        x = 0;
        y += 20;
      } else {
        x += 10;
      }
    }
    c->CaretX = c->CharX[c->CaretPos];
    c->CaretY = c->CharY[c->CaretPos];
    c->CaretHeight = 20;
  }
};

// A format that differs from the default in a visible way.
inline TIMCharFormat MakeFormat(const std::string& name, int32_t height, uint8_t style, TColor color = clBlack,
                                TColor back = clWhite, uint8_t align = imtaLeft) {
  TIMCharFormat f;
  f.SetFontName(name);
  f.FontHeight = height;
  f.FontStyle = style;
  f.FontColor = color;
  f.BackColor = back;
  f.BackStyle = bsSolid;
  f.Alignment = align;
  return f;
}
