// The dialog word table: every caption of the imaging library's dialogs in
// each of the dialog languages, and the look-up that picks a language row
// (the user's locale for msSystem) with its fall-back to English.
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "imaging/model/core/msglanguage.h"

// Words per language row (word numbers 0..145) and rows (msSystem..msUser).
inline constexpr int kDialogWordCount = 146;
inline constexpr int kMsgLanguageCount = 20;

// Row r holds language ordinal r; word w of row r is entry r * 146 + w. Every
// entry starts empty; the table is filled once at start-up and only read
// afterwards, so readers on several threads need no lock.
extern std::array<std::string, static_cast<size_t>(kMsgLanguageCount) * kDialogWordCount> WordTable;

// Stores Text as word Index of the Language row, replacing what was there.
// A language or index outside the table is ignored.
void SetDialogWord(TMsgLanguage Language, int Index, std::string_view Text);

// The word Index in Language. For an explicit language an empty entry gives
// the msEnglish word instead. msSystem picks the row from the user's locale
// and returns that entry as it is, even when it is empty. An index outside
// 0..145 gives the empty text.
std::string GetDialogWord(int Index, TMsgLanguage Language);

// As GetDialogWord, with msSystem resolved from LocaleTag instead of the
// environment (a POSIX locale name such as "de_DE.UTF-8").
std::string GetDialogWordInLocale(int Index, TMsgLanguage Language, std::string_view LocaleTag);

// Empties every entry (shutdown).
void ClearWordTable();

// The row msSystem stands for under a POSIX locale name: the language code
// before "_", "-", "." or "@" selects the row; Chinese needs the territory
// (CN simplified; TW and HK traditional; any other English). "C", "POSIX",
// an empty name and every language without a row give msEnglish.
TMsgLanguage MsgLanguageFromLocale(std::string_view LocaleTag);

// The locale name that governs messages: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, read through GetEnv (std::getenv by default).
std::string MessageLocaleFromEnvironment(
    const std::function<const char*(const char*)>& GetEnv = [](const char* name) { return std::getenv(name); });

// MsgLanguageFromLocale of the environment's message locale.
TMsgLanguage SystemMsgLanguage();
