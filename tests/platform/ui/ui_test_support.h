// A control that writes every message it receives into a shared log, and
// paints its client area in one colour, for the window-system tests.
#pragma once

#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

std::string MessageName(uint32_t msg);

class LogControl : public TCustomControl {
 public:
  LogControl(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  TColor PaintColor = clRed;
  // Class styles to drop in CreateParams (CS_HREDRAW | CS_VREDRAW for the
  // controls that repaint only what they gained).
  uint32_t DropClassStyle = 0;
  uint32_t AddStyle = 0, AddExStyle = 0;
  LRESULT DlgCode = 0;
  LRESULT WantSpecial = 0;
  TRect ClipSeen{};
  // Messages to leave out of the log (mouse moves clutter some tables).
  std::vector<uint32_t> Quiet;

  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override {
    TCustomControl::CreateParams(p);
    p.WindowClassStyle &= ~DropClassStyle;
    p.Style |= AddStyle;
    p.ExStyle |= AddExStyle;
  }
  void Paint() override {
    ClipSeen = Canvas().ClipRect();
    Canvas().Brush.Color = PaintColor;
    Canvas().FillRect(ClientRect());
  }
  void WMGetDlgCode(TMessage& m) override { m.Result = DlgCode; }
  void CMWantSpecialKey(TMessage& m) override { m.Result = WantSpecial; }

 private:
  std::vector<std::string>& log_;
  std::string tag_;
};

// The form whose messages are logged as well.
class LogForm : public TForm {
 public:
  explicit LogForm(std::vector<std::string>& log) : log_(log) {}
  void WndProc(TMessage& m) override;

 private:
  std::vector<std::string>& log_;
};

// The colour of a surface pixel (0x00BBGGRR).
TColor SurfacePixel(const TBitmap& b, int32_t x, int32_t y);
