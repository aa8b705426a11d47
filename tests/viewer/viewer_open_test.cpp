// Opening pictures as a person hands them over: photographs upright by the
// orientation the camera recorded, files read by their content whatever
// their name, the smallest picture, several files and folders, pages, and
// one honest line for what cannot be shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"
#include "viewer/viewerpictures.h"

namespace viewer_open_test {

namespace fs = std::filesystem;

namespace {

// A 64 x 48 picture of twelve 16-pixel cells, each of its own colour: no
// turn or mirror of it looks like another, and each cell fills whole JPEG
// blocks, so that a JPEG of it keeps flat cells whatever the turn.
std::unique_ptr<TIMBitmap> Cells() {
  auto b = std::make_unique<TIMBitmap>();
  b->AllocateImage(64, 48, im24RGB);
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const int32_t cell = (y / 16) * 4 + x / 16;
      b->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(cell * 20), static_cast<uint8_t>(255 - cell * 20),
                                 static_cast<uint8_t>(cell % 3 * 120)});
    }
  return b;
}

// The picture as a camera stores it with orientation `o`: shown by that
// orientation it is `upright` again. (x, y) is a point of the upright picture.
TPoint StoredPoint(int32_t o, int32_t x, int32_t y, int32_t w, int32_t h) {
  switch (o) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, w - 1 - x};
    case 7: return {h - 1 - y, w - 1 - x};
    case 8: return {h - 1 - y, x};
    default: return {x, y};
  }
}

std::unique_ptr<TIMBitmap> Stored(TIMBitmap& upright, int32_t o) {
  const int32_t w = upright.Width(), h = upright.Height();
  auto b = std::make_unique<TIMBitmap>();
  if (o >= 5)
    b->AllocateImage(h, w, im24RGB);
  else
    b->AllocateImage(w, h, im24RGB);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const TPoint p = StoredPoint(o, x, y, w, h);
      b->SetPixel24(p.X, p.Y, upright.GetPixel24(x, y));
    }
  return b;
}

std::string ReadBytes(const fs::path& p) { return ReadFileBytes(p.string()); }
void WriteBytes(const fs::path& p, const std::string& bytes) { WriteFileBytes(p.string(), bytes); }

// An EXIF block holding only the orientation, put right after the JPEG's
// start marker as cameras do.
void AddExifOrientation(const fs::path& jpeg, int32_t o) {
  std::string bytes = ReadBytes(jpeg);
  ASSERT_GE(bytes.size(), 2u);
  const unsigned char app1[] = {0xFF, 0xE1, 0x00, 34,   'E',  'x',  'i',  'f',  0,    0,    'M',  'M',
                                0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03,
                                0x00, 0x00, 0x00, 0x01, 0x00, static_cast<unsigned char>(o), 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00};
  bytes.insert(2, reinterpret_cast<const char*>(app1), sizeof app1);
  WriteBytes(jpeg, bytes);
}

void Save(TIMBitmap& b, const fs::path& p, const std::function<void(TIOParamsVals&)>& tweak = {}) {
  TImagingIO io;
  io.ReplaceWorkBitmap(&b);
  if (tweak) tweak(io.Parameters());
  io.SaveFileByExtension(p.string());
  ASSERT_EQ(io.AbortFlag.load(), 0) << p;
  io.ReplaceWorkBitmap(nullptr);
}

