// The library's start-up and shutdown in their order: the word table is
// filled by the start-up and emptied by the shutdown.
#include "imaging/startup/imaging_startup.h"

#include <gtest/gtest.h>

#include "imaging/model/core/imwords.h"

TEST(ImagingStartup, FillsAndClearsTheWordTable) {
  ShutdownImaging();
  EXPECT_EQ(GetDialogWord(0, msGerman), "");
  StartupImaging();
  EXPECT_FALSE(GetDialogWord(0, msGerman).empty());
  EXPECT_NE(GetDialogWord(0, msGerman), GetDialogWord(0, msEnglish));
  ShutdownImaging();
  EXPECT_EQ(GetDialogWord(0, msEnglish), "");
  StartupImaging();
}
