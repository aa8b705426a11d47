#include "imaging/model/proc/imdialogparams.h"

void TIPDialogParams::Reset() {
  previewSelectors_.fill(-1);
  Values.fill(0);
  Kernel = Kernel3x3{};
  Kernel.Coefficients[4] = 1;
  Kernel.Divisor = 0;
  const TIMRGB black{0, 0, 0}, white{255, 255, 255};
  Colors = {black, white, black, white};
  FirstArea = {0, 0, 150, 150};
  AreaColor = white;
  AreaValue = 0;
  AreaFlag = true;
  SecondArea = {0, 0, 150, 150};
  Gamma = 1.7;
  GammaFlag = true;
  Steps = {10, 10, 0};
  StepFlag = false;
  Modes = {0, 1};
  Low = 0.0;
  High = 1.0;
  Counts = {1, 4};
  CountFlag = true;
  PreviewCache.Clear();
}

void TIPDialogParams::SetPreviewSelector(int32_t index, int32_t value) {
  previewSelectors_.at(static_cast<size_t>(index)) = value;
  PreviewCache.Clear();
}
