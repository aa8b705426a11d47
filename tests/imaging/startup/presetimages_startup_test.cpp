// The preset frame pictures are built by the library's start-up, right
// after the I/O unit, and freed by its shutdown.
#include <gtest/gtest.h>

#include "imaging/startup/imaging_startup.h"
#include "imaging/dialogs/impresetimages.h"

namespace presetimages_startup_test {

TEST(ImagingStartupPresets, BuildsTheFourPresetFramesAndFreesThem) {
  ShutdownImaging();
  EXPECT_EQ(PresetImages, nullptr);
  StartupImaging();
  ASSERT_NE(PresetImages, nullptr);
  ASSERT_EQ(PresetImages->size(), 4u);
  EXPECT_EQ((*PresetImages)[3]->DataSize, 3329);
  EXPECT_EQ((*PresetImages)[3]->InnerRect.Left, 17);
  EXPECT_EQ((*PresetImages)[3]->InnerRect.Bottom, 131);
  ShutdownImaging();
  EXPECT_EQ(PresetImages, nullptr);
  StartupImaging();
}

}  // namespace presetimages_startup_test
