// Opens the parameters dialog the way a program does (an I/O component's
// ShowPreviewsDialog on a 64 x 48 picture) with a modal handler on the
// hand-moved clock, and drives it as a user: tabs clicked, list entries
// chosen with the keyboard, numbers typed, sliders dragged.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "imaging/dialogs/iopreviews.h"
#include "imaging/dialogs/wordtable.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/iocomponent/iostartup.h"
#include "imaging/model/imstartup.h"
#include "imaging/view/display/imagingview.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"

// The library's units the dialog needs, started once for the program.
inline void StartPreviewsLibrary() {
  static const bool started = [] {
    StartupImagingModel(FillWordTable);
    StartupImagingIO();
    InstallPreviewsDialog();
    return true;
  }();
  (void)started;
}

// A picture with smooth areas and edges, so every writer has something to
// compress and the colour reductions something to reduce.
inline void PaintTestPicture(TIMBitmap& bitmap, int32_t w = 64, int32_t h = 48) {
  bitmap.AllocateImage(w, h, im24RGB);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = bitmap.RowPointer(y);
    for (int32_t x = 0; x < w; ++x) {
      row[3 * x + 0] = static_cast<uint8_t>((x * 255) / (w - 1));
      row[3 * x + 1] = static_cast<uint8_t>((y * 255) / (h - 1));
      row[3 * x + 2] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 220 : 40);
    }
  }
}

class PreviewsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPreviewsLibrary();
    PaintTestPicture(*io.WorkBitmap());
    io.MsgLanguage = msEnglish;
  }

  // Shows the dialog on `pages`; `drive` runs inside the modal loop with
  // the live dialog, and closes it (or leaves it to be cancelled).
  bool Show(TIOPreviewPages pages, const std::function<void(TfIOPreviews&)>& drive) {
    bool ran = false;
    TModalHandlerScope scope([&](TCustomForm& form) {
      session.pump();
      auto* dialog = dynamic_cast<TfIOPreviews*>(&form);
      ASSERT_NE(dialog, nullptr);
      ran = true;
      drive(*dialog);
    });
    const bool result = io.ShowPreviewsDialog(pages);
    shown = ran;
    return result;
  }


 public:
  // ---- The user's hands ----
  void ClickCentre(TWinControl& control) {
    driver.click(control, control.ClientWidth() / 2, control.ClientHeight() / 2);
  }
  void ClickTab(TfIOPreviews& d, TTabSheet* sheet) {
    TPageControl& pages = *d.PageControl1;
    const int32_t tab = sheet->TabIndex();
    ASSERT_GE(tab, 0) << sheet->Caption() << " has no tab";
    const TRect r = pages.TabRects()[static_cast<size_t>(tab)];
    driver.click(pages, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Opens the list with F4, walks to the entry and takes it with Enter:
  // one choice, as a user makes it.
  void Choose(TfIOPreviews& d, TComboBox& list, int32_t index) {
    d.SetFocusedControl(&list);
    driver.key(0x73);  // F4
    driver.key(VK_HOME);
    for (int32_t i = 0; i < index; ++i) driver.key(VK_DOWN);
    driver.key(VK_RETURN);
  }
  void ChooseText(TfIOPreviews& d, TComboBox& list, const std::string& text) {
    const int32_t index = list.Items.IndexOf(text);
    ASSERT_GE(index, 0) << text << " is not in the list";
    Choose(d, list, index);
  }
  // Replaces the edit's text by typing (Ctrl+A, then the characters).
  void Type(TfIOPreviews& d, TEdit& edit, const std::string& text) {
    d.SetFocusedControl(&edit);
    driver.key('A', ssCtrl);
    driver.type(text);
  }
  // Drags the slider's thumb to a position.
  void Drag(TTrackBar& bar, int32_t position) {
    const TRect thumb = bar.ThumbRect();
    const int32_t y = (thumb.Top + thumb.Bottom) / 2;
    int32_t x = bar.ChannelLeft();
    while (x < bar.ChannelRight() && bar.PositionAt(x) < position) ++x;
    driver.mouseDown(bar, (thumb.Left + thumb.Right) / 2, y);
    driver.mouseMove(bar, x, y);
    driver.mouseUp(bar, x, y);
  }

  Session session;
  Driver driver{session};
  TImagingIO io;
  bool shown = false;
};

// The bytes a writer gives for the same image and parameters, called
// directly: what the dialog's size labels must show.
inline int64_t DirectSize(TIMBitmap& image, const TIOParamsVals& params, int32_t kind) {
  TImagingIO writer;
  writer.WorkBitmap()->AssignFrom(&image);
  writer.Parameters().CopyFrom(params);
  TMemoryStream out;
  writer.SaveKindToStream(out, kind);
  return out.GetSize();
}

inline std::string Bytes(int64_t n) { return std::to_string(n) + " bytes"; }
