// What the viewer holds back at its start: the first picture shows without
// the font engine (its configuration, font files and shaping library),
// which is started when text is first measured or drawn, and the program
// loads no library that only other programs use.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "imaging/view/text/imtextedit.h"
#include "imaging/view/vect/imvect.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/testing/session.h"
#include "tests/support/elf_needed.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"

namespace viewer_start_test {

namespace {

// Runs `work` with no font engine made; whether it made one.
template <class Work>
bool StartsFontEngine(Work work) {
  std::unique_ptr<TFontEngine> kept = SetFontEngine(nullptr);
  work();
  std::unique_ptr<TFontEngine> made = SetFontEngine(std::move(kept));
  return made != nullptr;
}

TEST(ViewerStart, ThePictureShowsWithoutTheFontEngine) {
  Session session;
  const std::string picture = TwoColourPicture("start");
  EXPECT_FALSE(StartsFontEngine([&] {
    TViewerArgs args;
    args.Files = {picture};
    args.Width = 320;
    args.Height = 240;
    auto form = std::make_unique<TViewerForm>(args);
    form->Print = [](const std::string&) {};
    form->Show();
    session.pump();
    EXPECT_TRUE(form->Open());
    session.pump();
    EXPECT_EQ(form->View().ImageWidth, 120);
  }));
}

TEST(ViewerStart, TheTextEditorIsMadeWhenFirstAskedFor) {
  Session session;
  TImagingVect view(nullptr);
  EXPECT_FALSE(view.TextEditor.Made());
  // Asked for, it is there as it always was: hidden, its height fitted to
  // its font.
  EXPECT_TRUE(StartsFontEngine([&] { EXPECT_FALSE(view.TextEditor->Visible()); }));
  EXPECT_TRUE(view.TextEditor.Made());
  EXPECT_GT(view.TextEditor->Height(), 0);
}

// The metadata library reads the EXIF and IPTC records the gallery shows,
// and the viewer has no use for it; the scanner library (with the USB, XML
// and Unicode libraries it needs) is loaded when scanning starts, the font
// libraries when text is first drawn, cairo when an outline is.
TEST(ViewerStart, TheProgramLoadsNoLibraryItDoesNotShowPicturesWith) {
  std::vector<std::string> stems;
  for (const std::string& lib : NeededLibraries(QRCL_VIEWER_EXE)) stems.push_back(lib.substr(0, lib.find(".so")));
  ASSERT_NE(std::find(stems.begin(), stems.end(), "libSDL2-2.0"), stems.end()) << stems.size();
  for (const char* lib : {"libexiv2", "libsane", "libfontconfig", "libfreetype", "libcairo"})
    EXPECT_EQ(std::find(stems.begin(), stems.end(), lib), stems.end()) << lib << " is loaded at the viewer's start";
}

}  // namespace

}  // namespace viewer_start_test
