#include "imaging/model/core/imwords.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace imwords_test {

namespace {

// Each test starts and ends with an empty table, so no test sees another's words.
class WordTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearWordTable(); }
  void TearDown() override { ClearWordTable(); }
};

TEST_F(WordTableTest, StartsEmptyAndStoresByRowAndIndex) {
  for (const std::string& text : WordTable) EXPECT_TRUE(text.empty());
  SetDialogWord(msGerman, 5, "Vorschau sperren");
  SetDialogWord(msGerman, 5, "Vorschau fixieren");  // a store replaces
  SetDialogWord(msDanish, 145, "Tilpas");
  EXPECT_EQ(WordTable[msGerman * 146 + 5], "Vorschau fixieren");
  EXPECT_EQ(WordTable[msDanish * 146 + 145], "Tilpas");
  EXPECT_EQ(GetDialogWord(5, msGerman), "Vorschau fixieren");
  ClearWordTable();
  EXPECT_EQ(GetDialogWord(5, msGerman), "");
}

TEST_F(WordTableTest, ExplicitLanguageFallsBackToEnglish) {
  SetDialogWord(msEnglish, 123, "Rate");
  SetDialogWord(msEnglish, 0, "Preview");
  SetDialogWord(msPolish, 0, "Podgląd");
  EXPECT_EQ(GetDialogWord(0, msPolish), "Podgląd");
  EXPECT_EQ(GetDialogWord(123, msPolish), "Rate");  // Polish entry left empty
  EXPECT_EQ(GetDialogWord(0, msUser), "Preview");    // the user row is never filled
  EXPECT_EQ(GetDialogWord(7, msUser), "");           // empty in English too
}

TEST_F(WordTableTest, SystemRowHasNoFallBack) {
  SetDialogWord(msEnglish, 3, "OK");
  SetDialogWord(msSpanish, 4, "Cancelar");
  SetDialogWord(msEnglish, 4, "Cancel");
  EXPECT_EQ(GetDialogWordInLocale(4, msSystem, "es_ES.UTF-8"), "Cancelar");
  EXPECT_EQ(GetDialogWordInLocale(3, msSystem, "es_ES.UTF-8"), "");  // empty Spanish entry stays empty
  EXPECT_EQ(GetDialogWordInLocale(3, msSystem, "C"), "OK");
  EXPECT_EQ(GetDialogWordInLocale(4, msSystem, "zh_SG.UTF-8"), "Cancel");
  // An explicit language ignores the locale.
  EXPECT_EQ(GetDialogWordInLocale(3, msSpanish, "es_ES.UTF-8"), "OK");
}

TEST_F(WordTableTest, OutOfRangeIndexAndLanguageAreHarmless) {
  SetDialogWord(msEnglish, 0, "Preview");
  for (int index : {-1, 146, 255, 100000}) {
    SetDialogWord(msGerman, index, "x");
    EXPECT_EQ(GetDialogWord(index, msGerman), "") << index;
    EXPECT_EQ(GetDialogWordInLocale(index, msSystem, "de_DE"), "") << index;
  }
  const auto bogus = static_cast<TMsgLanguage>(20);
  SetDialogWord(bogus, 0, "x");
  EXPECT_EQ(GetDialogWord(0, bogus), "Preview");  // reads as an empty row
  for (const std::string& text : WordTable) EXPECT_TRUE(text.empty() || text == "Preview");
}

TEST(MsgLanguageFromLocaleTest, MapsLanguageCodes) {
  const std::map<std::string, TMsgLanguage> cases = {
      {"it_IT.UTF-8", msItalian},
      {"de_DE.UTF-8", msGerman},
      {"de_AT", msGerman},
      {"de", msGerman},
      {"DE_de", msGerman},
      {"es_MX.utf8", msSpanish},
      {"fr_CA@euro", msFrench},
      {"pt_BR", msPortuguese},
      {"el_GR.UTF-8", msGreek},
      {"ru_RU.KOI8-R", msRussian},
      {"nl_BE", msDutch},
      {"sv_SE", msSwedish},
      {"pl_PL.UTF-8", msPolish},
      {"ja_JP.eucJP", msJapanese},
      {"cs_CZ", msCzech},
      {"fi_FI@euro", msFinnish},
      {"fa_IR", msFarsi},
      {"fa", msFarsi},
      {"da_DK.UTF-8", msDanish},
      {"en_US.UTF-8", msEnglish},
      {"en_GB", msEnglish},
      {"C", msEnglish},
      {"C.UTF-8", msEnglish},
      {"POSIX", msEnglish},
      {"", msEnglish},
      {"tr_TR.UTF-8", msEnglish},
      {"nb_NO", msEnglish},
      {"dee_DE", msEnglish},  // only the whole code counts
      {"d", msEnglish},
  };
  for (const auto& [tag, expected] : cases) EXPECT_EQ(MsgLanguageFromLocale(tag), expected) << tag;
}

TEST(MsgLanguageFromLocaleTest, ChineseNeedsTerritory) {
  const std::map<std::string, TMsgLanguage> cases = {
      {"zh_CN.UTF-8", msChinese},
      {"zh_CN", msChinese},
      {"zh_cn.gb18030", msChinese},
      {"zh-CN", msChinese},
      {"zh_TW.UTF-8", msChineseTraditional},
      {"zh_TW.Big5", msChineseTraditional},
      {"zh_HK.UTF-8", msEnglish},
      {"zh_SG.UTF-8", msEnglish},
      {"zh_MO", msEnglish},
      {"zh", msEnglish},
      {"zh.UTF-8", msEnglish},
      {"zh@CN", msEnglish},
      {"zh_", msEnglish},
      {"zh_CNX", msEnglish},
  };
  for (const auto& [tag, expected] : cases) EXPECT_EQ(MsgLanguageFromLocale(tag), expected) << tag;
}

TEST(MessageLocaleFromEnvironmentTest, FirstNonEmptyOfAllMessagesLang) {
  std::map<std::string, std::string> env;
  auto getEnv = [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  EXPECT_EQ(MessageLocaleFromEnvironment(getEnv), "");
  env["LANG"] = "fr_FR.UTF-8";
  EXPECT_EQ(MessageLocaleFromEnvironment(getEnv), "fr_FR.UTF-8");
  env["LC_MESSAGES"] = "";  // set but empty: skipped
  EXPECT_EQ(MessageLocaleFromEnvironment(getEnv), "fr_FR.UTF-8");
  env["LC_MESSAGES"] = "ja_JP.UTF-8";
  EXPECT_EQ(MessageLocaleFromEnvironment(getEnv), "ja_JP.UTF-8");
  env["LC_ALL"] = "pl_PL.UTF-8";
  EXPECT_EQ(MessageLocaleFromEnvironment(getEnv), "pl_PL.UTF-8");
  EXPECT_EQ(MsgLanguageFromLocale(MessageLocaleFromEnvironment(getEnv)), msPolish);
  EXPECT_EQ(MessageLocaleFromEnvironment(nullptr), "");
}

}  // namespace

}  // namespace imwords_test
