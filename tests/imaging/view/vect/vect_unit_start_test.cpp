// The vector layer's unit start and end: the objects' clipboard format, the
// formatted text control's command keys and the plug-in registry.
#include <gtest/gtest.h>

#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/vect/imvectrecord.h"
#include "imaging/view/vect/imvectunit.h"
#include "platform/clipbrd.h"
#include "platform/ui/controls.h"

namespace vect_unit_start_test {

namespace {

struct NamedPlugin : TIMVPluginObject {
  std::unique_ptr<TIMVPluginObject> Clone() override { return std::make_unique<NamedPlugin>(); }
};

TEST(VectUnit, RegistersTheObjectsFormatOnce) {
  StartupIMTextControl();
  StartupImagingVect();
  const uint32_t format = ObjectsClipboardFormat;
  EXPECT_NE(format, 0u);
  EXPECT_EQ(GetClipboardFormatName(format), "IMAGING VECT");
  EXPECT_NE(format, TextMemoClipboardFormat);
  // A second start (as after a shutdown) finds the same number.
  ShutdownImagingVect();
  StartupImagingVect();
  EXPECT_EQ(ObjectsClipboardFormat, format);
  EXPECT_EQ(RegisterClipboardFormat("imaging vect"), format);
}

TEST(VectUnit, SetsTheTextControlCommandKeysInTheirOrder) {
  TextEditShortcuts.fill(0);
  StartupImagingVect();
  const char letters[] = "LERJCXVFBIUG";
  for (size_t i = 0; i < TextEditShortcuts.size(); ++i)
    EXPECT_EQ(TextEditShortcuts[i], scCtrl | letters[i]) << "entry " << i;
  EXPECT_EQ(TextEditShortcuts[kShortcutBold], ShortCut('B', ssCtrl));
  EXPECT_EQ(TextEditShortcuts[kShortcutBackColor], ShortCut('G', ssCtrl));
}

TEST(VectUnit, StartsAndEndsWithAnEmptyPluginRegistry) {
  RegisterPluginClass<NamedPlugin>("left over");
  StartupImagingVect();
  EXPECT_TRUE(PluginClassRegistry().empty());
  RegisterPluginClass<NamedPlugin>("named");
  EXPECT_NE(CreatePluginObject("named"), nullptr);
  ShutdownImagingVect();
  EXPECT_TRUE(PluginClassRegistry().empty());
  EXPECT_EQ(CreatePluginObject("named"), nullptr);
  StartupImagingVect();
}

}  // namespace

}  // namespace vect_unit_start_test
