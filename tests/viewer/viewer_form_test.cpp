// The viewer's window driven as a person would: keys switch the mouse
// modes, add a layer, show the navigator and the memo, save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "imaging/dialogs/iopreviews.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/text/imtextcontrol.h"
#include "platform/backend/sdl/sdlpresent.h"
#include "platform/testing/driver.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"
#include "platform/ui/compose.h"
#include "platform/ui/input.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"
#include "viewer/viewerkeys.h"

namespace viewer_form_test {

namespace {

struct ViewerFixture {
  Session session;
  Driver driver{session};
  std::string picture = TwoColourPicture("form");
  std::string out = (std::filesystem::path(picture).parent_path() / "saved.png").string();
  std::unique_ptr<TViewerForm> form;
  std::string printed;

  explicit ViewerFixture(const std::function<void(TViewerArgs&)>& tweak = {}) {
    TViewerArgs args;
    args.Files = {picture};
    args.Out = out;
    args.Width = 320;
    args.Height = 240;
    if (tweak) tweak(args);
    out = args.Out;
    form = std::make_unique<TViewerForm>(args);
    form->Print = [this](const std::string& text) { printed += text; };
    form->Show();
    session.pump();
    EXPECT_TRUE(form->Open());
    session.pump();
  }
  ~ViewerFixture() { form.reset(); }
};

TEST(ViewerForm, OpensThePictureWithThePictureFocused) {
  ViewerFixture f;
  TImagingView& view = f.form->View();
  EXPECT_EQ(view.ImageWidth, 120);
  EXPECT_EQ(view.ImageHeight, 80);
  EXPECT_EQ(view.GetZoom(), 100) << "a picture smaller than the window opens at 100 %";
  EXPECT_EQ(GetFocus(), view.Handle());
  EXPECT_TRUE(f.form->View().GetMouseInteract().contains(miScroll)) << "dragging pans at the start";
}

// The picture fills the window at every size; the navigator keeps its
// distance to the top right corner.
TEST(ViewerForm, ThePictureFillsTheWindowAndTheNavigatorStaysTopRight) {
  ViewerFixture f;
  TImagingView& view = f.form->View();
  TImagingView& navigator = *f.form->Navigator();
  const int32_t gap = f.form->ClientWidth() - navigator.BoundsRect().Right;
  for (const TPoint size : {TPoint{500, 400}, TPoint{260, 200}, TPoint{320, 240}}) {
    f.form->SetBounds(0, 0, size.X, size.Y);
    f.session.pump();
    const TRect r = view.BoundsRect();
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Right, f.form->ClientWidth());
    EXPECT_EQ(r.Bottom, f.form->ClientHeight());
    EXPECT_EQ(f.form->ClientWidth() - navigator.BoundsRect().Right, gap);
    EXPECT_EQ(navigator.Top(), 8);
  }
}

TEST(ViewerForm, NumberKeysSwitchTheMouseMode) {
  ViewerFixture f;
  struct Case {
    uint16_t key;
    TIMMouseInteractItems mode;
  };
  const Case cases[] = {{'1', miSelect},          {'2', miSelectCircle},    {'3', miSelectPolygon},
                        {'4', miSelectLasso},     {'5', miSelectMagicWand}, {'6', miZoom},
                        {'7', miMoveLayers},      {'0', miScroll}};
  for (const Case& c : cases) {
    f.driver.key(c.key);
    EXPECT_TRUE(f.form->View().GetMouseInteract().contains(c.mode)) << char(c.key);
  }
}

// The layers mode resizes by the grips; R trades resizing for turning and
// back (both at once would leave only turning), and does nothing outside it.
TEST(ViewerForm, LayersModeResizesAndRSwitchesToTurning) {
  ViewerFixture f;
  TImagingView& view = f.form->View();
  f.driver.key('R');
  EXPECT_TRUE(view.GetMouseInteract().contains(miScroll)) << "R outside the layers mode";
  f.driver.key('L');
  EXPECT_EQ(view.GetMouseInteract().bits(), (TIMMouseInteract{miMoveLayers, miResizeLayers}).bits());
  f.session.pump();
  TIMLayer& layer = *view.GetLayer(1);
  const int32_t width = layer.GetWidth();
  const TRect r = layer.ClientRect;
  f.driver.mouseDown(view, r.Right - 1, r.Bottom - 1);
  f.driver.mouseMove(view, r.Right + 20, r.Bottom + 20);
  f.driver.mouseUp(view, r.Right + 20, r.Bottom + 20);
  EXPECT_GT(layer.GetWidth(), width) << "the bottom-right grip dragged out grows the layer";

  f.driver.key('R');
  EXPECT_EQ(view.GetMouseInteract().bits(), (TIMMouseInteract{miMoveLayers, miRotateLayers}).bits());
  EXPECT_NE(f.printed.find("turns"), std::string::npos);
  f.driver.key('R');
  EXPECT_EQ(view.GetMouseInteract().bits(), (TIMMouseInteract{miMoveLayers, miResizeLayers}).bits());
  f.driver.key('7');
  EXPECT_EQ(view.GetMouseInteract().bits(), (TIMMouseInteract{miMoveLayers, miResizeLayers}).bits());
}

TEST(ViewerForm, ZoomKeysAndTheWheelChangeTheZoom) {
  ViewerFixture f;
  TImagingView& view = f.form->View();
  f.driver.key('F');
  const double fitted = view.GetZoom();
  EXPECT_GT(fitted, 100) << "F fits a small picture up into the window";
  f.driver.key(0xBB);  // +
  EXPECT_NEAR(view.GetZoom(), fitted * 1.25, 0.01);
  f.driver.key('F');
  EXPECT_NEAR(view.GetZoom(), fitted, 0.01);
  f.driver.wheel(view, 100, 100, 1);
  EXPECT_GT(view.GetZoom(), fitted) << "the wheel turned away from the user zooms in";
  const double in = view.GetZoom();
  f.driver.wheel(view, 100, 100, -1);
  EXPECT_LT(view.GetZoom(), in) << "and towards the user out";
}

TEST(ViewerForm, LayerNavigatorAndMemoKeys) {
  ViewerFixture f;
  TImagingView& view = f.form->View();
  f.driver.key('L');
  EXPECT_EQ(view.GetLayerCount(), 2);
  EXPECT_TRUE(view.GetMouseInteract().contains(miMoveLayers));

  f.driver.key('N');
  ASSERT_TRUE(f.form->Navigator()->Visible());
  EXPECT_EQ(view.Navigator, f.form->Navigator());
  f.driver.key('N');
  EXPECT_FALSE(f.form->Navigator()->Visible());
  EXPECT_EQ(view.Navigator, nullptr);

  f.driver.key('T');
  TIMTextControl* memo = f.form->Memo();
  ASSERT_TRUE(memo->Visible());
  EXPECT_EQ(GetFocus(), memo->Handle());
  f.driver.type("ok");
  EXPECT_NE(memo->TextBuffer.find("ok"), std::string::npos);
  f.driver.key('N');
  EXPECT_FALSE(f.form->Navigator()->Visible()) << "keys typed into the memo are text";
  f.driver.key(VK_ESCAPE);
  EXPECT_FALSE(memo->Visible());
  EXPECT_EQ(GetFocus(), view.Handle());
}

TEST(ViewerForm, CtrlSSavesByExtensionAndPrintsThePath) {
  ViewerFixture f;
  f.driver.key('S', ssCtrl);
  ASSERT_TRUE(std::filesystem::exists(f.out));
  EXPECT_EQ(f.printed, "saved " + std::filesystem::absolute(f.out).string() + "\n");
  TImagingIO io;
  io.LoadFileByExtension(f.out);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(io.WorkBitmap()->Width(), 120);
  const TIMRGB left = io.WorkBitmap()->GetPixel24(10, 10), right = io.WorkBitmap()->GetPixel24(110, 70);
  EXPECT_EQ(left.Red, 255);
  EXPECT_EQ(left.Blue, 0);
  EXPECT_EQ(right.Red, 0);
  EXPECT_EQ(right.Blue, 255);
}

// A --out that cannot be written (its folder missing, a plain file where
// its folder should be) is said over the picture until the next key and on
// standard error, in the viewer's words; the drawn work stays unsaved and
// quitting still asks. Once the folder is there, Ctrl+S saves.
TEST(ViewerForm, ASaveThatFailsSaysWhyInTheWindow) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    const char* out;  // under the picture's folder
    const char* reason;
  };
  for (const Case c : {Case{"a folder that does not exist", "missing/saved.png", "No such file or directory"},
                       Case{"a path under a plain file", "two.png/saved.png", "Not a directory"}}) {
    SCOPED_TRACE(c.what);
    std::string out;
    ViewerFixture f([&](TViewerArgs& args) {
      out = (fs::path(args.Files[0]).parent_path() / c.out).string();
      args.Out = out;
    });
    f.driver.key('L');
    ASSERT_TRUE(f.form->HasUnsavedWork());
    ASSERT_FALSE(f.form->SaveFailed());
    f.driver.key('S', ssCtrl);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(f.form->SaveFailed());
    EXPECT_EQ(f.form->View().Message(), "cannot save " + out + ": " + c.reason);
    EXPECT_EQ(f.printed.find("saved"), std::string::npos) << f.printed;
    EXPECT_TRUE(f.form->HasUnsavedWork());
    f.driver.key('N');
    EXPECT_EQ(f.form->View().Message(), "") << "the next key takes the line away";
    for (int i = 0; i < 3 && !f.form->QuitQuestionShown(); ++i) f.driver.key(VK_ESCAPE);
    EXPECT_TRUE(f.form->QuitQuestionShown());
    EXPECT_TRUE(f.form->Showing());
    if (std::string(c.reason) == "No such file or directory") {
      fs::create_directories(fs::path(out).parent_path());
      f.driver.key('S', ssCtrl);
      EXPECT_TRUE(fs::exists(out));
      EXPECT_FALSE(f.form->SaveFailed());
      EXPECT_FALSE(f.form->HasUnsavedWork());
    }
  }
}

