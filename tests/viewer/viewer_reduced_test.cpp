// A JPEG much larger than the window is read at the decoder's reduction
// that still covers the fitted size, and drawn from there as the whole
// picture would be; the title keeps the picture's own size and zoom; it is
// read whole as soon as something needs its every pixel (a zoom past what
// was read, the other modes, saving, a larger window), the window keeping
// what it showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/driver.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "tests/support/libjpeg_writer.h"
#include "tests/support/memory_cap.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"
#include "viewer/viewerreader.h"

namespace viewer_reduced_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A photograph's smooth light: broad gradients and soft blobs, no detail
// finer than a few screen pixels at the fitted size.
Bytes PhotoRow(int w, int h, int y) {
  Bytes row(static_cast<size_t>(w) * 3);
  for (int x = 0; x < w; ++x) {
    const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
    const double blob = std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)) * 18);
    const double wave = std::sin(x / 97.0) * std::cos(y / 131.0);
    row[3 * x] = static_cast<uint8_t>(std::lround(40 + 150 * u + 40 * wave));
    row[3 * x + 1] = static_cast<uint8_t>(std::lround(60 + 120 * v + 60 * blob));
    row[3 * x + 2] = static_cast<uint8_t>(std::lround(200 - 120 * u * v - 50 * blob));
  }
  return row;
}

// An EXIF block (APP1 payload) with only the orientation tag.
Bytes ExifOrientation(uint16_t orientation) {
  return {'E', 'x', 'i', 'f', 0, 0,
          'I', 'I', 42, 0, 8, 0, 0, 0,                                       // little-endian TIFF header
          1, 0,                                                              // one entry
          0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation), 0, 0, 0,     // Orientation, SHORT, 1
          0, 0, 0, 0};                                                       // no next IFD
}

// A w x h photograph as a JPEG file in `folder`, with an EXIF orientation
// when one is given.
std::string PhotoJpeg(const fs::path& folder, const std::string& name, int w, int h, uint16_t orientation = 0,
                      bool fullChroma = false) {
  std::vector<Bytes> rows;
  for (int y = 0; y < h; ++y) rows.push_back(PhotoRow(w, h, y));
  TLibjpegOptions options;
  options.Quality = 92;
  options.FullChroma = fullChroma;
  Bytes jpeg = LibjpegEncode(w, h, 3, JCS_RGB, [&](int y) { return rows[static_cast<size_t>(y)].data(); }, options);
  if (orientation != 0) jpeg = JpegWithSegment(jpeg, 0xE1, ExifOrientation(orientation));
  const std::string path = (folder / name).string();
  WriteFileBytes(path, std::string(jpeg.begin(), jpeg.end()));
  return path;
}

struct Shown {
  Session session;
  Driver driver{session};
  std::unique_ptr<TViewerForm> form;

  Shown(const std::string& file, int32_t w, int32_t h, const std::string& out = "") {
    TViewerArgs args;
    args.Files = {file};
    args.Width = w;
    args.Height = h;
    args.Out = out;
    bool opened = false;
    form = ShowViewer(session, args, opened);
    EXPECT_TRUE(opened);
  }
  TViewerView& view() { return form->View(); }
  std::unique_ptr<TBitmap> Screen() {
    session.pump();
    return composedImage(*form);
  }
};

// The largest difference of a channel between two pictures of one size.
int LargestDifference(const TBitmap& a, const TBitmap& b) {
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  int most = 0;
  for (int32_t y = 0; y < std::min(a.Height(), b.Height()); ++y)
    for (int32_t x = 0; x < std::min(a.Width(), b.Width()); ++x) {
      const TColor p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
      most = std::max({most, std::abs(GetRValue(p) - GetRValue(q)), std::abs(GetGValue(p) - GetGValue(q)),
                       std::abs(GetBValue(p) - GetBValue(q))});
    }
  return most;
}

// How many pixels differ by more than `levels` in some channel.
int64_t PixelsApart(const TBitmap& a, const TBitmap& b, int levels) {
  int64_t n = 0;
  for (int32_t y = 0; y < std::min(a.Height(), b.Height()); ++y)
    for (int32_t x = 0; x < std::min(a.Width(), b.Width()); ++x) {
      const TColor p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
      if (std::abs(GetRValue(p) - GetRValue(q)) > levels || std::abs(GetGValue(p) - GetGValue(q)) > levels ||
          std::abs(GetBValue(p) - GetBValue(q)) > levels)
        ++n;
    }
  return n;
}

