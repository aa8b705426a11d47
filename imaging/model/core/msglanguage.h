// Languages of the imaging library's dialog texts. The value selects a row of
// the dialog word table; msSystem picks the row from the user's locale.
#pragma once

#include <cstdint>

enum TMsgLanguage : uint8_t {
  msSystem = 0,
  msEnglish = 1,
  msItalian = 2,
  msGerman = 3,
  msSpanish = 4,
  msFrench = 5,
  msPortuguese = 6,
  msGreek = 7,
  msRussian = 8,
  msDutch = 9,
  msSwedish = 10,
  msPolish = 11,
  msJapanese = 12,
  msCzech = 13,
  msFinnish = 14,
  msFarsi = 15,
  msChinese = 16,
  msChineseTraditional = 17,
  msDanish = 18,
  msUser = 19,
};