TEST(ViewerForm, ThePKeySavesWithTheParametersChosenInTheDialog) {
  ViewerFixture f([](TViewerArgs& a) {
    a.Out = (std::filesystem::path(a.Files[0]).parent_path() / "saved.jpg").string();
  });
  TViewerForm& form = *f.form;
  const std::string& jpeg = f.out;
  std::string& printed = f.printed;
  int kindShown = 0;
  {
    TModalHandlerScope cancel([&](TCustomForm& dialog) {
      kindShown = form.View().GetIOComponent().Parameters().FileKind;
      dialog.ModalResult = mrCancel;
    });
    f.driver.key('P');
  }
  EXPECT_EQ(kindShown, ioJPEG) << "the dialog opens for the kind of the --out file";
  EXPECT_FALSE(std::filesystem::exists(jpeg));
  EXPECT_EQ(printed, "not saved: the parameters dialog was cancelled\n");
  {
    TModalHandlerScope ok([&](TCustomForm& dialog) {
      form.View().GetIOComponent().Parameters().JpegQuality = 40;
      dialog.ModalResult = mrOk;
    });
    f.driver.key('P');
  }
  ASSERT_TRUE(std::filesystem::exists(jpeg));
  const uintmax_t low = std::filesystem::file_size(jpeg);
  form.View().GetIOComponent().Parameters().JpegQuality = 95;
  ASSERT_TRUE(form.Save());
  EXPECT_LT(low, std::filesystem::file_size(jpeg)) << "the quality chosen in the dialog was used";
}

