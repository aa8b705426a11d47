// The settings record of the processing dialogs. This program has no such
// dialogs: the processing component owns one record, resets it at creation
// and keeps it unread, so that the settings survive for a caller that shows
// its own dialogs.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/model/core/imdefs.h"
#include "imaging/model/filters/imsharpen_plain.h"
#include "platform/classes.h"

class TIPDialogParams {
 public:
  TIPDialogParams() { Reset(); }
  TIPDialogParams(const TIPDialogParams&) = delete;
  TIPDialogParams& operator=(const TIPDialogParams&) = delete;

  // Restores every default and empties the preview cache.
  void Reset();

  // The four values that select what a preview shows (-1 by default);
  // setting one empties the preview cache. Index 0..3.
  int32_t PreviewSelector(int32_t index) const { return previewSelectors_.at(static_cast<size_t>(index)); }
  void SetPreviewSelector(int32_t index, int32_t value);

  std::array<int32_t, 11> Values{};
  Kernel3x3 Kernel;                    // identity: centre 1, divisor 0
  std::array<TIMRGB, 4> Colors{};      // black, white, black, white
  std::array<int32_t, 4> FirstArea{};  // 0, 0, 150, 150
  TIMRGB AreaColor{};                  // white
  int32_t AreaValue = 0;
  bool AreaFlag = true;
  std::array<int32_t, 4> SecondArea{};  // 0, 0, 150, 150
  double Gamma = 1.7;
  bool GammaFlag = true;
  std::array<int32_t, 3> Steps{};      // 10, 10, 0
  bool StepFlag = false;
  std::array<int32_t, 2> Modes{};      // 0, 1
  double Low = 0.0;
  double High = 1.0;
  std::array<int32_t, 2> Counts{};     // 1, 4
  bool CountFlag = true;
  // Rendered previews kept between calls.
  TMemoryStream PreviewCache;

 private:
  std::array<int32_t, 4> previewSelectors_{};
};