fs::path Folder(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path folder = fs::temp_directory_path() / ("qrcl-viewer-open-" + name + "-" + test->name() + "-" +
                                                       std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

struct Opened : ViewerWindow {
  explicit Opened(std::vector<std::string> files, int32_t w = 320, int32_t h = 240)
      : ViewerWindow(WindowArgs(std::move(files), w, h)) {}
  TIMBitmap& Picture() { return *form->View().GetLayer(0)->Bitmap; }
};

// Largest difference of a channel between two pictures of one size, in
// the inner 8 x 8 pixels of each 16-pixel cell: a JPEG decoder smooths the
// colour planes across the cells' borders.
int32_t CellDifference(TIMBitmap& a, TIMBitmap& b) {
  int32_t worst = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x) {
      if (x % 16 < 4 || x % 16 >= 12 || y % 16 < 4 || y % 16 >= 12) continue;
      const TIMRGB p = a.GetPixel24(x, y), q = b.GetPixel24(x, y);
      worst = std::max({worst, std::abs(p.Red - q.Red), std::abs(p.Green - q.Green), std::abs(p.Blue - q.Blue)});
    }
  return worst;
}

// Every orientation a camera records gives the upright picture.
void ExpectUpright(const fs::path& folder, const char* ext,
                   const std::function<void(TIMBitmap&, const fs::path&, int32_t)>& make) {
  auto upright = Cells();
  for (int32_t o = 1; o <= 8; ++o) {
    SCOPED_TRACE(std::string(ext) + " orientation " + std::to_string(o));
    const fs::path file = folder / ("o" + std::to_string(o) + ext);
    make(*Stored(*upright, o), file, o);
    Opened v({file.string()});
    ASSERT_TRUE(v.ok);
    ASSERT_EQ(v.Picture().Width(), 64);
    ASSERT_EQ(v.Picture().Height(), 48);
    // JPEG's colour conversion may move a flat cell by a step or two.
    EXPECT_LE(CellDifference(v.Picture(), *upright), 3);
  }
}

TEST(ViewerOpen, PhotographsShowUprightByTheirRecordedOrientation) {
  ExpectUpright(Folder("orientation"), ".jpg", [](TIMBitmap& stored, const fs::path& file, int32_t o) {
    Save(stored, file, [](TIOParamsVals& p) { p.JpegQuality = 100; });
    AddExifOrientation(file, o);
  });
}

// A photograph saved as it is shown (Ctrl+S) is upright in the file: its
// pixels are the turned ones and its recorded orientation says so, so a
// program that follows the orientation does not turn it a second time.
TEST(ViewerOpen, APhotographSavedAsShownRecordsThatItIsUpright) {
  const fs::path folder = Folder("save-upright");
  auto upright = Cells();
  for (const int32_t o : {3, 6, 8}) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const fs::path file = folder / ("o" + std::to_string(o) + ".jpg");
    Save(*Stored(*upright, o), file, [](TIOParamsVals& p) { p.JpegQuality = 100; });
    AddExifOrientation(file, o);
    TViewerArgs args = WindowArgs({file.string()}, 320, 240);
    args.Out = (folder / ("saved" + std::to_string(o) + ".jpg")).string();
    ViewerWindow v(args);
    ASSERT_TRUE(v.ok);
    ASSERT_TRUE(v.form->Save());
    TImagingIO io;
    io.LoadFileByExtension(args.Out);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    EXPECT_LE(io.Parameters().ExifOrientation, 1);
    ASSERT_EQ(io.WorkBitmap()->Width(), 64);
    // Saved again at the writer's quality: upright, not turned half round.
    EXPECT_LE(CellDifference(*io.WorkBitmap(), *upright), 24);
  }
}

// The orientation tag of a TIFF, set by libtiff's own tool.
TEST(InteropViewerOrientation, TiffPicturesShowUprightByTheirOrientationTag) {
  if (!HasTool("tiffset")) GTEST_SKIP() << "libtiff's tiffset is missing";
  ExpectUpright(Folder("tiff-orientation"), ".tif", [](TIMBitmap& stored, const fs::path& file, int32_t o) {
    Save(stored, file);
    int status = 0;
    const std::string out = RunCommand("tiffset -s 274 " + std::to_string(o) + " " + file.string() + " 2>&1", status);
    ASSERT_EQ(status, 0) << out;
  });
}