// With a layer over the picture, P's dialog previews what OK saves: the
// whole composition, not the layer, with the parameters chosen there.
TEST(ViewerForm, ThePDialogPreviewsTheCompositionItSaves) {
  ViewerFixture f([](TViewerArgs& a) {
    a.Out = (std::filesystem::path(a.Files[0]).parent_path() / "saved.jpg").string();
  });
  f.driver.key('L');
  auto saveAtQuality = [&](int32_t quality) {
    int32_t width = 0, height = 0;
    std::string original;
    TModalHandlerScope ok([&](TCustomForm& dialog) {
      auto& previews = dynamic_cast<TfIOPreviews&>(dialog);
      width = previews.Imaging1->ImageWidth;
      height = previews.Imaging1->ImageHeight;
      original = previews.SizeLabelsOf(previews.PageControl1->ActivePage()).OriginalValue->Caption();
      previews.Params->JpegQuality = quality;
      dialog.ModalResult = mrOk;
    });
    f.driver.key('P');
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 80);
    EXPECT_EQ(original, "28800 bytes") << "120 x 80 x 3";
    TImagingIO io;
    io.LoadFileByExtension(f.out);
    EXPECT_EQ(io.AbortFlag.load(), 0);
    EXPECT_EQ(io.WorkBitmap()->Width(), 120);
    return std::filesystem::file_size(f.out);
  };
  const uintmax_t low = saveAtQuality(20);
  EXPECT_LT(low, saveAtQuality(95)) << "the quality chosen in the dialog was used";
}

