// A control for the real-window tests: it logs the input messages it gets
// with their parameters, and paints a mark at each press so that the
// picture shows what arrived.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"

class InputLogControl : public TCustomControl {
 public:
  explicit InputLogControl(std::vector<std::string>& log) : log_(log) {}
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void Paint() override;

 private:
  std::vector<std::string>& log_;
  std::vector<TPoint> marks_;
};
