// A fitted picture never has scroll bars: not after a picture of another
// shape takes its place, nor after the window changes size, whether the
// view fits by itself (AutoFit) or its host fits it again from the size
// message, as a picture viewer does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imagingview.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/scrollbars.h"

namespace viewgeometry_fit_test {

namespace {

// A host that keeps the picture fitted, shrinking a larger one and showing
// a smaller one at 100 %: it fits again whenever the view's size changes,
// from inside the size message, until the zoom is changed otherwise.
class RefittingView : public TImagingView {
 public:
  void Fit() {
    fitted_ = true;
    fitting_ = true;
    if (GetOptimalZoom() >= 100)
      SetZoom(100);
    else
      ZoomToFit();
    fitting_ = false;
    fitZoom_ = ZoomX;
  }

 protected:
  void WMSize(TMessage& Message) override {
    if (fitting_) {
      TImagingView::WMSize(Message);
      return;
    }
    const bool keep = fitted_ && ZoomX == fitZoom_;
    TImagingView::WMSize(Message);
    if (keep) Fit();
  }

 private:
  bool fitted_ = false;
  bool fitting_ = false;
  double fitZoom_ = 0;
};

enum class Host { Refits, AutoFit };

struct FitView : ::testing::TestWithParam<Host> {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(800, 600);
  std::unique_ptr<RefittingView> view = std::make_unique<RefittingView>();

  void SetUp() override {
    view->SetParent(&form);
    view->SetAlign(alClient);
    view->AutoFit = GetParam() == Host::AutoFit;
    session.pump();
  }
  // A new picture, laid out and fitted as a viewer shows it.
  void Show(int32_t w, int32_t h) {
    ASSERT_TRUE(view->IMBitmap->AllocateImage(w, h, im24RGB));
    view->Update();
    if (GetParam() == Host::Refits) view->Fit();
    session.pump();
  }
  void Resize(int32_t w, int32_t h) {
    form.SetBounds(0, 0, w, h);
    session.pump();
  }
  // Bars the window shows, and what the view believes it shows.
  std::string Bars() {
    std::string s;
    if (view->ScrollBar(false).Shown) s += "horizontal bar ";
    if (view->ScrollBar(true).Shown) s += "vertical bar ";
    if (view->HScrollBarShown) s += "horizontal noted ";
    if (view->VScrollBarShown) s += "vertical noted ";
    return s.empty() ? "none" : s;
  }
  // The picture fits the client area whole.
  void ExpectFitted(const std::string& step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(Bars(), "none");
    EXPECT_LE(view->ZoomedWidth, view->ClientWidth());
    EXPECT_LE(view->ZoomedHeight, view->ClientHeight());
    EXPECT_TRUE(view->ZoomedWidth >= view->ClientWidth() - 1 || view->ZoomedHeight >= view->ClientHeight() - 1)
        << "fills the client area on one side: " << view->ZoomedWidth << " x " << view->ZoomedHeight << " in "
        << view->ClientWidth() << " x " << view->ClientHeight();
    int32_t maxX = -1, maxY = -1;
    view->GetMaxViewXY(maxX, maxY);
    EXPECT_EQ(maxX, 0);
    EXPECT_EQ(maxY, 0);
  }
};

TEST_P(FitView, SteppingBetweenPicturesOfOtherShapesShowsNoBars) {
  for (int round = 0; round < 3; ++round) {
    Show(3264, 2448);
    ExpectFitted("landscape, round " + std::to_string(round));
    Show(1536, 2048);
    ExpectFitted("portrait, round " + std::to_string(round));
  }
  // A page of another shape in the same file.
  Show(2400, 1200);
  ExpectFitted("a wide page");
  Show(1000, 2000);
  ExpectFitted("a tall page");
}

TEST_P(FitView, ResizingTheWindowKeepsTheFittedPictureWithoutBars) {
  for (const TPoint picture : {TPoint{3264, 2448}, TPoint{1536, 2048}}) {
    Resize(800, 600);
    Show(picture.X, picture.Y);
    for (const TPoint size : {TPoint{400, 300}, TPoint{1000, 400}, TPoint{300, 900}, TPoint{800, 600}}) {
      Resize(size.X, size.Y);
      ExpectFitted(std::to_string(picture.X) + " x " + std::to_string(picture.Y) + " in " + std::to_string(size.X) +
                   " x " + std::to_string(size.Y));
    }
  }
}

// A picture of the client area's size, or one that fills it at a zoom
// above 100 %, loses the bars a zoom in brought as soon as the zoom is back:
// the one column the bars add for scrolling does not make it too large for
// the control.
TEST(FitViewZoom, ThePictureOfTheControlsSizeLosesItsBarsWhenTheZoomIsBack) {
  struct Case {
    int32_t w, h;
    double fits;
  };
  for (const Case c : {Case{800, 600, 100}, Case{640, 480, 125}, Case{400, 300, 200}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    Session session;
    TForm& form = session.hostForm(800, 600);
    auto view = std::make_unique<TImagingView>();
    view->SetBorderStyle(bsNone);
    view->SetParent(&form);
    view->SetAlign(alClient);
    session.pump();
    ASSERT_TRUE(view->IMBitmap->AllocateImage(c.w, c.h, im24RGB));
    view->SetZoom(c.fits);
    session.pump();
    EXPECT_FALSE(view->ScrollBar(false).Shown || view->ScrollBar(true).Shown);
    view->SetZoom(c.fits * 1.25);
    session.pump();
    EXPECT_TRUE(view->ScrollBar(false).Shown && view->ScrollBar(true).Shown);
    view->SetZoom(c.fits);
    session.pump();
    EXPECT_FALSE(view->ScrollBar(false).Shown || view->ScrollBar(true).Shown);
    int32_t maxX = -1, maxY = -1;
    view->GetMaxViewXY(maxX, maxY);
    EXPECT_EQ(maxX, 0);
    EXPECT_EQ(maxY, 0);
    EXPECT_EQ(view->ClientWidth(), 800);
    EXPECT_EQ(view->ClientHeight(), 600);
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, FitView, ::testing::Values(Host::Refits, Host::AutoFit),
                         [](const ::testing::TestParamInfo<Host>& info) {
                           return info.param == Host::Refits ? std::string("HostRefits") : std::string("AutoFit");
                         });

}  // namespace

}  // namespace viewgeometry_fit_test