TEST(ViewerForm, TheTransitionKeyPlaysTheChosenEffectToTheSecondPictureAndBack) {
  const std::string second = TwoColourPicture("second-picture");
  {
    // A second picture of another size: 60 x 40.
    TBitmap small;
    small.SetPixelFormat(pf24bit);
    small.SetSize(60, 40);
    ASSERT_TRUE(SavePicturePng(small, second));
  }
  ViewerFixture f([&](TViewerArgs& a) { a.Second = second; });
  TImagingView& view = f.form->View();
  f.driver.key('E', ssShift);
  EXPECT_EQ(f.form->Effect(), 2);
  EXPECT_EQ(f.printed.rfind("effect 2: ", 0), 0u) << f.printed;
  f.driver.key('E');
  EXPECT_TRUE(view.TransitionRunning());
  EXPECT_EQ(view.ImageWidth, 60) << "the new picture is in place while the effect reveals it";
  f.session.clock().Advance(view.TransitionDuration + 100);
  EXPECT_FALSE(view.TransitionRunning());
  // The title names what is shown, and Ctrl+S saves that.
  EXPECT_EQ(f.form->ShownFile(), second);
  EXPECT_EQ(f.form->Caption, "two.png - 60 x 40 - 100 % - viewer");
  EXPECT_EQ(std::filesystem::path(second).parent_path().filename().string().rfind("qrcl-viewer-second-picture", 0), 0u);
  f.driver.key('S', ssCtrl);
  {
    TImagingIO io;
    io.LoadFileByExtension(f.out);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    EXPECT_EQ(io.WorkBitmap()->Width(), 60);
  }
  f.driver.key('E');
  f.session.clock().Advance(view.TransitionDuration + 100);
  EXPECT_EQ(view.ImageWidth, 120) << "and back";
  EXPECT_EQ(f.form->ShownFile(), f.picture);
  EXPECT_EQ(f.form->Caption, "two.png - 120 x 80 - 100 % - viewer");
}