bool Says(const TViewerForm& form, const std::string& text) {
  return form.Caption.find(text) != std::string::npos;
}

}  // namespace

// 2400 x 1600 fitted into 400 x 300 shows at 16.7 %: the quarter reduction
// (600 x 400) is the smallest that covers the fitted 400 x 267. Upright or
// turned by its EXIF orientation, with the colour components at full or (as
// cameras save) half resolution, the window shows what the whole picture
// shows: all but a few pixels in ten thousand within two levels, none
// further than three (the decoder's reduced transforms and colour
// upsampling are not its whole ones).
TEST(ViewerReduced, AFittedJpegIsReadReducedAndDrawnAsTheWholeOne) {
  const fs::path folder = fs::path(TwoColourPicture("reduced")).parent_path();
  struct Case {
    uint16_t orientation;
    bool fullChroma;
    int32_t readWidth, readHeight;
    const char* size;
  };
  for (const Case c : {Case{0, true, 600, 400, "2400 x 1600"}, Case{6, true, 400, 600, "1600 x 2400"},
                       Case{0, false, 600, 400, "2400 x 1600"}, Case{6, false, 400, 600, "1600 x 2400"}}) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (c.fullChroma ? ", 4:4:4" : ", 4:2:0"));
    const std::string name = "photo" + std::to_string(c.orientation) + (c.fullChroma ? "-444" : "-420") + ".jpg";
    Shown v(PhotoJpeg(folder, name, 2400, 1600, c.orientation, c.fullChroma), 400, 300);
    ASSERT_TRUE(v.form->PictureReduced());
    EXPECT_EQ(v.view().ImageWidth, c.readWidth);
    EXPECT_EQ(v.view().ImageHeight, c.readHeight);
    EXPECT_TRUE(Says(*v.form, c.size)) << v.form->Caption;
    const std::string caption = v.form->Caption;
    const std::unique_ptr<TBitmap> reduced = v.Screen();
    ASSERT_TRUE(v.form->ReadWholePicture());
    EXPECT_FALSE(v.form->PictureReduced());
    EXPECT_EQ(v.view().ImageWidth, c.readWidth * 4);
    EXPECT_EQ(v.form->Caption, caption) << "the same size and zoom";
    const std::unique_ptr<TBitmap> whole = v.Screen();
    EXPECT_LE(LargestDifference(*reduced, *whole), 3);
    EXPECT_LE(PixelsApart(*reduced, *whole, 2), reduced->Width() * reduced->Height() / 1000);
  }
}

// Each of these needs the picture's own pixels: it is read whole, and the
// window goes on showing what it showed (the fit, or the zoom reached).
TEST(ViewerReduced, ZoomingInModesSavingAndALargerWindowReadItWhole) {
  const fs::path folder = fs::path(TwoColourPicture("whole")).parent_path();
  const std::string file = PhotoJpeg(folder, "photo.jpg", 2400, 1600);
  const std::string out = (folder / "saved.bmp").string();
  struct Case {
    const char* what;
    void (*act)(Shown&);
    double zoom;  // of the whole picture afterwards
  };
  const Case cases[] = {
      {"+ four times", [](Shown& v) { for (int i = 0; i < 4; ++i) v.form->ZoomBy(1.25); },
       100.0 / 6 * 1.25 * 1.25 * 1.25 * 1.25},
      {"the wheel", [](Shown& v) { v.driver.wheel(v.view(), 200, 150, 1); }, -1},
      {"selecting", [](Shown& v) { v.driver.key('1'); }, 100.0 / 6},
      {"drawing", [](Shown& v) { v.driver.key('9'); }, 100.0 / 6},
      {"a layer", [](Shown& v) { v.driver.key('L'); }, 100.0 / 6},
      {"saving", [](Shown& v) { EXPECT_TRUE(v.form->Save()); }, 100.0 / 6},
      {"a window of 1000 x 700", [](Shown& v) {
         v.form->SetBounds(0, 0, 1000, 700);
         v.session.pump();
       }, 100.0 * 1000 / 2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shown v(file, 400, 300, out);
    ASSERT_TRUE(v.form->PictureReduced());
    v.form->Print = [](const std::string&) {};
    c.act(v);
    v.session.pump();
    EXPECT_FALSE(v.form->PictureReduced());
    EXPECT_EQ(v.view().ImageWidth, 2400);
    if (c.zoom > 0) {
      EXPECT_NEAR(v.view().GetZoom(), c.zoom, 0.05);
    }
  }
  // What was saved is the whole picture.
  TImagingIO io;
  io.LoadFileByExtension(out);
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 2400);
  EXPECT_EQ(io.WorkBitmap()->GetHeight(), 1600);
}

