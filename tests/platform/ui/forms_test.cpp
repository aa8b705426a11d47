// Forms: placing, sizing and the form's own events, driven through the
// window system as a user would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/testing/probes.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "tests/platform/ui/ui_test_support.h"

namespace forms_test {

namespace {

TEST(Forms, PositionPlacesTheFormWhenItIsShown) {
  struct Case {
    TPosition position;
    int32_t left, top;
  };
  // The test screen is 1024 x 768; the owner form lies at (100, 50), 400 x 300.
  const Case cases[] = {
      {poDesigned, 7, 9},
      {poScreenCenter, (1024 - 200) / 2, (768 - 100) / 2},
      {poDesktopCenter, (1024 - 200) / 2, (768 - 100) / 2},
      {poOwnerFormCenter, 100 + (400 - 200) / 2, 50 + (300 - 100) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.position));
    Session session;
    TForm owner;
    owner.SetBounds(100, 50, 400, 300);
    auto form = std::make_unique<TForm>();
    TForm* dialog = form.get();
    owner.InsertComponent(std::move(form));
    dialog->SetBounds(7, 9, 200, 100);
    dialog->Position = c.position;
    dialog->Show();
    EXPECT_EQ(dialog->Left(), c.left);
    EXPECT_EQ(dialog->Top(), c.top);
    EXPECT_EQ(dialog->Width(), 200);
  }
}

TEST(Forms, ClientSizeSettersSizeTheClientArea) {
  Session session;
  TForm form;
  form.SetClientWidth(527);
  form.SetClientHeight(425);
  form.Show();
  EXPECT_EQ(form.ClientWidth(), 527);
  EXPECT_EQ(form.ClientHeight(), 425);
  EXPECT_EQ(form.Surface().Width(), 527);
  EXPECT_EQ(form.Surface().Height(), 425);
}

// A form whose client area a child window covers whole keeps no surface of
// its own: nothing of it would show. A child hidden, moved or made smaller
// bares the form again, which then has its surface back, painted in its
// colour where the child no longer lies.
TEST(Forms, AChildCoveringTheClientAreaLeavesTheFormNoSurface) {
  Session session;
  TForm& form = session.hostForm(200, 100);
  form.Color = clYellow;
  const int32_t w = form.ClientWidth(), h = form.ClientHeight();
  TPanel panel;
  panel.SetParent(&form);
  panel.SetParentBackground(false);
  panel.SetColor(clRed);
  struct Case {
    const char* name;
    TRect bounds;
    bool visible;
    bool covered;
  };
  const Case cases[] = {
      {"the whole client area", {0, 0, w, h}, true, true},
      {"larger than the client area", {-5, -5, w + 5, h + 5}, true, true},
      {"hidden", {0, 0, w, h}, false, false},
      {"shown again", {0, 0, w, h}, true, true},
      {"one pixel short", {0, 0, w - 1, h}, true, false},
      {"moved down", {0, 10, w, h + 10}, true, false},
      {"back in place", {0, 0, w, h}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.SetBounds(c.bounds.Left, c.bounds.Top, c.bounds.Width(), c.bounds.Height());
    panel.SetVisible(c.visible);
    session.pump();
    EXPECT_EQ(form.Surface().Width(), c.covered ? 0 : w);
    EXPECT_EQ(form.Surface().Height(), c.covered ? 0 : h);
    // What the screen shows: the panel where it lies, the form's colour
    // where it does not.
    const std::unique_ptr<TBitmap> shown = composedImage(form);
    const int32_t fx = (form.Width() - w) / 2;
    const int32_t fy = form.Height() - h - fx;
    for (const TPoint p : {TPoint{w - 1, 5}, TPoint{w / 2, h / 2}, TPoint{3, 3}}) {
      const bool onPanel = c.visible && p.X >= c.bounds.Left + 2 && p.X < c.bounds.Right - 2 &&
                           p.Y >= c.bounds.Top + 2 && p.Y < c.bounds.Bottom - 2;
      const bool onForm = !c.visible || p.X >= c.bounds.Right || p.Y < c.bounds.Top;
      if (onPanel) {
        EXPECT_EQ(SurfacePixel(*shown, fx + p.X, fy + p.Y), clRed) << p.X << "," << p.Y;
      } else if (onForm) {
        EXPECT_EQ(SurfacePixel(*shown, fx + p.X, fy + p.Y), ColorToRGB(clYellow)) << p.X << "," << p.Y;
      }
    }
  }
}

TEST(Forms, EventsFireInTheirOrder) {
  Session session;
  Driver driver(session);
  std::vector<std::string> log;
  {
    TForm form;
    form.SetBounds(0, 0, 120, 80);
    form.OnCreate = [&](TObject*) { log.push_back("create"); };
    form.OnDestroy = [&](TObject*) { log.push_back("destroy"); };
    form.OnActivate = [&](TObject*) { log.push_back("activate"); };
    form.OnResize = [&](TObject*) { log.push_back("resize " + std::to_string(form.ClientWidth())); };
    form.OnPaint = [&](TObject*) { log.push_back("paint"); };
    form.OnMouseMove = [&](TObject*, TShiftState, int32_t x, int32_t y) {
      log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    form.OnClick = [&](TObject*) { log.push_back("click"); };
    form.AfterConstruction();
    form.AfterConstruction();  // once only
    form.Show();
    session.pump();
    form.SetBounds(5, 5, 120, 80);  // a move alone is no resize
    form.SetBounds(5, 5, 150, 80);
    session.pump();
    form.Hide();
    form.Show();  // shown again: activated again, no new window
    session.pump();
    driver.mouseMove(form, 3, 4);
    driver.click(form, 3, 4);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"create", "resize 120", "activate", "paint", "resize 150", "paint",
                                           "activate", "paint", "move 3,4", "click", "destroy"}));
}

// A derived form whose OnDestroy uses its own members fires it from its
// own destructor, while they still exist.
class OwnDestroyForm : public TForm {
 public:
  explicit OwnDestroyForm(std::vector<std::string>& log) : log_(log) {
    OnDestroy = [this](TObject*) { log_.push_back("destroy with " + note_); };
    AfterConstruction();
  }
  ~OwnDestroyForm() override { BeforeDestruction(); }

