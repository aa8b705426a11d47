// The font and colour dialogs answer through the responder a test installs;
// without one they are cancelled.
#include <gtest/gtest.h>

#include "platform/testing/session.h"
#include "platform/ui/dialogs.h"

namespace dialogs_test {

namespace {

TEST(Dialogs, CancelledWithoutAResponder) {
  Session session;
  TFontDialog font;
  font.Font.Name = "Arial";
  TColorDialog colour;
  colour.Color = clRed;
  EXPECT_FALSE(font.Execute());
  EXPECT_FALSE(colour.Execute());
  EXPECT_EQ(font.Font.Name, "Arial");
  EXPECT_EQ(colour.Color, clRed);
}

TEST(Dialogs, TheResponderSeesThePresetAndItsAnswerIsKept) {
  Session session;
  TComponent owner;
  std::string presetSeen;
  TComponent* ownerSeen = nullptr;
  SetFontDialogResponder([&](TFontDialog& d, TFont& chosen) {
    presetSeen = chosen.Name;
    ownerSeen = d.DialogOwner();
    chosen.Name = "Courier New";
    chosen.SetHeight(-20);
    chosen.Style.insert(fsBold);
    return true;
  });
  TFontDialog font(&owner);
  font.Font.Name = "Arial";
  EXPECT_TRUE(font.Execute());
  EXPECT_EQ(presetSeen, "Arial");
  EXPECT_EQ(ownerSeen, &owner);
  EXPECT_EQ(font.Font.Name, "Courier New");
  EXPECT_EQ(font.Font.Height(), -20);
  EXPECT_TRUE(font.Font.Style.contains(fsBold));

  // A cancel after changing the working copy keeps the preset.
  SetColorDialogResponder([](TColorDialog&, TColor& chosen) {
    chosen = clBlue;
    return false;
  });
  TColorDialog colour;
  colour.Color = clLime;
  EXPECT_FALSE(colour.Execute());
  EXPECT_EQ(colour.Color, clLime);
  auto previous = SetColorDialogResponder([](TColorDialog&, TColor& chosen) {
    chosen = clBlue;
    return true;
  });
  EXPECT_TRUE(previous) << "the replaced responder comes back";
  EXPECT_TRUE(colour.Execute());
  EXPECT_EQ(colour.Color, clBlue);
  SetColorDialogResponder({});
  EXPECT_FALSE(colour.Execute());
}

}  // namespace

}  // namespace dialogs_test
