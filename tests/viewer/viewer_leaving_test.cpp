// Leaving a picture leaves what is drawn over it behind: every key that
// shows another picture or page asks first while objects or layers drawn
// over the picture are not saved (the same key again leaves, any other key
// stays), and none of them carries the drawing over to what it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "platform/ui/compose.h"
#include "platform/ui/input.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"

namespace viewer_leaving_test {

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kKeyE = 'E';

// Beside the two-colour picture (120 x 80): a plain one of 60 x 40 and a
// TIFF of two pages (20 and 30 pixels wide).
struct Pictures {
  std::string first, second, pages, out;
};

Pictures MakePictures(const std::string& name) {
  Pictures p;
  p.first = TwoColourPicture(name);
  const fs::path folder = fs::path(p.first).parent_path();
  p.second = (folder / "plain.png").string();
  p.pages = (folder / "pages.tif").string();
  p.out = (folder / "saved.png").string();
  TBitmap plain;
  plain.SetPixelFormat(pf24bit);
  plain.SetSize(60, 40);
  EXPECT_TRUE(SavePicturePng(plain, p.second));
  WritePagesTiff(p.pages, 2);
  return p;
}

struct Window : ViewerWindow {
  explicit Window(const TViewerArgs& args) : ViewerWindow(args) { EXPECT_TRUE(ok); }
  // 9 chooses the line; a drag draws one over the picture.
  void DrawLine() {
    driver.key('9');
    TViewerView& view = form->View();
    driver.mouseDown(view, 20, 20);
    driver.mouseMove(view, 40, 30);
    driver.mouseMove(view, 80, 50);
    driver.mouseUp(view, 80, 50);
    ASSERT_EQ(view.ObjectCount(), 1);
    ASSERT_TRUE(form->HasUnsavedWork());
  }
  // Where the window is: the file and its page.
  std::string Place() const { return form->ShownFile() + "#" + std::to_string(form->Page()); }
};

TViewerArgs Args(const Pictures& p, std::vector<std::string> files) {
  TViewerArgs args;
  args.Files = std::move(files);
  args.Second = p.second;
  args.Out = p.out;
  args.Width = 320;
  args.Height = 240;
  return args;
}

TEST(ViewerLeaving, EveryKeyThatShowsAnotherPictureAsksFirstAboutUnsavedDrawings) {
  const Pictures p = MakePictures("leaving");
  struct Case {
    const char* name;
    std::vector<std::string> files;
    uint16_t before;  // pressed before drawing (0: none)
    uint16_t key;
    const char* again;  // the question's answer
  };
  const Case cases[] = {
      {"Space", {p.first, p.second}, 0, VK_SPACE, "Space again shows the next picture"},
      {"Backspace", {p.first, p.second}, 0, VK_BACK, "Backspace again shows the previous picture"},
      {"Right", {p.first, p.second}, 0, VK_RIGHT, "Right again shows the next picture"},
      {"Left", {p.first, p.second}, 0, VK_LEFT, "Left again shows the previous picture"},
      {"Page Down", {p.pages}, 0, VK_NEXT, "PageDown again shows the next page"},
      {"Page Up", {p.pages}, VK_NEXT, VK_PRIOR, "PageUp again shows the previous page"},
      {"E", {p.first}, 0, kKeyE, "E again changes to the other picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window run(Args(p, c.files));
    TViewerForm& form = *run.form;
    if (c.before) run.driver.key(c.before);
    const std::string place = run.Place();
    run.DrawLine();
    const std::string question = std::string("The objects and layers drawn over the picture are not saved. ") +
                                 c.again + " without them; Ctrl+S saves them; any other key stays on this picture.";

    run.driver.key(c.key);
    EXPECT_EQ(run.Place(), place) << "the picture stays while the question shows";
    EXPECT_EQ(form.View().ObjectCount(), 1);
    EXPECT_TRUE(form.LeaveQuestionShown());
    EXPECT_EQ(form.View().Message(), question);
    EXPECT_NE(run.printed.find(question + "\n"), std::string::npos) << "and on standard output";
    run.driver.key(VK_CONTROL);  // the start of a combination answers nothing
    EXPECT_TRUE(form.LeaveQuestionShown());
    run.driver.key('0');  // another key stays
    EXPECT_FALSE(form.LeaveQuestionShown());
    EXPECT_EQ(form.View().Message(), "");
    EXPECT_EQ(run.Place(), place);
    EXPECT_TRUE(form.HasUnsavedWork());

    run.driver.key(c.key);  // asks again
    EXPECT_EQ(run.Place(), place);
    EXPECT_TRUE(form.LeaveQuestionShown());
    run.driver.key(c.key);  // and leaves
    EXPECT_NE(run.Place(), place);
    EXPECT_FALSE(form.LeaveQuestionShown());
    EXPECT_EQ(form.View().Message(), "");
    EXPECT_EQ(form.View().ObjectCount(), 0) << "the line stays behind with its picture";
    EXPECT_FALSE(form.HasUnsavedWork());
    EXPECT_TRUE(form.Showing());
  }
}

// What was saved leaves without a question, and is not drawn over the next
// picture either: after E, Ctrl+S saves the --second picture alone.
TEST(ViewerLeaving, SavedDrawingsStayBehindWithoutAQuestion) {
  const Pictures p = MakePictures("leaving-saved");
  for (const uint16_t key : {uint16_t{VK_SPACE}, kKeyE}) {
    SCOPED_TRACE(key == VK_SPACE ? "Space" : "E");
    Window run(Args(p, {p.first, p.second}));
    TViewerForm& form = *run.form;
    const std::string place = run.Place();
    run.DrawLine();
    run.driver.key('S', ssCtrl);
    EXPECT_FALSE(form.HasUnsavedWork());
    run.driver.key(key);
    EXPECT_FALSE(form.LeaveQuestionShown());
    EXPECT_NE(run.Place(), place);
    EXPECT_EQ(form.ShownFile(), p.second);
    EXPECT_EQ(form.View().ObjectCount(), 0);
    run.driver.key('S', ssCtrl);
    TImagingIO io;
    io.LoadFileByExtension(p.out);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    ASSERT_EQ(io.WorkBitmap()->Width(), 60);
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 60; ++x) ASSERT_EQ(io.WorkBitmap()->GetPixel24(x, y).Red, 0) << x << ", " << y;
  }
}

// Without --out nothing saves the drawing, and the question says so; a key
// that quits while it shows asks its own question.
TEST(ViewerLeaving, TheQuestionWithoutAnOutFileAndQuittingMeanwhile) {
  const Pictures p = MakePictures("leaving-no-out");
  TViewerArgs args = Args(p, {p.first, p.second});
  args.Out.clear();
  Window run(args);
  TViewerForm& form = *run.form;
  run.DrawLine();
  run.driver.key(VK_SPACE);
  EXPECT_EQ(form.View().Message(),
            "The objects and layers drawn over the picture are not saved (no --out file was given). Space again "
            "shows the next picture without them; any other key stays on this picture.");
  run.driver.key('Q', ssCtrl);
  EXPECT_FALSE(form.LeaveQuestionShown());
  EXPECT_TRUE(form.QuitQuestionShown());
  EXPECT_EQ(form.PictureIndex(), 0u);
  run.driver.key(VK_SPACE);  // not an answer to the question to quit
  EXPECT_FALSE(form.QuitQuestionShown());
  EXPECT_TRUE(form.LeaveQuestionShown());
  EXPECT_TRUE(form.Showing());
}

}  // namespace

}  // namespace viewer_leaving_test
