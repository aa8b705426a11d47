// The palette picker driven as a user would: the mouse over the swatch
// grid, a click on a swatch, the Cancel button and Escape.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dialogs/impalettedialog.h"
#include "platform/testing/driver.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"

namespace palettedialog_test {

namespace {

// Entries that all differ, in every channel.
std::vector<TIMRGB> TestPalette(int n) {
  std::vector<TIMRGB> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    p[static_cast<size_t>(i)].Red = static_cast<uint8_t>(i);
    p[static_cast<size_t>(i)].Green = static_cast<uint8_t>(255 - i);
    p[static_cast<size_t>(i)].Blue = static_cast<uint8_t>((i * 7 + 40) & 255);
  }
  return p;
}

TColor ColorOf(const TIMRGB& e) { return RGB(e.Red, e.Green, e.Blue); }

TColor SurfaceColor(TWinControl& w, int32_t x, int32_t y) {
  const uint8_t* p = w.Surface().ScanLine(y) + 3 * x;
  return RGB(p[2], p[1], p[0]);
}

struct Picker : ::testing::Test {
  Session session;
  Driver driver{session};
  std::unique_ptr<TImagingPaletteDialog> dialog = std::make_unique<TImagingPaletteDialog>();
  std::vector<TIMRGB> palette = TestPalette(256);
  static constexpr TColor kBefore = 0x123456;