// Zooming out and stepping on need no more pixels than were read; a JPEG
// that shrinks by less than half, and other formats, are read whole.
TEST(ViewerReduced, OnlyJpegsShrunkByHalfOrMoreAreReadReduced) {
  const fs::path folder = fs::path(TwoColourPicture("which")).parent_path();
  {
    Shown v(PhotoJpeg(folder, "big.jpg", 2400, 1600), 400, 300);
    v.form->ZoomBy(0.8);
    EXPECT_TRUE(v.form->PictureReduced());
    EXPECT_TRUE(Says(*v.form, "13 %")) << v.form->Caption;
  }
  {
    Shown v(PhotoJpeg(folder, "medium.jpg", 1000, 700), 800, 600);
    EXPECT_FALSE(v.form->PictureReduced());
    EXPECT_EQ(v.view().ImageWidth, 1000);
  }
  {
    TImagingIO io;
    TIMBitmap picture;
    picture.AllocateImage(2400, 1600, im24RGB);
    picture.FillWithValue(static_cast<double>(RGB(20, 140, 60)));
    io.ReplaceWorkBitmap(&picture);
    const std::string png = (folder / "big.png").string();
    io.SaveFileByExtension(png);
    io.ReplaceWorkBitmap(nullptr);
    Shown v(png, 400, 300);
    EXPECT_FALSE(v.form->PictureReduced());
    EXPECT_EQ(v.view().ImageWidth, 2400);
  }
}