 private:
  std::vector<std::string>& log_;
  std::string note_ = "members";
};

TEST(Forms, OnDestroyFiresOnceBeforeTheMembersGo) {
  Session session;
  std::vector<std::string> log;
  { OwnDestroyForm form(log); }
  EXPECT_EQ(log, std::vector<std::string>{"destroy with members"});
}

TEST(Forms, OnPaintDrawsOverTheFormColour) {
  Session session;
  TForm form;
  form.SetBounds(0, 0, 20, 10);
  form.Color = clYellow;
  form.OnPaint = [&](TObject*) {
    form.Canvas().Brush.Color = clBlue;
    form.Canvas().FillRect(TRect{0, 0, 5, 5});
  };
  form.Show();
  session.pump();
  EXPECT_EQ(SurfacePixel(form.Surface(), 2, 2), clBlue);
  EXPECT_EQ(SurfacePixel(form.Surface(), 10, 7), clYellow);
}

TEST(Forms, CloseHidesAndCaFreeReleases) {
  Session session;
  std::vector<std::string> log;
  TForm kept;
  kept.Show();
  kept.Close();
  EXPECT_FALSE(kept.Showing());

  auto* freed = new TForm;  // without an owner: Release deletes it
  std::weak_ptr<bool> alive = freed->AliveToken();
  freed->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  freed->Show();
  freed->Close();
  EXPECT_FALSE(alive.expired());  // only once the message is done
  session.pump();
  EXPECT_TRUE(alive.expired());

  TForm vetoed;
  vetoed.Show();
  vetoed.OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
  vetoed.Close();
  EXPECT_TRUE(vetoed.Showing());
}

}  // namespace

}  // namespace forms_test