TEST(ViewerOpen, FilesAreReadByTheirContentWhateverTheirName) {
  const fs::path folder = Folder("content");
  auto picture = Cells();
  Save(*picture, folder / "real.png");
  Save(*picture, folder / "real.jpg", [](TIOParamsVals& p) { p.JpegQuality = 100; });
  struct Case {
    const char* from;
    const char* as;
  };
  const Case cases[] = {{"real.png", "png-named.jpg"}, {"real.jpg", "jpeg-named.png"}, {"real.png", "no-extension"},
                        {"real.jpg", "JPEG.TXT"},      {"real.png", "trailing-dot."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.as);
    fs::copy_file(folder / c.from, folder / c.as, fs::copy_options::overwrite_existing);
    Opened v({(folder / c.as).string()});
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.Picture().Width(), 64);
    EXPECT_EQ(v.Picture().Height(), 48);
    EXPECT_TRUE(v.form->View().Message().empty()) << v.form->View().Message();
  }
}

TEST(ViewerOpen, TheSmallestPictureOpens) {
  const fs::path folder = Folder("tiny");
  TIMBitmap one;
  one.AllocateImage(1, 1, im24RGB);
  one.SetPixel24(0, 0, TIMRGB{0, 0, 255});
  Save(one, folder / "one.png");
  Opened v({(folder / "one.png").string()});
  ASSERT_TRUE(v.ok);
  EXPECT_EQ(v.Picture().Width(), 1);
  EXPECT_EQ(v.Picture().GetPixel24(0, 0).Red, 255);
  EXPECT_EQ(v.form->View().GetZoom(), 100);
  EXPECT_FALSE(v.form->HadErrors());
}

