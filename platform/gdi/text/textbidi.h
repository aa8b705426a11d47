// The order in which a line of text is drawn: the line is cut into runs of
// one direction, and the runs are put in the order they show from left to
// right. The paragraph's direction comes from its first strong character
// (left to right when it has none).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct TBidiRun {
  size_t Start = 0;   // first code point of the run, 0-based, in the text's order
  size_t Length = 0;  // code points
  bool RightToLeft = false;
};

// The runs of `text` from left to right on the screen. Text without any
// right-to-left character is one left-to-right run (nothing is resolved for
// it). Empty text gives no run.
std::vector<TBidiRun> BidiRuns(std::u32string_view text);
