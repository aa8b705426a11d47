// A picture of a dialog holding every standard control in its plain look,
// drawn with the system's fonts, for a person to look at (nothing compares
// it). It is written to $QRCL_TEST_SNAPSHOTS, or else to test-snapshots in
// the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/pngimage.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"
#include "platform/ui/combobox.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/edit.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/progressbar.h"
#include "platform/ui/stdctrls.h"

namespace forms_snapshot_test {

#ifndef QRCL_BINARY_DIR
#error "QRCL_BINARY_DIR must name the build folder"
#endif

namespace {

std::string SnapshotFolder() {
  const char* folder = std::getenv("QRCL_TEST_SNAPSHOTS");
  return folder && *folder ? std::string(folder) : std::string(QRCL_BINARY_DIR) + "/test-snapshots";
}

// Every control of the dialog, owned in one place; children are made after
// their parents, so they go first.
struct EveryControlDialog {
  TForm form;
  std::vector<std::unique_ptr<TControl>> controls;

  template <class T>
  T& Own() {
    controls.push_back(std::make_unique<T>());
    return static_cast<T&>(*controls.back());
  }
  template <class T>
  T& Add(TWinControl& parent, int32_t left, int32_t top, int32_t width, int32_t height) {
    T& control = Own<T>();
    control.SetParent(&parent);
    control.SetBounds(left, top, width, height);
    return control;
  }