// Work drawn over the picture is not lost to a second Escape: the first
// that would quit asks in the window; Escape again quits, another key goes
// on (and the next quit asks again), saving makes the question moot.
TEST(ViewerForm, QuittingWithUnsavedObjectsOrLayersAsksOnce) {
  struct Work {
    const char* name;
    std::function<void(ViewerFixture&)> make;
  };
  const Work works[] = {
      {"a box",
       [](ViewerFixture& f) {
         for (int i = 0; i < 3; ++i) f.driver.key('9');
         f.driver.mouseDown(f.form->View(), 40, 40);
         f.driver.mouseMove(f.form->View(), 80, 70);
         f.driver.mouseUp(f.form->View(), 100, 90);
         ASSERT_EQ(f.form->View().ObjectCount(), 1);
       }},
      {"a layer", [](ViewerFixture& f) { f.driver.key('L'); }},
  };
  for (const Work& w : works) {
    SCOPED_TRACE(w.name);
    ViewerFixture f;
    w.make(f);
    EXPECT_TRUE(f.form->HasUnsavedWork());
    // Escape drops the selection, leaves the mode, then would quit.
    for (int i = 0; i < 3 && f.form->Showing() && !f.form->QuitQuestionShown(); ++i) f.driver.key(VK_ESCAPE);
    EXPECT_TRUE(f.form->Showing());
    EXPECT_FALSE(f.form->QuitAsked());
    EXPECT_TRUE(f.form->QuitQuestionShown());
    EXPECT_EQ(f.form->View().Message(),
              "The objects and layers drawn over the picture are not saved. Escape again quits without them; Ctrl+S "
              "saves them; any other key goes on.");
    EXPECT_NE(f.printed.find(f.form->View().Message() + "\n"), std::string::npos) << "and on standard output";
    f.driver.key(VK_CONTROL);  // the start of Ctrl+something answers nothing
    EXPECT_TRUE(f.form->QuitQuestionShown());
    f.driver.key('0');  // another key goes on
    EXPECT_FALSE(f.form->QuitQuestionShown());
    EXPECT_EQ(f.form->View().Message(), "");
    f.driver.key('Q', ssCtrl);  // asks again
    EXPECT_TRUE(f.form->Showing());
    f.driver.key(VK_ESCAPE);
    EXPECT_FALSE(f.form->Showing()) << "the second asking quits";
    EXPECT_TRUE(f.form->QuitAsked());
  }
  // Saved work quits at once, and so does the window's close with nothing drawn.
  ViewerFixture f;
  f.driver.key('L');
  f.driver.key('S', ssCtrl);
  EXPECT_FALSE(f.form->HasUnsavedWork());
  f.driver.key(VK_ESCAPE);
  f.driver.key(VK_ESCAPE);
  EXPECT_FALSE(f.form->Showing());
}

// F1 lists the keys in the window as well as on standard output; any key
// closes the list, Escape and F1 without doing anything else.
TEST(ViewerForm, F1ShowsTheKeysInTheWindowUntilTheNextKey) {
  ViewerFixture f;
  const auto before = composedImage(*f.form);
  f.driver.key(0x70);
  EXPECT_EQ(f.form->View().KeyHelp().size(), ViewerKeyLines().size());
  EXPECT_NE(f.printed.find("Ctrl+S"), std::string::npos);
  EXPECT_FALSE(ChangedBands(before.get(), *composedImage(*f.form)).empty()) << "the list shows in the window";
  f.driver.key(VK_ESCAPE);
  EXPECT_TRUE(f.form->View().KeyHelp().empty());
  EXPECT_TRUE(f.form->Showing()) << "Escape closed the list, nothing else";
  EXPECT_TRUE(ChangedBands(before.get(), *composedImage(*f.form)).empty());
  f.driver.key(0x70);
  const double zoom = f.form->View().GetZoom();
  f.driver.key(0xBB);  // +
  EXPECT_TRUE(f.form->View().KeyHelp().empty());
  EXPECT_GT(f.form->View().GetZoom(), zoom) << "another key closes the list and does its own work";
}

TEST(ViewerForm, WithoutASecondPictureTheTransitionKeySaysSo) {
  ViewerFixture f;
  f.driver.key('E');
  EXPECT_FALSE(f.form->View().TransitionRunning());
  EXPECT_EQ(f.printed, "no --second picture to change to\n");
}

