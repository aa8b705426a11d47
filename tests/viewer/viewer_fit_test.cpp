// The viewer's window keeps the picture fitted without scroll bars: a
// picture of the window's size opens at 100 % and fills it to the edge, and
// stepping between photos of other shapes or changing the window's size
// shows no bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/testing/session.h"
#include "platform/ui/compose.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"

namespace viewer_fit_test {

namespace {

// A w x h picture of one colour in the folder of `like` (a picture of the
// test's own folder).
std::string Picture(const std::string& like, int32_t w, int32_t h, const std::string& name) {
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(w, h);
  picture.Canvas().Brush.Color = clGreen;
  picture.Canvas().FillRect(TRect{0, 0, w, h});
  const std::string path = (std::filesystem::path(like).parent_path() / name).string();
  EXPECT_TRUE(SavePicturePng(picture, path));
  return path;
}

struct Viewer {
  Session session;
  std::unique_ptr<TViewerForm> form;

  explicit Viewer(const std::vector<std::string>& files) : form(OpenViewerForm(session, files, 800, 600)) {}
  std::string Bars() {
    TViewerView& v = form->View();
    std::string s;
    if (v.ScrollBar(false).Shown) s += "horizontal ";
    if (v.ScrollBar(true).Shown) s += "vertical ";
    return s.empty() ? "none" : s;
  }
};

TEST(ViewerFit, APictureOfTheWindowsSizeOpensAtFullSizeToTheEdges) {
  const std::string folder = TwoColourPicture("fit");
  // The client area the form gives its view, measured by a first window.
  int32_t w = 0, h = 0;
  {
    Viewer probe({folder});
    w = probe.form->ClientWidth();
    h = probe.form->ClientHeight();
  }
  Viewer f({Picture(folder, w, h, "exact.png")});
  TViewerView& view = f.form->View();
  EXPECT_EQ(view.GetZoom(), 100);
  EXPECT_EQ(view.ClientWidth(), w) << "no frame around the picture";
  EXPECT_EQ(view.ClientHeight(), h);
  EXPECT_EQ(view.ImageOffsetX, 0);
  EXPECT_EQ(view.ImageOffsetY, 0);
  EXPECT_EQ(f.Bars(), "none");
  EXPECT_NE(f.form->Caption.find("100 %"), std::string::npos) << f.form->Caption;
}

TEST(ViewerFit, PhotosOfOtherShapesAndNewWindowSizesShowNoBars) {
  const std::string folder = TwoColourPicture("shapes");
  Viewer f({Picture(folder, 3264, 2448, "a.png"), Picture(folder, 1536, 2048, "b.png")});
  for (int step = 0; step < 4; ++step) {
    f.form->NextPicture(1);
    f.session.pump();
    EXPECT_EQ(f.Bars(), "none") << "step " << step;
  }
  for (const TPoint size : {TPoint{400, 300}, TPoint{1000, 400}, TPoint{800, 600}}) {
    f.form->SetBounds(0, 0, size.X, size.Y);
    f.session.pump();
    EXPECT_EQ(f.Bars(), "none") << size.X << " x " << size.Y;
  }
}

}  // namespace

}  // namespace viewer_fit_test
