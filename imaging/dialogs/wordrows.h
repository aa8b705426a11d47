// The texts of each dialog language, one array per language, indexed by word
// number. Each array must hold exactly kDialogWordCount entries; a null entry
// is a word the language leaves out, for which the look-up shows English.
#pragma once

#include <array>

#include "imaging/model/core/imwords.h"

namespace detail {

using DialogWordRow = std::array<const char*, kDialogWordCount>;

extern const DialogWordRow kEnglishWords;
extern const DialogWordRow kItalianWords;
extern const DialogWordRow kGermanWords;
extern const DialogWordRow kSpanishWords;
extern const DialogWordRow kFrenchWords;
extern const DialogWordRow kPortugueseWords;
extern const DialogWordRow kGreekWords;
extern const DialogWordRow kRussianWords;
extern const DialogWordRow kDutchWords;
extern const DialogWordRow kSwedishWords;
extern const DialogWordRow kPolishWords;
extern const DialogWordRow kJapaneseWords;
extern const DialogWordRow kCzechWords;
extern const DialogWordRow kFinnishWords;
extern const DialogWordRow kFarsiWords;
extern const DialogWordRow kChineseWords;
extern const DialogWordRow kChineseTraditionalWords;
extern const DialogWordRow kDanishWords;

}  // namespace detail