// A file that changes under the viewer while its picture shows read
// reduced (culled in a file manager: deleted, moved away, or another file
// put in its place) never takes the picture off the screen nor makes the
// run fail. A zoom past what was read goes as far as what was read shows
// at its size, a mode that needs every pixel is not entered, a layer is not
// added and Ctrl+S saves nothing, each saying why over the picture until
// the next key; a file replaced by a picture of the same size is read as it
// is now, which the window says.
TEST(ViewerReduced, AFileGoneOrChangedKeepsThePictureShown) {
  const fs::path folder = fs::path(TwoColourPicture("changed")).parent_path();
  struct Case {
    const char* what;
    void (*change)(const fs::path& file);
    const char* says;  // the reason the window gives; "" when the new file is read
  };
  const Case cases[] = {
      {"deleted", [](const fs::path& file) { fs::remove(file); }, "No such file or directory"},
      {"moved away", [](const fs::path& file) { fs::rename(file, file.parent_path() / "kept" / "photo.jpg"); },
       "No such file or directory"},
      {"replaced by a smaller picture",
       [](const fs::path& file) { PhotoJpeg(file.parent_path(), file.filename().string(), 1200, 800); },
       "the file has changed since it was shown (its picture is now 1200 x 800)"},
      {"replaced by a picture of its size",
       [](const fs::path& file) { PhotoJpeg(file.parent_path(), file.filename().string(), 2400, 1600, 3); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder / "kept");
    fs::create_directories(folder / "kept");
    const fs::path file = PhotoJpeg(folder, "photo.jpg", 2400, 1600);
    const fs::path out = folder / "saved.png";
    fs::remove(out);
    Shown v(file.string(), 400, 300, out.string());
    ASSERT_TRUE(v.form->PictureReduced());
    c.change(file);
    for (int i = 0; i < 8; ++i) v.form->ZoomBy(1.25);
    v.session.pump();
    EXPECT_FALSE(v.form->HadErrors());
    if (*c.says == '\0') {
      EXPECT_FALSE(v.form->PictureReduced());
      EXPECT_NE(v.view().Message().find("has changed since it was shown"), std::string::npos) << v.view().Message();
      // The picture shown is the new file's, upside down as its orientation says.
      TImagingIO io;
      io.Parameters().JpegEnableAdjustOrientation = 1;
      io.Parameters().JpegDCTMethod = 0;
      io.LoadFileByExtension(file.string());
      TIMBitmap& shown = *v.view().GetLayer(0)->Bitmap;
      TIMBitmap& now = *io.WorkBitmap();
      ASSERT_EQ(shown.GetWidth(), now.GetWidth());
      ASSERT_EQ(shown.GetHeight(), now.GetHeight());
      for (int32_t y = 0; y < now.GetHeight(); y += 97)
        ASSERT_EQ(0, std::memcmp(shown.RowPointer(y), now.RowPointer(y), size_t(now.GetWidth()) * 3)) << "row " << y;
      continue;
    }
    // The picture stays as it was read, at the size it was read at.
    EXPECT_TRUE(v.form->PictureReduced());
    EXPECT_EQ(v.view().ImageWidth, 600);
    EXPECT_NEAR(v.view().GetZoom(), 100, 0.01);
    EXPECT_TRUE(Says(*v.form, "2400 x 1600 - 25 %")) << v.form->Caption;
    const std::string zoomed = v.view().Message();
    EXPECT_NE(zoomed.find("cannot read the whole of " + file.string() + " to zoom in further: " + c.says),
              std::string::npos)
        << zoomed;
    // The next key takes the line away.
    v.driver.key('N');
    EXPECT_EQ(v.view().Message(), "");
    v.driver.key('1');
    EXPECT_TRUE(v.view().GetMouseInteract() == TIMMouseInteract{miScroll});
    EXPECT_NE(v.view().Message().find("for this mode"), std::string::npos) << v.view().Message();
    v.driver.key('L');
    EXPECT_EQ(v.view().GetLayerCount(), 1);
    EXPECT_FALSE(v.form->Save());
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(v.view().Message().find("to save it: " + std::string(c.says)), std::string::npos)
        << v.view().Message();
    v.form->ZoomBy(0.5);
    EXPECT_NEAR(v.view().GetZoom(), 50, 0.01) << "zooming out needs nothing more";
    EXPECT_TRUE(v.form->PictureReduced());
    EXPECT_FALSE(v.form->HadErrors());
  }
}

// The box around the pen's red in a saved picture (the photographs have
// no such red): left, top, right, bottom; -1s when there is none.
struct RedBox {
  int32_t Left = -1, Top = -1, Right = -1, Bottom = -1;
};
RedBox FindRed(const std::string& file) {
  TImagingIO io;
  io.LoadFileByExtension(file);
  RedBox box;
  if (io.AbortFlag.load() != 0) return box;
  TIMBitmap& b = *io.WorkBitmap();
  for (int32_t y = 0; y < b.GetHeight(); ++y) {
    const uint8_t* row = b.RowPointer(y);
    for (int32_t x = 0; x < b.GetWidth(); ++x) {
      // The rows hold blue, green, red.
      const uint8_t* p = row + size_t(x) * 3;
      if (p[2] < 200 || p[1] > 90 || p[0] > 90) continue;
      if (box.Left < 0 || x < box.Left) box.Left = x;
      if (x > box.Right) box.Right = x;
      if (box.Top < 0) box.Top = y;
      box.Bottom = y;
    }
  }
  return box;
}

// What the modes make lives in the picture's own pixels whatever size the
// picture was read at, on every road into a mode: a mode chosen on another
// picture and kept on the way to this one (Space) is the mode's key
// pressed on this one. A line drawn through the window's middle is saved
// there, by Ctrl+S or after a zoom past what was read; a rectangle selected
// there stays there as the picture is read whole.
TEST(ViewerReduced, WhatAModeMakesLandsWhereItWasMadeOnEveryRoadIntoTheMode) {
  const fs::path folder = fs::path(TwoColourPicture("modes")).parent_path();
  const std::string small = (folder / "two.png").string();
  const std::string photo = PhotoJpeg(folder, "photo.jpg", 2400, 1600);
  // 2400 x 1600 fitted into 400 x 300 shows at a sixth, 16 pixels below the
  // window's top: the window's (100, 150) to (300, 150) is the picture's
  // (600, 800) to (1800, 800).
  struct Case {
    const char* what;
    const char* files;  // "sp": the small picture, then the photo
    const char* steps;
  };
  const Case cases[] = {
      {"9 on the photo itself", "p", "key 9\ndrag 100 150 300 150\nkey ctrl+s\n"},
      {"9 on a picture before, then Space", "sp", "key 9\nkey Space\ndrag 100 150 300 150\nkey ctrl+s\n"},
      {"9 on a picture before, Space, then + twice", "sp",
       "key 9\nkey Space\ndrag 100 150 300 150\nkey +\nkey +\nkey ctrl+s\n"},
      {"9 on a picture after, then Backspace", "ps",
       "key Space\nkey 9\nkey Backspace\ndrag 100 150 300 150\nkey ctrl+s\n"},
      {"8 on a picture before, 9 on the way", "sp", "key 8\nkey Space\nkey 9\ndrag 100 150 300 150\nkey ctrl+s\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = folder / "saved.png";
    fs::remove(out);
    WriteFileBytes((folder / "steps.txt").string(), c.steps);
    std::string files;
    for (const char* f = c.files; *f; ++f) files += " " + (*f == 's' ? small : photo);
    int status = 0;
    const std::string printed =
        RunCommand(ViewerProgram() + files + " --size 400x300 --out " + out.string() + " --script " +
                       (folder / "steps.txt").string() + " --png-dir " + (folder / "pngs").string() + " 2>&1",
                   status);
    EXPECT_EQ(status, 0) << printed;
    const RedBox red = FindRed(out.string());
    // A pen of three pixels; the ends as the drag met the window's pixels.
    EXPECT_NEAR(red.Left, 600, 12) << printed;
    EXPECT_NEAR(red.Right, 1800, 12);
    EXPECT_NEAR(red.Top, 800, 12);
    EXPECT_NEAR(red.Bottom, 800, 12);
  }
  // A rectangle selected on the photo read reduced, mode 1 kept from the
  // picture before: the same place in the photo once it is read whole.
  for (const bool zoom : {false, true}) {
    SCOPED_TRACE(zoom ? "+ twice" : "as it is");
    TViewerArgs args = WindowArgs({small, photo}, 400, 300);
    ViewerWindow w(args);
    ASSERT_TRUE(w.ok);
    w.driver.key('1');
    w.driver.key(VK_SPACE);
    TViewerView& view = w.form->View();
    ASSERT_EQ(w.form->PictureIndex(), 1u);
    w.driver.mouseDown(view, 100, 100);
    w.driver.mouseMove(view, 200, 150);
    w.driver.mouseUp(view, 300, 200);
    ASSERT_TRUE(view.Selected);
    if (zoom) {
      w.driver.key(0xBB);
      w.driver.key(0xBB);
    }
    ASSERT_TRUE(w.form->ReadWholePicture());
    // The view's (100, 100) to (300, 200): the picture's (600, 500) to
    // (1800, 1100), less its 16 pixels from the top.
    EXPECT_NEAR(view.SelX1(), 600, 12);
    EXPECT_NEAR(view.SelX2(), 1800, 12);
    EXPECT_NEAR(view.SelY1(), 500, 12);
    EXPECT_NEAR(view.SelY2(), 1100, 12);
  }
}

// A mode kept on the way to a picture read reduced that cannot be read
// whole (its file gone since it was read) goes back to panning, saying why:
// nothing is made in pixels that are not the picture's own.
TEST(ViewerReduced, AModeKeptOnAPictureThatCannotBeReadWholeGoesBackToPanning) {
  const fs::path folder = fs::path(TwoColourPicture("modegone")).parent_path();
  const std::string photo = PhotoJpeg(folder, "photo.jpg", 2400, 1600);
  ViewerWindow w(WindowArgs({(folder / "two.png").string(), photo}, 400, 300));
  ASSERT_TRUE(w.ok);
  w.driver.key('9');
  ASSERT_FALSE(w.form->View().GetVectInteract().empty());
  // The photo read ahead, as the window asks for it; then its file goes.
  auto reader = std::make_unique<TPictureReader>();
  reader->Start(photo, 0, w.form->PictureRequest());
  ASSERT_TRUE(reader->Wait().Ok);
  fs::remove(photo);
  w.form->SetReader(std::move(reader));
  w.driver.key(VK_SPACE);
  ASSERT_EQ(w.form->PictureIndex(), 1u);
  EXPECT_TRUE(w.form->PictureReduced());
  EXPECT_TRUE(w.form->View().GetVectInteract().empty());
  EXPECT_TRUE(w.form->View().GetMouseInteract() == TIMMouseInteract{miScroll});
  EXPECT_NE(w.form->View().Message().find("for the mode in force (the window goes back to panning): No such file"),
            std::string::npos)
      << w.form->View().Message();
  EXPECT_FALSE(w.form->HadErrors());
}

// A picture read whole needs its file no more: gone, it is still saved as
// it shows.
TEST(ViewerReduced, APictureReadWholeIsSavedAfterItsFileIsGone) {
  const fs::path folder = fs::path(TwoColourPicture("gone")).parent_path();
  const fs::path file = PhotoJpeg(folder, "photo.jpg", 600, 400);
  const fs::path out = folder / "saved.bmp";
  Shown v(file.string(), 800, 600, out.string());
  ASSERT_FALSE(v.form->PictureReduced());
  fs::remove(file);
  v.form->Print = [](const std::string&) {};
  EXPECT_TRUE(v.form->Save());
  TImagingIO io;
  io.LoadFileByExtension(out.string());
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 600);
  EXPECT_EQ(io.WorkBitmap()->GetHeight(), 400);
  EXPECT_FALSE(v.form->HadErrors());
}

// The first picture read ahead while the window system starts is the
// picture the window reads itself (pixels, size, reduction, parameters);
// asked for another file or another fit, it is given up and the window
// reads anew.
TEST(ViewerReduced, APictureReadAheadIsTheOneTheWindowWouldRead) {
  const fs::path folder = fs::path(TwoColourPicture("ahead")).parent_path();
  const std::string file = PhotoJpeg(folder, "photo.jpg", 2400, 1600, 6);
  const std::string other = PhotoJpeg(folder, "other.jpg", 1200, 800);
  TPictureRequest request;
  request.FitWidth = 400;
  request.FitHeight = 300;
  request.ManageColours = true;
  Shown direct(file, 400, 300);
  TImagingIO& want = direct.view().GetIOComponent();
  struct Case {
    const std::string* file;
    int32_t fitWidth;
    bool taken;
  };
  for (const Case c : {Case{&file, 400, true}, Case{&other, 400, false}, Case{&file, 800, false}}) {
    SCOPED_TRACE(*c.file + " fitted into " + std::to_string(c.fitWidth));
    TPictureRequest ahead = request;
    ahead.FitWidth = c.fitWidth;
    TPictureReader reader;
    reader.Start(*c.file, 0, ahead);
    ASSERT_EQ(reader.Holds(file, 0, request), c.taken);
    if (!c.taken) continue;
    const TPictureLoad load = reader.Wait();
    TImagingIO io;
    ASSERT_TRUE(reader.HandOver(io));
    EXPECT_FALSE(reader.Holds(file, 0, request)) << "handed over once";
    EXPECT_TRUE(load.Ok);
    EXPECT_TRUE(load.Reduced);
    EXPECT_EQ(load.Width, 1600);
    EXPECT_EQ(load.Height, 2400);
    EXPECT_EQ(io.Parameters().ExifOrientation, want.Parameters().ExifOrientation);
    EXPECT_EQ(io.Parameters().JpegScaleUsed, 4);
    TIMBitmap& got = *io.WorkBitmap();
    TIMBitmap& shown = *want.WorkBitmap();
    ASSERT_EQ(got.GetWidth(), shown.GetWidth());
    ASSERT_EQ(got.GetHeight(), shown.GetHeight());
    for (int32_t y = 0; y < got.GetHeight(); ++y)
      ASSERT_EQ(0, std::memcmp(got.RowPointer(y), shown.RowPointer(y), size_t(got.GetWidth()) * 3)) << "row " << y;
  }
}

// A file of a few hundred bytes whose frame header declares 16000 x 16000
// (a 16 x 16 picture in each coding, its header changed) is refused for its
// size, before its memory is taken, though the window asks for it reduced:
// the reason names the bytes and what they would decode to.
TEST(ViewerReduced, ATinyFileDeclaringAHugePictureIsRefused) {
  const fs::path folder = fs::path(TwoColourPicture("tiny")).parent_path();
  const std::vector<Bytes> rows(16, PhotoRow(16, 16, 0));
  TPictureRequest request;
  request.FitWidth = 800;
  request.FitHeight = 600;
  for (const bool progressive : {false, true})
    for (const bool arithmetic : {false, true}) {
      SCOPED_TRACE(std::string(progressive ? "progressive" : "sequential") + (arithmetic ? ", arithmetic" : ""));
      TLibjpegOptions options;
      options.Progressive = progressive;
      options.Arithmetic = arithmetic;
      const Bytes tiny = JpegDeclaringSize(
          LibjpegEncode(16, 16, 3, JCS_RGB, [&](int y) { return rows[static_cast<size_t>(y)].data(); }, options),
          16000, 16000);
      const std::string file = (folder / "huge.jpg").string();
      WriteFileBytes(file, std::string(tiny.begin(), tiny.end()));
      test_support::ScopedMemoryCap cap(uint64_t{64} << 20);
      TImagingIO io;
      const TPictureLoad load = LoadPicture(io, file, 0, request);
      EXPECT_FALSE(load.Ok);
      EXPECT_NE(load.Reason.find("the file holds " + std::to_string(tiny.size()) +
                                 " bytes of image data for 768000000 decoded bytes"),
                std::string::npos)
          << load.Reason;
    }
}

}  // namespace viewer_reduced_test
