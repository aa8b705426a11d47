// The release of the left button ends every gesture where the button came
// up, however the window system delivered the moves before it: one at a
// time, the last move in the same batch as the release, a single move
// with the release, or a release away from the last move reported.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/imaging/view/display/viewinteract_fixture.h"

namespace viewinteract_release_test {

namespace {

using MI = TIMMouseInteract;

enum class Delivery {
  OneByOne,              // each of four moves handled before the next event
  LastMoveWithRelease,   // the last move and the release handled in one batch
  ReleaseAwayFromMoves,  // the moves stop short; the release alone reports the end
  OneMove,               // a single move, handled before the release
  OneMoveWithRelease     // the press, then one move and the release in one batch
};

// The delivery whose outcome a batched one must match.
Delivery Unbatched(Delivery d) {
  return d == Delivery::OneMove || d == Delivery::OneMoveWithRelease ? Delivery::OneMove : Delivery::OneByOne;
}

const char* Name(Delivery d) {
  switch (d) {
    case Delivery::OneByOne: return "one by one";
    case Delivery::LastMoveWithRelease: return "last move with the release";
    case Delivery::OneMove: return "one move";
    case Delivery::OneMoveWithRelease: return "one move with the release";
    case Delivery::ReleaseAwayFromMoves: return "release away from the moves";
  }
  return "";
}

// A 400 x 300 image filling the client at zoom 100 (client and image
// coordinates agree) and layer 1, a 100 x 60 picture at (50, 40).
struct ReleaseView : InteractView {
  int32_t layer = 0;

  void SetUp() override {
    Show(404, 304, 400, 300, 0x204060);
    layer = view->AddLayer();
    TIMLayer& l = *view->Layers[size_t(layer)];
    ASSERT_TRUE(l.Bitmap->AllocateImage(100, 60, im24RGB));
    l.Bitmap->FillWithValue(0xE0C0A0);
    l.OffsetX = 50;
    l.OffsetY = 40;
    Repaint();
    view->SetCurrentLayer(0);
    ASSERT_EQ(view->ImageOffsetX, 0);
    ASSERT_EQ(view->ImageOffsetY, 0);
  }

  void Gesture(TPoint from, TPoint to, Delivery d) {
    constexpr int kSteps = 4;
    auto at = [&](int i) { return TPoint{from.X + (to.X - from.X) * i / kSteps, from.Y + (to.Y - from.Y) * i / kSteps}; };
    driver.mouseDown(*view, from.X, from.Y);
    switch (d) {
      case Delivery::OneByOne:
        for (int i = 1; i <= kSteps; ++i) driver.mouseMove(*view, at(i).X, at(i).Y);
        driver.mouseUp(*view, to.X, to.Y);
        break;
      case Delivery::LastMoveWithRelease:
        for (int i = 1; i < kSteps; ++i) driver.mouseMove(*view, at(i).X, at(i).Y);
        driver.together([&] {
          driver.mouseMove(*view, to.X, to.Y);
          driver.mouseUp(*view, to.X, to.Y);
        });
        break;
      case Delivery::OneMove:
        driver.mouseMove(*view, to.X, to.Y);
        driver.mouseUp(*view, to.X, to.Y);
        break;
      case Delivery::OneMoveWithRelease:
        driver.together([&] {
          driver.mouseMove(*view, to.X, to.Y);
          driver.mouseUp(*view, to.X, to.Y);
        });
        break;
      case Delivery::ReleaseAwayFromMoves:
        // A window system that merges moves may report none at the point
        // of the release: the release message alone carries it.
        for (int i = 1; i < kSteps; ++i) driver.mouseMove(*view, at(i).X, at(i).Y);
        ResetInputState();
        PostMessage(view->Handle(), WM_LBUTTONUP, 0, MakeLParam(to.X, to.Y));
        session.pump();
        break;
    }
  }

  // What a gesture leaves behind: the selection's box, the view's origin
  // and the layer's place and size.
  std::string Outcome() {
    const TIMLayer& l = *view->Layers[size_t(layer)];
    std::string s = view->Selected ? "selected " + std::to_string(view->SelX1()) + "," + std::to_string(view->SelY1()) +
                                         ".." + std::to_string(view->SelX2()) + "," + std::to_string(view->SelY2())
                                   : "no selection";
    s += " origin " + std::to_string(view->ViewX) + "," + std::to_string(view->ViewY);
    s += " layer " + std::to_string(l.OffsetX) + "," + std::to_string(l.OffsetY) + " " + std::to_string(l.GetWidth()) +
         "x" + std::to_string(l.GetHeight());
    return s;
  }
};

struct GestureCase {
  const char* name;
  MI mode;
  int32_t current;  // the current layer during the gesture
  double zoom;
  TPoint from, to;
  const char* expected;  // the outcome of the gesture delivered one move at a time
};

TEST_F(ReleaseView, EveryGestureEndsWhereTheButtonCameUp) {
  const GestureCase cases[] = {
      {"rectangle", MI{miSelect}, 0, 100, {200, 150}, {400, 300}, "selected 200,150..399,299 origin 0,0 layer 50,40 100x60"},
      {"ellipse", MI{miSelectCircle}, 0, 100, {200, 150}, {260, 190}, nullptr},
      {"lasso", MI{miSelectLasso}, 0, 100, {100, 100}, {300, 250}, nullptr},
      {"moving a layer", MI{miMoveLayers}, 1, 100, {80, 60}, {230, 160}, "no selection origin 0,0 layer 200,140 100x60"},
      {"a layer's grip", MI{miMoveLayers, miResizeLayers}, 1, 100, {150, 100}, {250, 180},
       "no selection origin 0,0 layer 50,40 200x140"},
      {"panning", MI{miScroll}, 0, 300, {300, 250}, {100, 150}, nullptr},
  };
  for (const GestureCase& c : cases) {
    std::map<Delivery, std::string> outcomes;
    for (Delivery d : {Delivery::OneByOne, Delivery::OneMove, Delivery::LastMoveWithRelease,
                       Delivery::ReleaseAwayFromMoves, Delivery::OneMoveWithRelease}) {
      SCOPED_TRACE(std::string(c.name) + ", " + Name(d));
      // Each delivery starts from a fresh view.
      view = std::make_unique<TImagingView>(&form);
      SetUp();
      view->SetZoom(c.zoom);
      view->SetCurrentLayer(c.current);
      view->SetMouseInteract(c.mode);
      Repaint();
      Gesture(c.from, c.to, d);
      outcomes[d] = Outcome();
      EXPECT_FALSE(view->LeftButtonHeld);
      if (Unbatched(d) != d) {
        EXPECT_EQ(outcomes[d], outcomes[Unbatched(d)]);
      }
    }
    SCOPED_TRACE(c.name);
    if (c.expected != nullptr) {
      EXPECT_EQ(outcomes[Delivery::OneByOne], c.expected);
    }
    EXPECT_NE(outcomes[Delivery::OneByOne], "no selection origin 0,0 layer 50,40 100x60") << "the gesture did something";
  }
}

}  // namespace

}  // namespace viewinteract_release_test
