// The plain look of the standard controls: flat 3-D edges in the system
// colours and captions in the control's font, drawn on the control's own
// surface so that a picture of a dialog reads as the dialog. No themes and
// no accelerator underlines.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/canvas/graphics.h"

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// A caption without its accelerator markers: "&x" shows as "x", "&&" as "&".
std::string StripAccelerator(const std::string& Caption);

// Fills `rect` with `color` (a system colour is resolved first).
void PlainFill(TCanvas& Canvas, const TRect& rect, TColor color);
// A 3-D edge (EDGE_RAISED, EDGE_SUNKEN, EDGE_ETCHED ...) around `rect`;
// returns what lies inside it.
TRect PlainEdge(TCanvas& Canvas, const TRect& rect, uint32_t edge);
// One line of caption text in `font`, placed in `rect` by `alignment` and
// centred vertically when `middle`, else at the top; grey when not
// `enabled`. The background stays as it is. Returns the text's box.
TRect PlainText(TCanvas& Canvas, const TRect& rect, const std::string& caption, const TFont& font,
                TAlignment alignment, bool middle, bool enabled);
// The dotted frame of the focused control: every other pixel of the
// rectangle's border, starting at its top-left corner, in the text colour.
void PlainFocusRect(TCanvas& Canvas, const TRect& rect);
// Width and height of a caption (accelerators dropped) in `font`.
TSize PlainTextExtent(TCanvas& Canvas, const std::string& caption, const TFont& font);
