// The keys' help drawn over the viewer's window (F1): each key's name and
// what it does, in as many columns and as large a type as the window has
// room for; what does not fit even in the smallest type is cut off at the
// bottom. Also the word wrapping the window's other texts use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "viewer/viewerkeys.h"

// The words of Text in lines no wider than Width on Canvas (with its font);
// a word wider than that stands on a line of its own.
std::vector<std::string> WrapWords(TCanvas& Canvas, const std::string& Text, int32_t Width);

// A dark panel over Area with a title line and the entries; false when
// some of them had to be cut off.
bool DrawKeyHelp(TCanvas& Canvas, const TRect& Area, const std::vector<TKeyHelpLine>& Lines);
