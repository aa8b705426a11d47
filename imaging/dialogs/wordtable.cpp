#include "imaging/dialogs/wordtable.h"

#include <utility>

#include "imaging/dialogs/wordrows.h"
#include "imaging/model/core/imwords.h"

void FillWordTable() {
  static constexpr std::pair<TMsgLanguage, const detail::DialogWordRow*> kRows[] = {
      {msEnglish, &detail::kEnglishWords},
      {msItalian, &detail::kItalianWords},
      {msGerman, &detail::kGermanWords},
      {msSpanish, &detail::kSpanishWords},
      {msFrench, &detail::kFrenchWords},
      {msPortuguese, &detail::kPortugueseWords},
      {msGreek, &detail::kGreekWords},
      {msRussian, &detail::kRussianWords},
      {msDutch, &detail::kDutchWords},
      {msSwedish, &detail::kSwedishWords},
      {msPolish, &detail::kPolishWords},
      {msJapanese, &detail::kJapaneseWords},
      {msCzech, &detail::kCzechWords},
      {msFinnish, &detail::kFinnishWords},
      {msFarsi, &detail::kFarsiWords},
      {msChinese, &detail::kChineseWords},
      {msChineseTraditional, &detail::kChineseTraditionalWords},
      {msDanish, &detail::kDanishWords},
  };
  for (const auto& [language, row] : kRows)
    for (int index = 0; index < kDialogWordCount; ++index)
      if (const char* text = (*row)[static_cast<size_t>(index)]; text != nullptr) SetDialogWord(language, index, text);
}
