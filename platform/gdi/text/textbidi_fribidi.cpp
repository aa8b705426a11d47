// The line's runs resolved by FriBidi (the Unicode bidirectional algorithm)
// and put in visual order by the reversal rule over their levels. FriBidi is
// loaded on the first line that may hold right-to-left text, not linked:
// programs that never draw such text (the gallery generator) do not load it
// when they start.
#include <fribidi.h>

#include <algorithm>
#include <cstdint>

#include "platform/gdi/text/textbidi.h"
#include "platform/sharedlibrary.h"

namespace {

// True when a code point may start or embed right-to-left text: the Hebrew,
// Arabic, Syriac, Thaana, N'Ko ... blocks, their presentation forms, the
// explicit direction controls and the right-to-left planes. Text free of
// them resolves to one left-to-right run.
bool MayTurn(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// The library's entry points this file calls; all null when it cannot be
// loaded, and then every line is one left-to-right run.
struct TFriBidi {
  decltype(&fribidi_get_bidi_types) GetBidiTypes = nullptr;
  decltype(&fribidi_get_bracket_types) GetBracketTypes = nullptr;
  decltype(&fribidi_get_par_embedding_levels_ex) GetParEmbeddingLevels = nullptr;
  decltype(&fribidi_reorder_line) ReorderLine = nullptr;
};

const TFriBidi& FriBidi() {
  static const TFriBidi entries = [] {
    TFriBidi e;
    void* library = OpenSharedLibrary("libfribidi.so.0");
    if (library == nullptr) return e;
    bool found = true;
    found &= ResolveEntry(library, "fribidi_get_bidi_types", e.GetBidiTypes);
    found &= ResolveEntry(library, "fribidi_get_bracket_types", e.GetBracketTypes);
    found &= ResolveEntry(library, "fribidi_get_par_embedding_levels_ex", e.GetParEmbeddingLevels);
    found &= ResolveEntry(library, "fribidi_reorder_line", e.ReorderLine);
    if (!found) e = TFriBidi{};
    return e;
  }();
  return entries;
}

}  // namespace

std::vector<TBidiRun> BidiRuns(std::u32string_view text) {
  std::vector<TBidiRun> runs;
  if (text.empty()) return runs;
  // FriBidi counts in its own signed integer type.
  if (std::none_of(text.begin(), text.end(), MayTurn) || text.size() > static_cast<size_t>(INT32_MAX / 2) ||
      FriBidi().ReorderLine == nullptr) {
    runs.push_back({0, text.size(), false});
    return runs;
  }
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiChar> chars(text.begin(), text.end());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  const TFriBidi& fribidi = FriBidi();
  fribidi.GetBidiTypes(chars.data(), length, types.data());
  fribidi.GetBracketTypes(chars.data(), length, types.data(), brackets.data());
  FriBidiParType base = FRIBIDI_PAR_ON;  // from the first strong character
  if (fribidi.GetParEmbeddingLevels(types.data(), brackets.data(), length, &base, levels.data()) == 0) {
    runs.push_back({0, text.size(), false});
    return runs;
  }
  // Trailing white space and separators go back to the paragraph's level;
  // with no map asked for, only the levels are touched.
  if (fribidi.ReorderLine(FRIBIDI_FLAGS_DEFAULT, types.data(), length, 0, base, levels.data(), nullptr, nullptr) == 0) {
    runs.push_back({0, text.size(), false});
    return runs;
  }
  std::vector<FriBidiLevel> runLevels;
  for (size_t i = 0; i < text.size();) {
    size_t j = i + 1;
    while (j < text.size() && levels[j] == levels[i]) ++j;
    runs.push_back({i, j - i, (levels[i] & 1) != 0});
    runLevels.push_back(levels[i]);
    i = j;
  }
  // From the highest level down to the lowest odd one, every stretch of runs
  // at that level or above is reversed.
  const FriBidiLevel highest = *std::max_element(runLevels.begin(), runLevels.end());
  FriBidiLevel lowestOdd = highest;
  for (FriBidiLevel l : runLevels)
    if ((l & 1) && l < lowestOdd) lowestOdd = l;
  for (int level = highest; level >= lowestOdd && level >= 1; --level) {
    for (size_t i = 0; i < runs.size();) {
      if (runLevels[i] < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runLevels[j] >= level) ++j;
      std::reverse(runs.begin() + static_cast<ptrdiff_t>(i), runs.begin() + static_cast<ptrdiff_t>(j));
      std::reverse(runLevels.begin() + static_cast<ptrdiff_t>(i), runLevels.begin() + static_cast<ptrdiff_t>(j));
      i = j;
    }
  }
  return runs;
}
