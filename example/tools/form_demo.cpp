// A tiny program that builds a form with two painted controls (one framed,
// one with scroll bars) on the headless window system and writes the
// form's picture as a PNG: "qrcl_form_demo out.png".
#include <cstdio>

#include "platform/backend/backend.h"
#include "platform/ui/compose.h"
#include "platform/ui/forms.h"
#include "platform/ui/scrollbars.h"

namespace {

class Swatch : public TCustomControl {
 public:
  Swatch(TColor fill, bool framed) : fill_(fill), framed_(framed) {}

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    if (framed_) params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  void Paint() override {
    TCanvas& canvas = Canvas();
    canvas.Brush.Color = fill_;
    canvas.FillRect(ClientRect());
    canvas.Pen.Color = clBlack;
    canvas.MoveTo(0, 0);
    canvas.LineTo(ClientWidth(), ClientHeight());
  }

 private:
  TColor fill_;
  bool framed_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qrcl_form_demo out.png\n");
    return 2;
  }
  InstallBackend(nullptr);
  TForm form;
  form.SetBounds(0, 0, 240, 120);
  Swatch left(clYellow, true), right(RGB(80, 160, 220), false);
  left.SetBounds(10, 10, 100, 100);
  left.SetParent(&form);
  right.SetBounds(130, 10, 100, 100);
  right.SetParent(&form);
  form.Show();
  ShowScrollBar(right.Handle(), SB_BOTH, true);
  Application().ProcessMessages();
  TBitmap picture;
  ComposeWindowImage(form, picture);
  if (!SavePicturePng(picture, argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
