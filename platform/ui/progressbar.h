// The progress bar: a sunken track that fills from the left as Position
// goes from Min to Max, in blocks (or smoothly).
//
// Which property changes fire events: none (it has no events of its own).
#pragma once

#include <cstdint>

#include "platform/ui/controls.h"

enum TProgressBarOrientation : uint8_t { pbHorizontal, pbVertical };

class TProgressBar : public TCustomControl {
 public:
  TProgressBar();
  int32_t Min() const { return min_; }
  int32_t Max() const { return max_; }
  int32_t Position() const { return position_; }
  // Min and Max keep Min <= Max by moving the other bound; Position is
  // kept inside [Min, Max].
  void SetMin(int32_t value);
  void SetMax(int32_t value);
  void SetRange(int32_t min, int32_t max);
  void SetPosition(int32_t value);
  int32_t Step = 10;
  // Position += Step; past Max it starts over from Min (by what it went
  // past), as the system's bar does.
  void StepIt();
  // Position += Delta, kept inside [Min, Max].
  void StepBy(int32_t Delta);
  bool Smooth = false;
  TProgressBarOrientation Orientation = pbHorizontal;
  // How many pixels of the inner track the bar fills now.
  int32_t FilledLength() const;

 protected:
  void Paint() override;

 private:
  int32_t min_ = 0, max_ = 100, position_ = 0;
};