// The cases a person meets: each gives one reason, shown in the window too.
TEST(ViewerOpen, WhatCannotBeShownSaysWhichFileAndWhy) {
  const fs::path folder = Folder("errors");
  fs::create_directories(folder / "empty-folder");
  WriteBytes(folder / "empty.jpg", "");
  WriteBytes(folder / "notes.txt", "just some words, not a picture\n");
  {
    auto picture = Cells();
    Save(*picture, folder / "whole.png");
    const std::string png = ReadBytes(folder / "whole.png");
    // The header and a part of the first data chunk.
    WriteBytes(folder / "cut.png", png.substr(0, 60));
  }
  struct Case {
    std::string file;
    const char* reason;
  };
  const Case cases[] = {
      {(folder / "missing.jpg").string(), "No such file or directory"},
      {(folder / "empty-folder").string(), "a folder without pictures"},
      {(folder / "empty.jpg").string(), "the file is empty"},
      {(folder / "notes.txt").string(), "not a picture format the viewer reads"},
      {(folder / "cut.png").string(), "damaged or not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Opened v({c.file});
    EXPECT_FALSE(v.ok);
    EXPECT_TRUE(v.form->HadErrors());
    EXPECT_EQ(v.form->View().Message().rfind("cannot read " + c.file + ": " + c.reason, 0), 0u)
        << v.form->View().Message();
    EXPECT_NE(v.form->Caption.find("cannot be read"), std::string::npos) << v.form->Caption;
  }
}

// The program itself: one line on standard error, status 1, no abort; a
// scripted run still writes its storyboard, with the message in it.
TEST(ViewerOpen, TheProgramReportsAFileItCannotShowInOneLine) {
  const fs::path folder = Folder("program");
  WriteBytes(folder / "steps.txt", "shot start\n");
  WriteBytes(folder / "broken.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'x'));
  fs::create_directories(folder / "no-pictures");
  for (const std::string name : {"missing.jpg", "broken.jpg", "no-pictures"}) {
    const std::string file = (folder / name).string();
    SCOPED_TRACE(file);
    int status = 0;
    const std::string out =
        RunCommand(ViewerProgram() + " '" + file + "' --backend headless 2>&1 >/dev/null", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.rfind("viewer: cannot read " + file + ": ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(out.find("terminate"), std::string::npos) << out;
  }
  {
    // A name that holds an escape sequence (it would set the terminal's
    // title) is shown as text.
    const std::string name = "title\x1B]0;PWNED\x07.jpg";
    WriteBytes(folder / name, "junk");
    int status = 0;
    const std::string out =
        RunCommand(ViewerProgram() + " '" + (folder / name).string() + "' --backend headless 2>&1 >/dev/null", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.rfind("viewer: cannot read " + (folder / "title\\x1B]0;PWNED\\x07.jpg").string() + ": ", 0), 0u)
        << out;
    EXPECT_EQ(out.find('\x1B'), std::string::npos) << out;
  }
  int status = 0;
  const std::string out = RunCommand(ViewerProgram() + " " + (folder / "missing.jpg").string() + " --script " +
                                         (folder / "steps.txt").string() + " --png-dir " +
                                         (folder / "pngs").string() + " 2>/dev/null",
                                     status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(fs::exists(folder / "pngs" / "01-start.png")) << out;
}

// Several files: the first that can be read shows (the ones before it are
// reported on standard error and stay in the list); with none, the window
// keeps the first reason and Open says so.
TEST(ViewerOpen, TheFirstPictureThatCanBeReadShows) {
  const fs::path folder = Folder("first");
  auto picture = Cells();
  Save(*picture, folder / "good.png");
  WriteBytes(folder / "empty.png", "");
  const std::string missing = (folder / "missing.jpg").string(), empty = (folder / "empty.png").string(),
                    good = (folder / "good.png").string();
  {
    Opened v({missing, empty, good});
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.form->PictureIndex(), 2u);
    EXPECT_EQ(v.Picture().Width(), 64);
    EXPECT_EQ(v.form->View().Message(), "");
    EXPECT_EQ(v.form->Caption.rfind("good.png (3/3) - 64 x 48", 0), 0u) << v.form->Caption;
    EXPECT_TRUE(v.form->HadErrors());
    v.driver.key(VK_SPACE);
    EXPECT_EQ(v.form->PictureIndex(), 0u) << "the files that cannot be read stay in the list";
  }
  {
    Opened v({missing, empty});
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.form->PictureIndex(), 0u);
    EXPECT_EQ(v.form->View().Message(), "cannot read " + missing + ": No such file or directory");
    EXPECT_EQ(v.form->Caption, "missing.jpg (1/2) - cannot be read - viewer");
  }
}

// A file cut short still shows what it holds, and says in the title and on
// standard error that the picture is damaged (its reader's note); the run
// ends with status 1.
TEST(ViewerOpen, ADamagedPictureShowsAndSaysSo) {
  const fs::path folder = Folder("damaged");
  TIMBitmap big;
  big.AllocateImage(256, 192, im24RGB);
  for (int32_t y = 0; y < 192; ++y)
    for (int32_t x = 0; x < 256; ++x)
      big.SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)});
  struct Case {
    const char* name;
    size_t percentKept;
    const char* note;  // a part of the reader's note
  };
  const Case cases[] = {
      {"cut.jpg", 50, "the data end after row "},
      {"cut.bmp", 92, "bytes of pixel data are missing; the rest of the picture is blank"},
      {"cut.gif", 40, "the data end after row "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / c.name;
    Save(big, file);
    const std::string whole = ReadBytes(file);
    WriteBytes(file, whole.substr(0, whole.size() * c.percentKept / 100));
    std::string note;
    {
      Opened v({file.string()});
      ASSERT_TRUE(v.ok) << "what the file holds is shown";
      EXPECT_EQ(v.Picture().Width(), 256);
      note = v.form->Damage();
      EXPECT_NE(note.find(c.note), std::string::npos) << note;
      EXPECT_EQ(v.form->Caption, std::string(c.name) + " - 256 x 192 - damaged - 100 % - viewer");
      EXPECT_TRUE(v.form->HadErrors());
    }
    WriteBytes(folder / "steps.txt", "shot a\n");
    int status = 0;
    const std::string err = RunCommand(ViewerProgram() + " '" + file.string() + "' --script " +
                                           (folder / "steps.txt").string() + " --png-dir " +
                                           (folder / "pngs").string() + " 2>&1 >/dev/null",
                                       status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "viewer: " + file.string() + " is damaged: " + note + "\n");
  }
  // A sound picture read after a damaged one is not called damaged.
  Save(big, folder / "sound.jpg");
  Opened v({(folder / "cut.jpg").string(), (folder / "sound.jpg").string()});
  v.driver.key(VK_SPACE);
  EXPECT_EQ(v.form->Damage(), "");
  EXPECT_EQ(v.form->Caption.find("damaged"), std::string::npos) << v.form->Caption;
}

TEST(ViewerOpen, NamesAreOrderedAsAPersonCounts) {
  // Letter case does not count (img_5.JPG before IMG_20.jpg), numbers by
  // their value; names equal but for case or leading zeros keep an order.
  const std::vector<std::string> sorted = {"a.png",      "B.png",        "c.png",      "img_1.jpg", "IMG_2.jpg",
                                           "img_5.JPG",  "IMG_10.jpg",   "IMG_010b.jpg", "IMG_11.jpg", "IMG_20.jpg",
                                           "img_020.jpg", "img_20.jpg",  "Z",          "z"};
  for (size_t i = 0; i + 1 < sorted.size(); ++i) {
    EXPECT_TRUE(NaturalLess(sorted[i], sorted[i + 1])) << sorted[i] << " < " << sorted[i + 1];
    EXPECT_FALSE(NaturalLess(sorted[i + 1], sorted[i])) << sorted[i + 1] << " !< " << sorted[i];
  }
  EXPECT_FALSE(NaturalLess("a", "a"));
}

// A folder lists its pictures as a file manager shows them.
TEST(ViewerOpen, AFolderListsItsPicturesWhateverTheirLetterCase) {
  const fs::path folder = Folder("case");
  for (const char* name : {"IMG_20.jpg", "img_5.JPG", "Img_7.png", "DSC_1.tif", "img_100.jpeg"})
    WriteBytes(folder / name, "x");
  std::vector<std::string> expected;
  for (const char* name : {"DSC_1.tif", "img_5.JPG", "Img_7.png", "IMG_20.jpg", "img_100.jpeg"})
    expected.push_back((folder / name).string());
  EXPECT_EQ(ListPictures({folder.string()}), expected);
}

TEST(ViewerOpen, AFolderStandsForItsPicturesAndSpaceStepsThroughThem) {
  const fs::path folder = Folder("folder");
  TIMBitmap b;
  for (int32_t i : {10, 2, 1}) {
    b.AllocateImage(10 + i, 10, im24RGB);
    Save(b, folder / ("p" + std::to_string(i) + ".png"));
  }
  WriteBytes(folder / "notes.txt", "not a picture\n");
  fs::copy_file(folder / "p1.png", folder / ".hidden.png");
  fs::copy_file(folder / "p1.png", folder / "photo-without-extension");
  const std::string single = (folder / "p2.png").string();
  Opened v({folder.string(), single});
  ASSERT_TRUE(v.ok);
  const std::vector<std::string> expected = {(folder / "p1.png").string(), (folder / "p2.png").string(),
                                             (folder / "p10.png").string(),
                                             (folder / "photo-without-extension").string(), single};
  EXPECT_EQ(v.form->Pictures(), expected);
  const auto width = [&] { return v.Picture().Width(); };
  EXPECT_EQ(width(), 11);
  EXPECT_EQ(v.form->Caption, "p1.png (1/5) - 11 x 10 - 100 % - viewer");
  v.driver.key(VK_SPACE);
  EXPECT_EQ(width(), 12);
  v.driver.key(VK_SPACE);
  EXPECT_EQ(width(), 20);
  v.driver.key(VK_BACK);
  EXPECT_EQ(width(), 12);
  // While the picture fits, Left and Right step as well.
  v.driver.key(VK_RIGHT);
  EXPECT_EQ(width(), 20);
  v.driver.key(VK_LEFT);
  v.driver.key(VK_LEFT);
  EXPECT_EQ(width(), 11);
  v.driver.key(VK_LEFT);
  EXPECT_EQ(v.form->PictureIndex(), 4u) << "stepping back from the first goes round to the last";
}

// A name that is not UTF-8 (a file named in another encoding) is named in
// the title with its other bytes as \xNN: the title is text window managers
// can show, and still tells the file from others.
TEST(ViewerOpen, TheTitleNamesAFileWhoseNameIsNotUtf8) {
  const fs::path folder = Folder("names");
  TIMBitmap b;
  b.AllocateImage(12, 10, im24RGB);
  Save(b, folder / "a_first.png");
  Save(b, folder / "b_caf\xE9.png");
  Save(b, folder / "c_caf\xC3\xA9.png");
  Opened v({folder.string()});
  ASSERT_TRUE(v.ok);
  EXPECT_EQ(v.form->Caption, "a_first.png (1/3) - 12 x 10 - 100 % - viewer");
  v.driver.key(VK_SPACE);
  EXPECT_EQ(v.form->Caption, "b_caf\\xE9.png (2/3) - 12 x 10 - 100 % - viewer");
  v.driver.key(VK_SPACE);
  EXPECT_EQ(v.form->Caption, "c_caf\xC3\xA9.png (3/3) - 12 x 10 - 100 % - viewer");
}

TEST(ViewerOpen, PageDownAndPageUpStepThroughTheImagesOfAFile) {
  const fs::path folder = Folder("pages");
  const fs::path file = folder / "pages.tif";
  WritePagesTiff(file.string(), 3);
  Opened v({file.string()});
  ASSERT_TRUE(v.ok);
  EXPECT_EQ(v.form->PageCount(), 3);
  EXPECT_EQ(v.Picture().Width(), 20);
  EXPECT_NE(v.form->Caption.find("page 1/3"), std::string::npos) << v.form->Caption;
  v.driver.key(VK_NEXT);
  EXPECT_EQ(v.form->Page(), 1);
  EXPECT_EQ(v.Picture().Width(), 30);
  v.driver.key(VK_NEXT);
  v.driver.key(VK_NEXT);
  EXPECT_EQ(v.form->Page(), 2) << "there is no fourth page";
  EXPECT_EQ(v.Picture().Width(), 40);
  EXPECT_NE(v.form->Caption.find("page 3/3"), std::string::npos) << v.form->Caption;
  v.driver.key(VK_PRIOR);
  EXPECT_EQ(v.Picture().Width(), 30);
  EXPECT_FALSE(v.form->HadErrors());
}


// Files with several images whose readers tell no count (icons) or one
// (GIF frames), made by ImageMagick.
TEST(InteropViewerPages, IconEntriesAndGifFramesArePages) {
  if (!HasTool("convert")) GTEST_SKIP() << "ImageMagick is missing";
  const fs::path folder = Folder("interop-pages");
  int status = 0;
  RunCommand("cd " + folder.string() +
                 " && convert -size 16x16 xc:red r.png && convert -size 32x32 xc:blue b.png && "
                 "convert -size 48x48 xc:lime g.png && convert r.png b.png g.png icons.ico && "
                 "convert -size 24x20 xc:red -size 24x20 xc:blue frames.gif",
             status);
  ASSERT_EQ(status, 0);
  {
    Opened v({(folder / "icons.ico").string()});
    ASSERT_TRUE(v.ok);
    std::vector<int32_t> widths{v.Picture().Width()};
    for (int i = 0; i < 3; ++i) {
      v.driver.key(VK_NEXT);
      widths.push_back(v.Picture().Width());
    }
    EXPECT_EQ(widths, (std::vector<int32_t>{16, 32, 48, 48})) << "three entries; none after the last";
    EXPECT_FALSE(v.form->HadErrors());
  }
  {
    Opened v({(folder / "frames.gif").string()});
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.form->PageCount(), 2);
    EXPECT_EQ(v.Picture().GetPixel24(5, 5).Red, 255);
    v.driver.key(VK_NEXT);
    EXPECT_EQ(v.form->Page(), 1);
    EXPECT_EQ(v.Picture().GetPixel24(5, 5).Blue, 255);
  }
}

}  // namespace

}  // namespace viewer_open_test
