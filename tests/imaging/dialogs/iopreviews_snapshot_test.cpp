// Pictures of every page of the parameters dialog, full and simplified, in
// English, German and Farsi, drawn with the system's fonts, for a person to
// look at (nothing compares them). They are written to $QRCL_TEST_SNAPSHOTS,
// or else to test-snapshots/iopreviews in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "imaging/model/core/imutils.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/pngimage.h"
#include "platform/testing/probes.h"
#include "tests/imaging/dialogs/iopreviews_test_support.h"

namespace iopreviews_snapshot_test {

#ifndef QRCL_BINARY_DIR
#error "QRCL_BINARY_DIR must name the build folder"
#endif

namespace {

std::string SnapshotFolder() {
  const char* folder = std::getenv("QRCL_TEST_SNAPSHOTS");
  return (folder && *folder ? std::string(folder) : std::string(QRCL_BINARY_DIR) + "/test-snapshots") + "/iopreviews";
}

struct LanguageRow {
  TMsgLanguage language;
  const char* name;
};

TEST_F(PreviewsDialogTest, SnapshotsOfEveryPageInThreeLanguages) {
  auto synthetic = SetFontEngine(CreateFreeTypeFontEngine());
  const std::string folder = SnapshotFolder();
  std::filesystem::create_directories(folder);
  const LanguageRow languages[] = {{msEnglish, "en"}, {msGerman, "de"}, {msFarsi, "fa"}};
  // The striped background behind the controls.
  PreviewBackgroundStyle = 1;
  int written = 0;
  for (const LanguageRow& lang : languages) {
    for (bool simplified : {false, true}) {
      io.MsgLanguage = lang.language;
      io.SimplifiedParamsDialogs = simplified;
      io.Parameters().FileKind = ioJPEG;
      io.PreviewsParams = TIOPreviewsParams{};
      io.PreviewsParams.insert(ioppApplyButton);
      // Each page shows its sizes as it comes up.
      io.PreviewsParams.insert(ioppDefaultLockPreview);
      Show({iopgAll}, [&](TfIOPreviews& d) {
        EXPECT_EQ(d.Image1->Picture().Bitmap().Width(), d.Image1->Width()) << "the striped background";
        for (int32_t i = 0; i < d.PageControl1->PageCount(); ++i) {
          TTabSheet* sheet = d.PageControl1->Pages(i);
          if (!sheet->TabVisible()) continue;
          ClickTab(d, sheet);
          session.pump();
          const std::string file = folder + "/" + lang.name + (simplified ? "-simplified-" : "-full-") +
                                   std::to_string(i) + "-" + sheet->Caption() + ".png";
          ASSERT_TRUE(snapshotPng(d, file)) << file;
          TPngImage png;
          png.LoadFromFile(file);
          EXPECT_EQ(png.Width(), d.Width());
          EXPECT_EQ(png.Height(), d.Height());
          ++written;
        }
      });
      EXPECT_TRUE(shown);
    }
  }
  PreviewBackgroundStyle = 0;
  EXPECT_EQ(written, 3 * 2 * 8);
  std::printf("dialog pictures: %s\n", folder.c_str());
  SetFontEngine(std::move(synthetic));
}

}  // namespace

}  // namespace iopreviews_snapshot_test