  ~EveryControlDialog() {
    while (!controls.empty()) controls.pop_back();
  }
};

std::unique_ptr<TBitmap> Gradient(int32_t w, int32_t h) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      bitmap->SetPixelColor(x, y, RGB(static_cast<uint8_t>(255 * x / w), static_cast<uint8_t>(255 * y / h), 160));
  return bitmap;
}

TEST(FormsSnapshot, DialogWithEveryControl) {
  Session session;
  // The system's fonts, so the captions read as text.
  auto synthetic = SetFontEngine(CreateFreeTypeFontEngine());
  {
    EveryControlDialog d;
    TForm& form = d.form;
    form.Caption = "Parameters preview";
    form.BorderStyle = bsDialog;
    form.BorderIcons = TBorderIcons{biSystemMenu};
    form.Position = poScreenCenter;
    form.SetClientWidth(600);
    form.SetClientHeight(400);
    TFont font = form.Font;
    font.SetHeight(-11);
    form.SetFont(font);

    // The two views of the parameters dialog: source and result pictures.
    d.Add<TLabel>(form, 8, 8, 0, 0).SetCaption("Source:");
    d.Add<TImage>(form, 8, 24, 150, 110).Picture().SetGraphic(Gradient(150, 110));
    d.Add<TLabel>(form, 166, 8, 0, 0).SetCaption("Result (centred):");
    auto& stretched = d.Add<TImage>(form, 166, 24, 150, 110);
    stretched.Stretch = stretched.Proportional = stretched.Center = true;
    stretched.Picture().SetGraphic(Gradient(60, 20));

    // A page control whose first page holds the editing controls.
    auto& pages = d.Add<TPageControl>(form, 8, 142, 400, 250);
    const char* captions[] = {"JPEG", "TIFF", "GIF"};
    std::vector<TTabSheet*> sheets;
    for (const char* caption : captions) {
      auto& sheet = d.Own<TTabSheet>();
      sheet.SetPageControl(&pages);
      sheet.SetCaption(caption);
      sheets.push_back(&sheet);
    }
    pages.SetActivePage(sheets[0]);
    TTabSheet& jpeg = *sheets[0];
    d.Add<TLabel>(jpeg, 8, 12, 0, 0).SetCaption("&Quality:");
    auto& quality = d.Add<TEdit>(jpeg, 90, 8, 40, 21);
    auto& slider = d.Add<TTrackBar>(jpeg, 136, 4, 250, 30);
    slider.SetRange(0, 100);
    slider.SetFrequency(5);
    slider.SetThumbLength(10);
    slider.SetPosition(75);
    quality.SetText("75");
    d.Add<TLabel>(jpeg, 8, 48, 0, 0).SetCaption("DCT &Method:");
    auto& method = d.Add<TComboBox>(jpeg, 90, 44, 90, 21);
    for (const char* item : {"ISLOW", "IFAST", "FLOAT"}) method.Items.Add(item);
    method.SetItemIndex(1);
    d.Add<TLabel>(jpeg, 8, 80, 0, 0).SetCaption("&Smoothing:");
    auto& smoothing = d.Add<TEdit>(jpeg, 90, 76, 40, 21);
    auto& updown = d.Add<TUpDown>(jpeg, 130, 76, 15, 21);
    updown.SetMin(0);
    updown.SetMax(100);
    updown.SetAssociate(&smoothing);
    updown.SetPosition(10);
    d.Add<TLabel>(jpeg, 8, 120, 0, 0).SetCaption("Original size:");
    d.Add<TLabel>(jpeg, 110, 120, 0, 0).SetCaption("---");
    d.Add<TLabel>(jpeg, 8, 140, 0, 0).SetCaption("Compressed size:");
    d.Add<TLabel>(jpeg, 110, 140, 0, 0).SetCaption("12,345");

    auto& group = d.Add<TGroupBox>(jpeg, 190, 44, 198, 150);
    group.SetCaption(" Advanced ");
    auto& optimal = d.Add<TCheckBox>(group, 10, 20, 150, 17);
    optimal.SetCaption("&Optimal Huffman");
    optimal.SetChecked(true);
    d.Add<TCheckBox>(group, 10, 40, 150, 17).SetCaption("P&rogressive");
    auto& grayed = d.Add<TCheckBox>(group, 10, 60, 150, 17);
    grayed.AllowGrayed = true;
    grayed.SetState(cbGrayed);
    grayed.SetCaption("Grayed");
    auto& disabled = d.Add<TCheckBox>(group, 10, 80, 150, 17);
    disabled.SetCaption("Disabled, checked");
    disabled.SetChecked(true);
    disabled.SetEnabled(false);
    d.Add<TLabel>(group, 10, 112, 0, 0).SetCaption("T&ransparent color:");
    auto& swatch = d.Add<TPanel>(group, 120, 108, 40, 21);
    swatch.SetParentBackground(false);
    swatch.SetColor(clRed);
    swatch.BevelOuter = bvLowered;

    // The right column: panel, labels, progress bars and the buttons.
    auto& lock = d.Add<TCheckBox>(form, 424, 24, 150, 17);
    lock.SetCaption("Lock Preview");
    auto& panel = d.Add<TPanel>(form, 424, 50, 168, 41);
    panel.SetCaption("A raised panel");
    auto& disabledLabel = d.Add<TLabel>(form, 424, 100, 0, 0);
    disabledLabel.SetCaption("A disabled label");
    disabledLabel.SetEnabled(false);
    auto& progress = d.Add<TProgressBar>(form, 424, 124, 168, 16);
    progress.SetPosition(60);
    auto& smooth = d.Add<TProgressBar>(form, 424, 146, 168, 16);
    smooth.Smooth = true;
    smooth.SetPosition(35);
    auto& ok = d.Add<TButton>(form, 424, 260, 80, 25);
    ok.SetCaption("OK");
    ok.Default = true;
    ok.ModalResult = mrOk;
    auto& cancel = d.Add<TButton>(form, 512, 260, 80, 25);
    cancel.SetCaption("Cancel");
    cancel.Cancel = true;
    cancel.ModalResult = mrCancel;
    auto& preview = d.Add<TButton>(form, 424, 292, 80, 25);
    preview.SetCaption("&Preview");
    preview.SetEnabled(false);
    d.Add<TButton>(form, 512, 292, 80, 25).SetCaption("&Apply");

    std::string written;
    TModalHandlerScope scope([&](TCustomForm& shown) {
      session.pump();
      const std::string folder = SnapshotFolder();
      std::filesystem::create_directories(folder);
      written = folder + "/forms_every_control.png";
      ASSERT_TRUE(snapshotPng(shown, written));
      shown.ModalResult = mrOk;
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    // The picture is there and has the dialog's size.
    TPngImage png;
    png.LoadFromFile(written);
    EXPECT_EQ(png.Width(), form.Width());
    EXPECT_EQ(png.Height(), form.Height());
    std::printf("dialog picture: %s\n", written.c_str());
  }
  SetFontEngine(std::move(synthetic));
}

}  // namespace

}  // namespace forms_snapshot_test