// A --second picture that cannot be read is said over the picture shown,
// which stays, and the run will end with status 1.
TEST(ViewerForm, ASecondPictureThatCannotBeReadIsSaidInTheWindow) {
  std::string second;
  ViewerFixture f([&](TViewerArgs& a) {
    second = (std::filesystem::path(a.Files[0]).parent_path() / "gone.png").string();
    a.Second = second;
  });
  f.driver.key('E');
  EXPECT_EQ(f.form->ShownFile(), f.picture);
  EXPECT_EQ(f.form->View().ImageWidth, 120);
  EXPECT_EQ(f.form->View().Message().rfind("cannot read " + second + ": ", 0), 0u) << f.form->View().Message();
  EXPECT_TRUE(f.form->HadErrors());
}

}  // namespace

TEST(ViewerForm, ObjectKeysDrawSelectEditAndDropObjects) {
  ViewerFixture f;
  TImagingVect& view = f.form->View();
  f.driver.key('F');  // the picture fills the window
  // 9 steps through the tools: line, arrow, box.
  for (int i = 0; i < 3; ++i) f.driver.key('9');
  EXPECT_NE(f.printed.find("draw: box"), std::string::npos) << f.printed;
  EXPECT_TRUE(view.GetVectInteract().contains(viCreateBox));
  EXPECT_TRUE(view.GetMouseInteract().empty()) << "the view's own modes step aside while drawing";
  // Over the blue half of the picture, so the red box shows in the saved copy.
  f.driver.mouseDown(view, 200, 60);
  f.driver.mouseMove(view, 230, 90);
  f.driver.mouseMove(view, 280, 150);
  f.driver.mouseUp(view, 280, 150);
  ASSERT_EQ(view.ObjectCount(), 1) << "dragging with the box tool makes one box";
  const TIMVItemRecord& box = *view.GetRecord(0);
  EXPECT_EQ(box.Kind, vikBox);
  EXPECT_EQ(box.PenColor, RGB(255, 40, 40));
  EXPECT_LE(std::abs(view.ImageToScreenX(box.X1) - 200), 3) << "the box starts where the drag did";

  // Ctrl+S saves what is seen: the box drawn into the picture's own pixels.
  f.driver.key('S', ssCtrl);
  {
    TImagingIO io;
    io.LoadFileByExtension(f.out);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    ASSERT_EQ(io.WorkBitmap()->Width(), 120);
    const TIMRGB edge = io.WorkBitmap()->GetPixel24(box.X1, (box.Y1 + box.Y2) / 2);
    const TIMRGB inside = io.WorkBitmap()->GetPixel24((box.X1 + box.X2) / 2, (box.Y1 + box.Y2) / 2);
    EXPECT_GT(edge.Red, 200);
    EXPECT_LT(edge.Blue, 100);
    EXPECT_EQ(inside.Blue, 255) << "the box is not filled";
  }

  // 8 edits: a click on the box's edge selects it, Delete drops it.
  f.driver.key('8');
  EXPECT_TRUE(view.GetVectInteract().contains(viEditObjects));
  view.DeselectAll();
  f.driver.click(view, 200, 100);
  ASSERT_EQ(view.SelectedObjectCount(), 1);
  f.driver.key(VK_DELETE);
  EXPECT_EQ(view.SelectedObjectCount(), 0);
  EXPECT_EQ(view.GetRecord(0)->Style & visVisible, 0) << "a dropped object is no longer drawn";

  // A text: the tool makes one where the mouse drags and opens its editor;
  // typing and Return store the text.
  for (int i = 0; i < 2; ++i) f.driver.key('9');
  EXPECT_NE(f.printed.find("draw: text"), std::string::npos);
  f.driver.mouseDown(view, 30, 120);
  f.driver.mouseMove(view, 80, 130);
  f.driver.mouseMove(view, 200, 160);
  f.driver.mouseUp(view, 200, 160);
  ASSERT_EQ(view.ObjectCount(), 2);
  EXPECT_TRUE(view.IsEditingText());
  f.driver.type("Hello");
  f.driver.key(VK_RETURN);
  EXPECT_FALSE(view.IsEditingText());
  ASSERT_TRUE(view.GetRecord(1)->Text);
  EXPECT_EQ(*view.GetRecord(1)->Text, "Hello");
}

}  // namespace viewer_form_test