  void SetUp() override {
    dialog->SetPalette(palette, 256);
    dialog->ChosenColor = kBefore;
  }
  // Runs Execute with `body` as the person in front of the dialog.
  bool Run(const std::function<void(TImagingPaletteDialog&)>& body) {
    TModalHandlerScope scope([&](TCustomForm& form) {
      ASSERT_EQ(&form, dialog.get());
      session.pump();
      body(*dialog);
    });
    return dialog->Execute();
  }
};

TEST_F(Picker, BuiltInCode) {
  EXPECT_EQ(dialog->Caption, "Palette");
  EXPECT_EQ(dialog->BorderStyle, bsDialog);
  EXPECT_EQ(dialog->BorderIcons, TBorderIcons{biSystemMenu});
  EXPECT_EQ(dialog->Width(), 520);
  EXPECT_EQ(dialog->Height(), 199);
  EXPECT_EQ(dialog->HighlightIndex, -1);
  ASSERT_NE(dialog->CancelButton, nullptr);
  EXPECT_EQ(dialog->CancelButton->Parent(), dialog.get());
  EXPECT_EQ(dialog->CancelButton->Caption(), "&Cancel");
  EXPECT_EQ(dialog->CancelButton->ModalResult, mrCancel);
  EXPECT_TRUE(dialog->CancelButton->Cancel);
  EXPECT_EQ(dialog->CancelButton->Left(), 4);
  EXPECT_EQ(dialog->CancelButton->Top(), 136);
  Run([&](TImagingPaletteDialog& d) {
    EXPECT_EQ(d.Left(), (Screen().Width() - 520) / 2) << "centred on the screen";
    EXPECT_EQ(d.Top(), (Screen().Height() - 199) / 2);
    d.ModalResult = mrCancel;
  });
}

TEST_F(Picker, MouseOverTheGridHighlightsTheSwatchUnderIt) {
  struct Move {
    int32_t x, y;
    int32_t highlight;  // after the move
  };
  // Cells are 16 pixels from (1, 1): column (x - 1) div 16, row (y - 1) div 16.
  const Move moves[] = {
      {1, 1, 0},
      {16, 16, 0},
      {17, 1, 1},
      {8 + 16 * 5, 8 + 16 * 3, 101},
      {512, 1, 31},    // the last column's right edge
      {513, 1, 31},    // right of the last column: no cell, not the next row's first
      {519, 40, 31},
      {1, 17, 32},
      {512, 128, 255}, // the last entry
      {8, 129, 255},   // below the last row
      {200, 190, 255},
      {0, 40, 255},    // left of the grid is not column 0
      {40, 0, 255},    // above it is not row 0
      {8 + 16 * 4, 8 + 16 * 2, 68},
  };
  const bool chosen = Run([&](TImagingPaletteDialog& d) {
    for (const Move& m : moves) {
      driver.hover(d, m.x, m.y);
      EXPECT_EQ(d.HighlightIndex, m.highlight) << m.x << "," << m.y;
    }
    // The highlighted swatch (68: column 4, row 2) is outlined in black,
    // the others in white; each is filled with its colour.
    const int32_t x = 16 * 4, y = 16 * 2;
    EXPECT_EQ(SurfaceColor(d, x + 1, y + 8), clBlack);
    EXPECT_EQ(SurfaceColor(d, x + 15, y + 8), clBlack);
    EXPECT_EQ(SurfaceColor(d, x + 8, y + 1), clBlack);
    EXPECT_EQ(SurfaceColor(d, x + 8, y + 15), clBlack);
    EXPECT_EQ(SurfaceColor(d, x + 8, y + 8), ColorOf(palette[68]));
    EXPECT_EQ(SurfaceColor(d, x + 16 + 1, y + 8), clWhite);
    EXPECT_EQ(SurfaceColor(d, x + 16 + 8, y + 8), ColorOf(palette[69]));
    EXPECT_EQ(SurfaceColor(d, 16 * 31 + 8, 16 * 7 + 8), ColorOf(palette[255]));
    // The grid lines between the cells and the space below the grid are the
    // form's own background.
    const TColor face = ColorToRGB(d.Color);
    EXPECT_EQ(SurfaceColor(d, x + 16, y + 8), face);
    EXPECT_EQ(SurfaceColor(d, 8, 16 * 8 + 4), face);
    // Moving never closes the form.
    EXPECT_EQ(d.ModalResult, mrNone);
    d.ModalResult = mrCancel;
  });
  EXPECT_FALSE(chosen);
}

TEST_F(Picker, AShortPaletteHasNoCellsPastItsLastEntry) {
  dialog->SetPalette(palette, 40);  // one row and 8 swatches
  Run([&](TImagingPaletteDialog& d) {
    driver.hover(d, 8 + 16 * 7, 8 + 16);
    EXPECT_EQ(d.HighlightIndex, 39);
    driver.hover(d, 8 + 16 * 8, 8 + 16);  // entry 40 would be here
    EXPECT_EQ(d.HighlightIndex, 39);
    driver.hover(d, 8, 8 + 32);
    EXPECT_EQ(d.HighlightIndex, 39);
    EXPECT_EQ(SurfaceColor(d, 16 * 8 + 8, 16 + 8), ColorToRGB(d.Color)) << "no swatch drawn for entry 40";
    d.ModalResult = mrCancel;
  });
}

TEST_F(Picker, ACountPastTheArrayKeepsOnlyWhatIsThere) {
  std::vector<TIMRGB> ten = TestPalette(10);
  dialog->SetPalette(ten, 300);
  EXPECT_EQ(dialog->PaletteCount, 10);
  ASSERT_EQ(dialog->Palette.size(), 10u);
  // The dialog holds its own copy.
  const TIMRGB fifth = ten[5];
  ten[5] = TIMRGB{1, 2, 3};
  const bool chosen = Run([&](TImagingPaletteDialog& d) {
    driver.hover(d, 8 + 16 * 12, 8);  // cell 12: no entry
    EXPECT_EQ(d.HighlightIndex, -1);
    driver.hover(d, 8 + 16 * 5, 8);
    driver.click(d, 8 + 16 * 5, 8);
  });
  EXPECT_TRUE(chosen);
  EXPECT_EQ(dialog->ChosenColor, ColorOf(fifth));

  dialog->SetPalette(ten, -4);
  EXPECT_EQ(dialog->PaletteCount, 0);
  EXPECT_TRUE(dialog->Palette.empty());
  EXPECT_EQ(dialog->HighlightIndex, -1) << "no highlight left on an entry that has gone";
}

TEST_F(Picker, AClickOnASwatchChoosesItsColour) {
  const bool chosen = Run([&](TImagingPaletteDialog& d) {
    driver.hover(d, 8 + 16 * 13, 8 + 16 * 2);
    ASSERT_EQ(d.HighlightIndex, 77);
    driver.click(d, 8 + 16 * 13, 8 + 16 * 2);
  });
  EXPECT_TRUE(chosen);
  EXPECT_EQ(dialog->ChosenColor, ColorOf(palette[77]));
  EXPECT_FALSE(dialog->Shown()) << "the click closed the form";
}

TEST_F(Picker, CancelEscapeOrNobodyLeaveTheColourAlone) {
  EXPECT_FALSE(Run([&](TImagingPaletteDialog& d) {
    driver.hover(d, 8, 8);
    driver.click(*d.CancelButton, 10, 10);
  }));
  EXPECT_EQ(dialog->ChosenColor, kBefore);

  EXPECT_FALSE(Run([&](TImagingPaletteDialog& d) {
    driver.hover(d, 8 + 16, 8);
    driver.key(VK_ESCAPE);
  }));
  EXPECT_EQ(dialog->ChosenColor, kBefore);

  // No handler: a person closing the box.
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(dialog->ChosenColor, kBefore);
}

TEST_F(Picker, AClickBeforeAnyHighlightDoesNothing) {
  auto fresh = std::make_unique<TImagingPaletteDialog>();
  fresh->SetPalette(palette, 256);
  fresh->ChosenColor = kBefore;
  dialog = std::move(fresh);
  const bool chosen = Run([&](TImagingPaletteDialog& d) {
    ASSERT_EQ(d.HighlightIndex, -1);
    // Below the grid and beside the button: no swatch is highlighted.
    driver.click(d, 300, 170);
    EXPECT_EQ(d.HighlightIndex, -1);
    EXPECT_EQ(d.ModalResult, mrNone) << "the form stays open";
    EXPECT_TRUE(d.Shown());
    driver.key(VK_ESCAPE);
  });
  EXPECT_FALSE(chosen);
  EXPECT_EQ(dialog->ChosenColor, kBefore);
  EXPECT_TRUE(session.exceptions().empty()) << "no entry was looked up";
}

// A picture of the open dialog for a person to look at; nothing compares it.
TEST_F(Picker, SnapshotForAPerson) {
  const char* env = std::getenv("QRCL_TEST_SNAPSHOTS");
  const std::string folder = env != nullptr && *env != '\0' ? env : std::string(QRCL_BINARY_DIR) + "/snapshots";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/palette-dialog.png";
  Run([&](TImagingPaletteDialog& d) {
    driver.hover(d, 8 + 16 * 9, 8 + 16 * 4);
    session.pump();
    EXPECT_TRUE(snapshotPng(d, path));
    d.ModalResult = mrCancel;
  });
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace

}  // namespace palettedialog_test
