#include "imaging/model/core/imwords.h"

#include <utility>

std::array<std::string, static_cast<size_t>(kMsgLanguageCount) * kDialogWordCount> WordTable;

namespace detail {
namespace {

bool validRow(TMsgLanguage language) { return static_cast<int>(language) < kMsgLanguageCount; }

bool validIndex(int index) { return index >= 0 && index < kDialogWordCount; }

const std::string& entry(TMsgLanguage language, int index) {
  return WordTable[static_cast<size_t>(language) * kDialogWordCount + static_cast<size_t>(index)];
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Resolves Language to the row that is read, and says whether an empty
// entry of that row falls back to English (it does not for msSystem).
std::pair<TMsgLanguage, bool> lookupRow(TMsgLanguage language, std::string_view localeTag, bool useEnvironment) {
  if (language != msSystem) return {language, true};
  return {useEnvironment ? SystemMsgLanguage() : MsgLanguageFromLocale(localeTag), false};
}

std::string lookup(int index, TMsgLanguage language, std::string_view localeTag, bool useEnvironment) {
  if (!validIndex(index)) return {};
  auto [row, fallBack] = lookupRow(language, localeTag, useEnvironment);
  // A value outside the enumeration reads as an empty row.
  if (validRow(row) && !entry(row, index).empty()) return entry(row, index);
  if (fallBack) return entry(msEnglish, index);
  return {};
}

}  // namespace
}  // namespace detail

void SetDialogWord(TMsgLanguage Language, int Index, std::string_view Text) {
  if (!detail::validRow(Language) || !detail::validIndex(Index)) return;
  WordTable[static_cast<size_t>(Language) * kDialogWordCount + static_cast<size_t>(Index)] = Text;
}

std::string GetDialogWord(int Index, TMsgLanguage Language) {
  return detail::lookup(Index, Language, {}, true);
}

std::string GetDialogWordInLocale(int Index, TMsgLanguage Language, std::string_view LocaleTag) {
  return detail::lookup(Index, Language, LocaleTag, false);
}

void ClearWordTable() {
  for (std::string& text : WordTable) std::string().swap(text);
}

TMsgLanguage MsgLanguageFromLocale(std::string_view LocaleTag) {
  const size_t codeEnd = LocaleTag.find_first_of("_-.@");
  std::string code;
  for (char c : LocaleTag.substr(0, codeEnd)) code += detail::asciiLower(c);

  static constexpr std::pair<std::string_view, TMsgLanguage> kRows[] = {
      {"it", msItalian}, {"de", msGerman},  {"es", msSpanish}, {"fr", msFrench},   {"pt", msPortuguese},
      {"el", msGreek},   {"ru", msRussian}, {"nl", msDutch},   {"sv", msSwedish},  {"pl", msPolish},
      {"ja", msJapanese}, {"cs", msCzech},  {"fi", msFinnish}, {"fa", msFarsi},    {"da", msDanish},
  };
  for (const auto& [name, row] : kRows)
    if (code == name) return row;

  if (code == "zh" && codeEnd != std::string_view::npos && (LocaleTag[codeEnd] == '_' || LocaleTag[codeEnd] == '-')) {
    std::string_view rest = LocaleTag.substr(codeEnd + 1);
    std::string territory;
    for (char c : rest.substr(0, rest.find_first_of(".@"))) territory += detail::asciiLower(c);
    if (territory == "cn") return msChinese;
    // Only the mainland (simplified) and Taiwan (traditional) locales have a
    // row; Hong Kong, Macau and Singapore read English, as on the original.
    if (territory == "tw") return msChineseTraditional;
  }
  return msEnglish;
}

std::string MessageLocaleFromEnvironment(const std::function<const char*(const char*)>& GetEnv) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = GetEnv ? GetEnv(name) : nullptr;
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

TMsgLanguage SystemMsgLanguage() { return MsgLanguageFromLocale(MessageLocaleFromEnvironment()); }
