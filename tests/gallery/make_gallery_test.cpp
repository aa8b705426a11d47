#include "gallery/MakeGalleryBib.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <new>
#include <set>
#include <thread>

#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/PictureMakerInterface.h"
#include "gallery_test_support.h"
#include "platform/files.h"
#include "platform/gdi/canvas/jpeg.h"
#include "platform/sysutils.h"

namespace make_gallery_test {

namespace {

const std::string kTrailer = "\r\n<!-- Erstellt mit Quillory 1.5.1 -->";

struct FakePicture : TSourcePicture {
  int32_t Width() const override { return 400; }
  int32_t Height() const override { return 300; }
};

// Writes small files in place of thumbnails and display images and records
// what it was asked to do.
class FakePictureMaker : public TPictureMaker {
 public:
  std::unique_ptr<TSourcePicture> PreparePicture(const TPictureWork& w) override {
    const TImageNode& p = *w.Picture;
    loads.push_back(p.Filename);
    if (p.Filename.find("broken") != std::string::npos) throw EInvalidGraphic("not a picture");
    if (p.Filename.find("missing") != std::string::npos) return nullptr;
    return std::make_unique<FakePicture>();
  }
  void MakeThumbnail(TBuildRecord& m, const TPictureWork& w, int32_t, TSourcePicture& s) override {
    TImageNode& p = *w.Picture;
    if (w.ThumbName == failAt) throw std::bad_alloc();
    made.push_back(w.ThumbName);
    WriteWholeFile(m.Gallery.ThumbDir() + w.ThumbName, "thumb");
    m.SetStringTracked(p.LastThumbFilename, w.ThumbName);
    m.SetIntTracked(p.LastThumbWidth, s.Width() / 4);
    m.SetIntTracked(p.LastThumbHeight, s.Height() / 4);
  }
  void MakeImage(TBuildRecord& m, const TPictureWork& w, int32_t, TSourcePicture& s) override {
    TImageNode& p = *w.Picture;
    made.push_back(w.ImageName);
    WriteWholeFile(m.Gallery.ImageDir() + w.ImageName, "image");
    m.SetStringTracked(p.LastImageFilename, w.ImageName);
    m.SetIntTracked(p.LastImageWidth, s.Width());
    m.SetIntTracked(p.LastImageHeight, s.Height());
    m.SetInt64Tracked(p.LastImageFilesize, 5);
  }
  std::vector<std::string> loads, made;
  std::string failAt;  // a thumbnail name whose making raises
};

class MakeGallery : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestSettings();
    g = std::make_unique<TGallery>();
    g->DestDir = dir / "out";
    std::filesystem::create_directories(g->DestDir);
    WriteWholeFile(dir / "index.tpl", "<h1>##GALLERYNAME##</h1>##THUMBS##");
    WriteWholeFile(dir / "page.tpl", "<p>##CAPTION## ##IMGINDEX##/##IMGCOUNT##</p>");
    g->TemplateIndex = dir / "index.tpl";
    g->TemplatePage = dir / "page.tpl";
    g->ThumbCellHtml = "[##IMGINDEX##]";
  }
  void Add(int n, const std::string& stem = "pic") {
    for (int i = 0; i < n; ++i) {
      TImageNode* p = g->AddPicture();
      p->Filename = dir / (stem + std::to_string(g->PictureCount()) + ".jpg");
      p->Caption = "Bild " + std::to_string(g->PictureCount());
    }
    bool changed = false;
    AssignFileNames(*g, changed, false);
  }
  bool Build(BuildMode mode) {
    lines.clear();
    return BuildGallery(*g, mode,
                        [this](const std::string& t, const std::string& a, int32_t i, TProgressSeverity severity,
                               bool& abort) {
                          // Every report that tells of something not made is an error, and only those.
                          EXPECT_EQ(severity == TProgressSeverity::Error, t.rfind("Fehler", 0) == 0) << t;
                          lines.push_back(t + "|" + a + "|" + std::to_string(i));
                          if (abortAt == t + "|" + a) abort = true;
                        },
                        &fake);
  }
  // The number of pictures made at each checkpoint of a full build whose
  // pictures take `msPerPicture` each on a clock of the test's own.
  std::vector<int32_t> CheckpointsAt(uint32_t msPerPicture) {
    struct TestClock : Clock {
      uint64_t ms = 0;
      uint64_t NowMs() const override { return ms; }
      void Wait(uint32_t m) override { ms += m; }
    } clock;
    // Each build records new values, so each has something to write back.
    for (TImageNode* p : g->Pictures()) p->LastThumbFilename.clear();
    int32_t made = 0;
    std::vector<int32_t> at;
    TCheckpointRule rule;
    rule.Timer = &clock;
    BuildGallery(
        *g, bmFull,
        [&](const std::string& t, const std::string& a, int32_t, TProgressSeverity, bool&) {
          if (t == "Erzeuge" && a.rfind("thumbnail-", 0) == 0) {
            clock.ms += msPerPicture;
            ++made;
          }
        },
        &fake, [&] { at.push_back(made); }, rule);
    return at;
  }
  std::string Out(const std::string& name) { return ReadWholeFile(g->DestDir + name); }
  std::set<std::string> OutFiles() {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(g->DestDir)) names.insert(e.path().filename().string());
    return names;
  }
  size_t Count(const std::string& prefix) {
    size_t n = 0;
    for (auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  TempDir dir;
  std::unique_ptr<TGallery> g;
  FakePictureMaker fake;
  std::vector<std::string> lines;
  std::string abortAt;
};

TEST_F(MakeGallery, IndexPageCounts) {
  struct Case {
    int pictures, perPage, pages;
  };
  for (const Case c : {Case{10, 4, 3}, Case{10, 5, 2}, Case{10, 0, 1}, Case{10, -3, 1}, Case{0, 4, 0}, Case{0, 0, 1}}) {
    SetUp();
    g->DestDir = dir / ("out" + std::to_string(c.pictures) + "_" + std::to_string(c.perPage));
    std::filesystem::create_directories(g->DestDir);
    Add(c.pictures);
    g->ThumbsPerPage = c.perPage;
    Build(bmHtmlOnly);
    int indexPages = 0;
    for (const auto& name : OutFiles()) indexPages += name.rfind("index", 0) == 0;
    EXPECT_EQ(indexPages, c.pages) << c.pictures << " " << c.perPage;
    EXPECT_EQ(Count("Erzeuge Index-Seite "), static_cast<size_t>(c.pages));
  }
}

TEST_F(MakeGallery, HtmlOnlyWritesEveryPageAndNoPicture) {
  Add(10);
  g->ThumbsPerPage = 4;
  g->GalleryName = "Sommer";
  EXPECT_TRUE(Build(bmHtmlOnly));  // last-page-filename was empty
  EXPECT_TRUE(fake.loads.empty());
  EXPECT_EQ(Count("Lese Metadaten||"), 10u);
  std::set<std::string> expected = {"index.htm", "index-0002.htm", "index-0003.htm"};
  for (int i = 1; i <= 10; ++i) expected.insert("page-" + std::string(i < 10 ? "000" : "00") + std::to_string(i) + ".htm");
  EXPECT_EQ(OutFiles(), expected);
  EXPECT_EQ(Out("index.htm"), "<h1>Sommer</h1><table>\r\n  <tr>\r\n[1][2][3]  </tr>\r\n  <tr>\r\n[4]  </tr>\r\n</table>\r\n" + kTrailer);
  EXPECT_EQ(Out("index-0003.htm"), "<h1>Sommer</h1><table>\r\n  <tr>\r\n[9][10]  </tr>\r\n</table>\r\n" + kTrailer);
  EXPECT_EQ(Out("page-0007.htm"), "<p>Bild 7 7/10</p>" + kTrailer);
  EXPECT_EQ(g->PictureAt(6)->LastPageFilename, "page-0007.htm");
  // Nothing recorded changes in a second run.
  EXPECT_FALSE(Build(bmHtmlOnly));
}

// A page whose new text is the one on disk is not written again: the file
// (inode and modification time) stays, and the console says what it says
// for every page; a page whose text changed is written.
TEST_F(MakeGallery, UnchangedPagesAreNotRewritten) {
  Add(3);
  g->ThumbsPerPage = 2;
  const std::vector<std::string> pages = {"index.htm", "index-0002.htm", "page-0001.htm", "page-0002.htm",
                                          "page-0003.htm"};
  const auto stamps = [&] {
    std::vector<TFileStamp> out;
    for (const std::string& name : pages) {
      TFileStamp stamp;
      EXPECT_TRUE(GetFileStamp(g->DestDir + name, stamp)) << name;
      out.push_back(stamp);
    }
    return out;
  };
  Build(bmFull);
  const std::vector<TFileStamp> first = stamps();
  // Modification times are kept to the nanosecond; a rewrite would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::vector<std::string> firstLines;
  for (BuildMode mode : {bmHtmlOnly, bmChangedOnly}) {
    Build(mode);
    EXPECT_EQ(stamps(), first) << mode;
    EXPECT_EQ(Count("Erzeuge"), 5u);
    if (firstLines.empty()) firstLines = lines;
    EXPECT_EQ(lines, firstLines);
  }

  // A changed caption rewrites the pages that show it, and only those.
  g->PictureAt(2)->Caption = "Neu";
  Build(bmHtmlOnly);
  const std::vector<TFileStamp> after = stamps();
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(after[i] == first[i], pages[i] != "page-0003.htm") << pages[i];
  EXPECT_EQ(Out("page-0003.htm"), "<p>Neu 3/3</p>" + kTrailer);
}

// Each output folder is read once per build, whatever the number of pages
// and display images written into it: the time per picture stays flat.
TEST(MakeGalleryFolders, EachFolderIsReadOncePerBuild) {
  ResetTestSettings();
  const auto reads = [](int count, BuildMode mode) {
    TempDir dir;
    WriteWholeFile(dir / "index.tpl", "##THUMBS##");
    WriteWholeFile(dir / "page.tpl", "##IMAGE##");
    TGallery g;
    g.DestDir = dir / "out/";
    g.ImgDestDir = dir / "out/images/";
    g.ImgUrlPrefix = "images";
    g.TemplateIndex = dir / "index.tpl";
    g.TemplatePage = dir / "page.tpl";
    g.KeepImageSize = true;
    g.JpegQuality = 90;  // encoded, so that each display image is written and given its spelling
    std::filesystem::create_directories(g.ImageDir());
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(4, 3);
    std::vector<uint8_t> jpeg;
    EncodeJpeg(b, 90, jpeg);
    for (int i = 0; i < count; ++i) {
      TImageNode* p = g.AddPicture();
      p->Filename = dir / ("p" + std::to_string(i) + ".jpeg");
      WriteWholeFile(p->Filename, std::string(jpeg.begin(), jpeg.end()));
    }
    bool changed = false;
    AssignFileNames(g, changed, false);
    std::unique_ptr<TPictureMaker> maker = CreatePictureMaker();
    BuildGallery(g, bmFull, {}, maker.get());
    const uint64_t before = FolderReadCount();
    BuildGallery(g, mode, {}, maker.get());
    EXPECT_TRUE(FileExists(g.ImageDir() + g.PictureAt(count - 1)->DestImgFilename));
    return FolderReadCount() - before;
  };
  for (BuildMode mode : {bmFull, bmHtmlOnly}) {
    const uint64_t few = reads(3, mode);
    EXPECT_LE(few, 2u) << mode;  // the pages' folder and the display images'
    EXPECT_EQ(reads(40, mode), few) << mode;
  }
}

TEST_F(MakeGallery, ProgressLinesInOrder) {
  Add(2);
  Build(bmFull);
  const std::vector<std::string> expected = {
      "Lese Metadaten||0", "Lese Metadaten||1", "Erzeuge|thumbnail-0001.jpg|0", "Erzeuge|picture-0001.jpg|0",
      "Erzeuge|thumbnail-0002.jpg|1", "Erzeuge|picture-0002.jpg|1", "Erzeuge Index-Seite 1||-1",
      "Erzeuge|page-0001.htm|0", "Erzeuge|page-0002.htm|1"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(g->PictureAt(0)->OriginalWidth, 400);
}

TEST_F(MakeGallery, ChangedOnlyMakesWhatIsStale) {
  Add(3);
  EXPECT_TRUE(Build(bmFull));
  EXPECT_EQ(fake.made.size(), 6u);
  fake.made.clear();
  EXPECT_FALSE(Build(bmChangedOnly));
  EXPECT_TRUE(fake.made.empty());
  EXPECT_EQ(Count("Erzeuge|t"), 0u);

  std::filesystem::remove(g->DestDir + "thumbnail-0002.jpg");
  WriteWholeFile(g->DestDir + "picture-0003.jpg", "other size");
  g->PictureAt(0)->DestImgFilename = "renamed.jpg";
  Build(bmChangedOnly);
  EXPECT_EQ(fake.made, (std::vector<std::string>{"renamed.jpg", "thumbnail-0002.jpg", "picture-0003.jpg"}));

  fake.made.clear();
  Build(bmFull);
  EXPECT_EQ(fake.made.size(), 6u);
}

// "/M" judges a source by what the outputs were made from: its size and
// modification time as recorded at the making, compared for equality. The
// outputs' own times play no part.
class MakeGallerySources : public MakeGallery {
 protected:
  using FileTime = std::filesystem::file_time_type;
  void SetUp() override {
    MakeGallery::SetUp();
    Add(3);
    for (TImageNode* p : g->Pictures()) {
      WriteWholeFile(p->Filename, "photo");
      std::filesystem::last_write_time(p->Filename, hourAgo);
    }
    Build(bmFull);
    fake.made.clear();
  }
  std::vector<std::string> RemadeByChangedOnly() {
    fake.made.clear();
    Build(bmChangedOnly);
    return fake.made;
  }
  const FileTime hourAgo = FileTime::clock::now() - std::chrono::hours(1);
};

TEST_F(MakeGallerySources, RightAfterAFullBuildNothingIsMade) {
  EXPECT_EQ(g->PictureAt(0)->LastSourceFilesize, 5);
  EXPECT_NE(g->PictureAt(0)->LastSourceModified, 0);
  EXPECT_TRUE(RemadeByChangedOnly().empty());
  EXPECT_EQ(Count("Erzeuge|t"), 0u);
}

TEST_F(MakeGallerySources, DeletedThumbnailIsTheOnlyOneMade) {
  std::filesystem::remove(g->DestDir + "thumbnail-0002.jpg");
  EXPECT_EQ(RemadeByChangedOnly(), (std::vector<std::string>{"thumbnail-0002.jpg"}));
}

// Outputs copied back from a backup carry new times (or old ones); their
// names and sizes still fit, so nothing is made again.
TEST_F(MakeGallerySources, OutputsRestoredFromABackupAreKept) {
  const std::string saved = dir / "backup";
  std::filesystem::copy(g->DestDir, saved);
  std::filesystem::remove_all(g->DestDir);
  std::filesystem::copy(saved, g->DestDir);
  for (auto& e : std::filesystem::directory_iterator(g->DestDir))
    std::filesystem::last_write_time(e.path(), hourAgo - std::chrono::hours(24 * 400));
  EXPECT_TRUE(RemadeByChangedOnly().empty());
}

// A source dated in the future (a camera clock set wrong) is made once and
// then left alone, not made on every run.
TEST_F(MakeGallerySources, SourceDatedInTheFutureIsMadeOnce) {
  const std::string source = g->PictureAt(0)->Filename;
  std::filesystem::last_write_time(source, FileTime::clock::now() + std::chrono::hours(24 * 365));
  EXPECT_EQ(RemadeByChangedOnly(), (std::vector<std::string>{"thumbnail-0001.jpg", "picture-0001.jpg"}));
  EXPECT_TRUE(RemadeByChangedOnly().empty());
  EXPECT_TRUE(RemadeByChangedOnly().empty());
}

// An edit that keeps the file's size (a retouched pixel) still changes its
// time; an edit that keeps the time (restored with its date) changes its size.
TEST_F(MakeGallerySources, EditedSourceIsMadeAgain) {
  WriteWholeFile(g->PictureAt(1)->Filename, "PHOTO");
  std::filesystem::last_write_time(g->PictureAt(1)->Filename, hourAgo + std::chrono::seconds(1));
  WriteWholeFile(g->PictureAt(2)->Filename, "a longer photo");
  std::filesystem::last_write_time(g->PictureAt(2)->Filename, hourAgo);
  EXPECT_EQ(RemadeByChangedOnly(), (std::vector<std::string>{"thumbnail-0002.jpg", "picture-0002.jpg",
                                                              "thumbnail-0003.jpg", "picture-0003.jpg"}));
  EXPECT_EQ(g->PictureAt(2)->LastSourceFilesize, 14);
  EXPECT_TRUE(RemadeByChangedOnly().empty());
}

// A definition file written before the source was recorded follows the
// rule of names and sizes alone, and records the source at the next making.
TEST_F(MakeGallerySources, WithoutRecordedSourceNamesAndSizesDecide) {
  for (TImageNode* p : g->Pictures()) p->LastSourceFilesize = p->LastSourceModified = 0;
  WriteWholeFile(g->PictureAt(0)->Filename, "edited, but nobody knows");
  EXPECT_TRUE(RemadeByChangedOnly().empty());
  EXPECT_EQ(g->PictureAt(0)->LastSourceFilesize, 0);
  std::filesystem::remove(g->DestDir + "thumbnail-0001.jpg");
  EXPECT_EQ(RemadeByChangedOnly(), (std::vector<std::string>{"thumbnail-0001.jpg"}));
  EXPECT_EQ(g->PictureAt(0)->LastSourceFilesize, 24);
  EXPECT_EQ(g->PictureAt(1)->LastSourceFilesize, 0);
}

TEST_F(MakeGallery, PicturesThatCannotBeLoaded) {
  Add(1, "broken");
  Add(1, "missing");
  Add(1);
  Build(bmFull);
  // The line names the file and gives the reason.
  EXPECT_EQ(Count("Fehler beim Lesen von|" + dir / "broken1.jpg" +
                  ": Die Datei ist beschädigt oder hat ein Format, das qrcl nicht liest "
                  "(Meldung des Decoders: \"not a picture\")|0"),
            1u);
  EXPECT_EQ(Count("Fehler"), 1u);
  EXPECT_EQ(fake.made, (std::vector<std::string>{"thumbnail-0003.jpg", "picture-0003.jpg"}));
  // Pages are written for all of them; each picture they cannot show is
  // named once.
  EXPECT_EQ(OutFiles().count("page-0002.htm"), 1u);
  const std::string lacking = ": Thumbnail und Anzeigebild fehlen; die Seiten zeigen an seiner Stelle kein Bild|";
  EXPECT_EQ(Count("Warnung|"), 2u);
  EXPECT_EQ(Count("Warnung|" + dir / "broken1.jpg" + lacking + "0"), 1u);
  EXPECT_EQ(Count("Warnung|" + dir / "missing2.jpg" + lacking + "1"), 1u);
}

// A picture that was not made shows no <img> on any page (a browser would
// show a broken image); its caption and links stay.
TEST_F(MakeGallery, PicturesNotMadeShowNoImage) {
  Add(1, "broken");
  Add(1);
  g->ThumbCellHtml = "<a href=\"##IMGURL##\"><img src=\"##THUMBURL##\" alt=\"##CAPTION##\"></a>##CAPTION##|";
  WriteWholeFile(dir / "index.tpl", "##THUMBS##");
  WriteWholeFile(dir / "page.tpl", "<IMG\nsrc=\"##IMGSRC##\">##IMAGE##<p>##CAPTION##</p>##NEXTTHUMB##");
  Build(bmFull);
  EXPECT_EQ(Out("index.htm"), "<table>\r\n  <tr>\r\n<a href=\"page-0001.htm\"></a>Bild 1|"
                              "<a href=\"page-0002.htm\"><img src=\"thumbnail-0002.jpg\" alt=\"Bild 2\"></a>Bild 2|"
                              "  </tr>\r\n</table>\r\n" + kTrailer);
  const std::string made = "<img src=\"picture-0002.jpg\" alt=\"\" title=\"\" width=\"400\" height=\"300\" border=\"0\">";
  EXPECT_EQ(Out("page-0001.htm"), "<p>Bild 1</p><img src=\"thumbnail-0002.jpg\" alt=\"\" width=\"100\" height=\"75\" "
                                  "border=\"0\">" + kTrailer);
  EXPECT_EQ(Out("page-0002.htm"), "<IMG\nsrc=\"picture-0002.jpg\">" + made + "<p>Bild 2</p>" + kTrailer);
}

TEST_F(MakeGallery, AbortAtTheFirstPictureWritesNothing) {
  Add(2);
  abortAt = "Erzeuge|thumbnail-0001.jpg";
  Build(bmFull);
  EXPECT_TRUE(fake.made.empty());
  EXPECT_TRUE(OutFiles().empty());
  EXPECT_EQ(lines.back(), "Erzeuge|thumbnail-0001.jpg|0");

  abortAt = "Erzeuge Index-Seite 1|";
  Build(bmHtmlOnly);
  EXPECT_TRUE(OutFiles().empty());
}

// A template that cannot be read never empties the pages made from it: they
// stay as they are, and one "Fehler" line names the template.
TEST_F(MakeGallery, UnreadableTemplatesWriteNoPage) {
  std::filesystem::create_directories(dir / "folder.tpl");
  const std::string fifo = dir / "fifo.tpl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {dir / "nothing.tpl", "nicht gefunden"},
      {dir / "folder.tpl", "ist ein Verzeichnis"},
      {fifo, "ist keine normale Datei"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir / "out");
    SetUp();
    Add(2);
    WriteWholeFile(g->DestDir + "/page-0001.htm", "old page");
    WriteWholeFile(g->DestDir + "/index.htm", "old index");
    g->TemplatePage = c.path;
    Build(bmHtmlOnly);
    EXPECT_EQ(Out("page-0001.htm"), "old page") << c.path;
    EXPECT_FALSE(PathExists(g->DestDir + "page-0002.htm")) << c.path;  // DestDir has its "/" now
    EXPECT_EQ(Out("index.htm"), "<h1></h1><table>\r\n  <tr>\r\n[1][2]  </tr>\r\n</table>\r\n" + kTrailer);
    EXPECT_EQ(Count("Fehler|"), 1u) << c.path;
    // Said before anything else of the build, not with the first page.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Fehler|Template \"" + c.path + "\" " + c.reason + "; keine Seite daraus geschrieben|-1")
        << c.path;
    EXPECT_EQ(g->PictureAt(0)->LastPageFilename, "") << c.path;

    WriteWholeFile(g->DestDir + "index.htm", "old index");
    g->TemplateIndex = c.path;
    g->TemplatePage = dir / "page.tpl";
    WriteWholeFile(dir / "page.tpl", "p");
    Build(bmHtmlOnly);
    EXPECT_EQ(Out("index.htm"), "old index") << c.path;
    EXPECT_EQ(Out("page-0002.htm"), "p" + kTrailer) << c.path;
    EXPECT_EQ(Count("Fehler|Template \"" + c.path + "\" " + c.reason + "; keine Seite daraus geschrieben|-1"), 1u)
        << c.path;
    EXPECT_EQ(lines.front(), "Fehler|Template \"" + c.path + "\" " + c.reason + "; keine Seite daraus geschrieben|-1")
        << c.path;
  }
}

// A "##" inside a number picture ends its placeholder early and garbles the
// page: each such place is one "Warnung" with the template and the line,
// once per build (not once per page).
// Without a page template no picture page is written, and the index links
// only to the pages an earlier build left; with one, to every page.
TEST_F(MakeGallery, AnIndexLinksOnlyToPagesThatExist) {
  Add(3);
  g->ThumbCellHtml = "[<a href=\"##IMGURL##\">##IMGINDEX##</a>]";
  WriteWholeFile(dir / "index.tpl", "##THUMBS##|##FIRST##|##LAST##");
  WriteWholeFile(g->DestDir + "/page-0002.htm", "old page");
  struct Case {
    std::string pageTemplate;
    std::string index;
  } const cases[] = {
      {dir / "nothing.tpl",
       "<table>\r\n  <tr>\r\n[<a href=\"\">1</a>][<a href=\"page-0002.htm\">2</a>][<a href=\"\">3</a>]  </tr>\r\n"
       "</table>\r\n||"},
      {dir / "page.tpl",
       "<table>\r\n  <tr>\r\n[<a href=\"page-0001.htm\">1</a>][<a href=\"page-0002.htm\">2</a>][<a "
       "href=\"page-0003.htm\">3</a>]  </tr>\r\n</table>\r\n|page-0001.htm|page-0003.htm"},
  };
  for (const Case& c : cases) {
    g->TemplatePage = c.pageTemplate;
    Build(bmHtmlOnly);
    EXPECT_EQ(Out("index.htm"), c.index + kTrailer) << c.pageTemplate;
  }
}

TEST_F(MakeGallery, HashesInANumberPictureAreNamed) {
  Add(3);
  WriteWholeFile(dir / "page.tpl", "<p>##CAPTION##</p>\n<p>##EXIF-EXIFIMAGEWIDTH format=\"#,##0\"##</p>");
  g->ThumbCellHtml = "[##IMGINDEX format=\"##0\"##]";
  Build(bmHtmlOnly);
  const std::string advice = " vorzeitig, und der Rest erscheint als Text auf der Seite (in Zahlenformaten \"#,0\" statt "
                             "\"#,##0\" schreiben)|-1";
  size_t broken = 0;
  for (const std::string& l : lines) broken += l.find("beendet den Platzhalter") != std::string::npos;
  EXPECT_EQ(broken, 2u);
  EXPECT_EQ(Count("Warnung|thumb-cell-html, Zeile 1: ein \"##\" in einem Attributwert beendet den Platzhalter "
                  "IMGINDEX" + advice),
            1u);
  EXPECT_EQ(Count("Warnung|Template \"" + dir / "page.tpl" + "\", Zeile 2: ein \"##\" in einem Attributwert beendet "
                  "den Platzhalter EXIF-EXIFIMAGEWIDTH" + advice),
            1u);
  EXPECT_EQ(Count("Fehler"), 0u);
}

// A forgotten closing "##" is named where it is: the template, the line of
// the "##" that opens the placeholder and the name after it, not a later
// line whose placeholders the scan cut in the wrong place.
TEST_F(MakeGallery, AForgottenClosingPairOfHashesIsNamedWhereItOpens) {
  Add(2);
  WriteWholeFile(dir / "page.tpl",
                 "<html>\n<h1>##CAPTION</h1>\n<p>##IMGINDEX##/##IMGCOUNT##</p>\n"
                 "<a href=\"##NEXT##\">weiter</a> <a href=\"##BACK##\">zurück</a>\n##IMGWIDTH");
  Build(bmHtmlOnly);
  const std::string t = "Warnung|Template \"" + dir / "page.tpl" + "\", Zeile ";
  std::vector<std::string> warnings;
  for (const std::string& l : lines)
    if (l.rfind("Warnung|Template", 0) == 0) warnings.push_back(l);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          t + "2: dem Platzhalter CAPTION fehlt das schließende \"##\"; alles bis zum nächsten "
                              "\"##\" (Zeile 3) wird als ein Platzhalter gelesen, und die Platzhalter danach "
                              "kommen verschoben heraus|-1",
                          t + "5: dem Platzhalter IMGWIDTH fehlt das schließende \"##\", und er erscheint als "
                              "Text auf der Seite|-1",
                      }));
  EXPECT_EQ(Count("Fehler"), 0u);
}

// A caption that names itself is shown once, as written, and said once,
// however many pages and cells show it; the page is written whole.
TEST_F(MakeGallery, RunawayTemplateIsReportedAndThePageStillWritten) {
  Add(1);
  g->PictureAt(0)->Caption = "##CAPTION##";
  g->ThumbCellHtml = "<td>##CAPTION##</td>";
  Build(bmHtmlOnly);
  EXPECT_EQ(Out("page-0001.htm"), "<p>&#35;&#35;CAPTION&#35;&#35; 1/1</p>" + kTrailer);
  EXPECT_EQ(Count("Fehler|"), 0u);
  const std::string warning =
      "Warnung|" + g->PictureAt(0)->Filename + ": der Platzhalter CAPTION steht in seinem eigenen Wert";
  ASSERT_EQ(Count(warning), 1u);
  for (const auto& l : lines) {
    if (l.rfind(warning, 0) == 0) {
      EXPECT_EQ(l.substr(l.size() - 2), "|0");
    }
  }
}

// A stop asked for from outside (a signal) while a page is made is seen
// inside the page: the unfinished page is not written over the old one,
// and no later page is made.
TEST_F(MakeGallery, AStopDuringAPageLeavesTheOldPage) {
  Add(2);
  WriteWholeFile(g->DestDir + "/index.htm", "old index");
  std::atomic<bool> interrupted{false};
  lines.clear();
  BuildGallery(
      *g, bmHtmlOnly,
      [&](const std::string& t, const std::string& a, int32_t i, TProgressSeverity, bool&) {
        lines.push_back(t + "|" + a + "|" + std::to_string(i));
        // Asked once the page's step is under way, as a signal would.
        if (t == "Erzeuge Index-Seite 1") interrupted = true;
      },
      &fake, {}, {}, &interrupted);
  EXPECT_EQ(Out("index.htm"), "old index");
  EXPECT_FALSE(std::filesystem::exists(g->DestDir + "page-0001.htm"));
  EXPECT_EQ(Count("Fehler|"), 0u);
}

TEST_F(MakeGallery, WriteFailuresAreReportedAndTheBuildGoesOn) {
  Add(2);
  g->DestDir = dir / "no/such/folder";
  EXPECT_FALSE(Build(bmHtmlOnly));
  EXPECT_EQ(g->DestDir, dir / "no/such/folder/");
  const std::string missing = " lässt sich nicht schreiben: Datei oder Verzeichnis nicht gefunden|";
  EXPECT_EQ(Count("Fehler|Datei \"" + g->DestDir), 3u);
  EXPECT_EQ(lines.back(), "Fehler|Datei \"" + g->DestDir + "page-0002.htm\"" + missing + "1");
  EXPECT_EQ(g->PictureAt(1)->LastPageFilename, "");

  // A page that may not be replaced keeps its text; the next one is written.
  g->DestDir = dir / "out";
  WriteWholeFile(g->DestDir + "/page-0001.htm", "kept");
  std::filesystem::permissions(g->DestDir + "/page-0001.htm", std::filesystem::perms::owner_read);
  EXPECT_TRUE(Build(bmHtmlOnly));
  EXPECT_EQ(Out("page-0001.htm"), "kept");
  EXPECT_EQ(Out("page-0002.htm"), "<p>Bild 2 2/2</p>" + kTrailer);
  EXPECT_EQ(Count("Fehler|Datei \"" + g->DestDir + "page-0001.htm\" lässt sich nicht schreiben: Keine Berechtigung|0"),
            1u);
}

// A page never overwrites a source picture or the definition file, known by
// device and inode, or by name when it does not exist.
TEST_F(MakeGallery, PagesNeverOverwriteSourcePicturesOrTheDefinitionFile) {
  Add(3);
  WriteWholeFile(dir / "pic1.jpg", "photo 1");
  WriteWholeFile(dir / "g.gdf", "<?xml?>");
  g->DefinitionFileName = dir / "g.gdf";
  g->DestDir = dir.Path();
  g->DestIndexFilename = "pic1.jpg";
  g->PictureAt(1)->DestPageFilename = "g.gdf";
  g->PictureAt(2)->DestPageFilename = "pic3.jpg";  // a source that is missing now
  Build(bmHtmlOnly);
  EXPECT_EQ(ReadWholeFile(dir / "pic1.jpg"), "photo 1");
  EXPECT_EQ(ReadWholeFile(dir / "g.gdf"), "<?xml?>");
  EXPECT_FALSE(PathExists(dir / "pic3.jpg"));
  const std::string d = g->DestDir;
  const std::string notWritten = " überschreiben und wird nicht geschrieben|";
  EXPECT_EQ(Count("Fehler|Die Seite \"" + d + "pic1.jpg\" würde ein Quellbild" + notWritten + "-1"), 1u);
  EXPECT_EQ(Count("Fehler|Die Seite \"" + d + "g.gdf\" würde die Galerie-Datei" + notWritten + "1"), 1u);
  EXPECT_EQ(Count("Fehler|Die Seite \"" + d + "pic3.jpg\" würde ein Quellbild" + notWritten + "2"), 1u);
  EXPECT_EQ(Count("Fehler|"), 3u);
  EXPECT_EQ(ReadWholeFile(dir / "page-0001.htm"), "<p>Bild 1 1/3</p>" + kTrailer);
  EXPECT_EQ(g->PictureAt(1)->LastPageFilename, "");
}

// What a long build has made is recorded while it runs, and once more when
// an exception ends it.
TEST_F(MakeGallery, CheckpointsRecordWhatWasMade) {
  Add(4);
  int checkpoints = 0;
  std::vector<std::string> recorded;
  auto checkpoint = [&] {
    ++checkpoints;
    recorded.clear();
    for (TImageNode* p : g->Pictures()) recorded.push_back(p->LastThumbFilename);
  };
  auto progress = [](const std::string&, const std::string&, int32_t, TProgressSeverity, bool&) {};
  // Interval 0: after every picture that changed something.
  EXPECT_TRUE(BuildGallery(*g, bmFull, progress, &fake, checkpoint, TCheckpointRule{0}));
  EXPECT_EQ(checkpoints, 4);
  // Nothing new is made, so nothing is recorded again.
  checkpoints = 0;
  EXPECT_FALSE(BuildGallery(*g, bmChangedOnly, progress, &fake, checkpoint, TCheckpointRule{0}));
  EXPECT_EQ(checkpoints, 0);
  // A long interval: no checkpoint during the build.
  BuildGallery(*g, bmFull, progress, &fake, checkpoint, TCheckpointRule{1e9, 1000000});
  EXPECT_EQ(checkpoints, 0);

  // The third picture's thumbnail raises what no step handles.
  for (TImageNode* p : g->Pictures()) p->LastThumbFilename.clear();
  fake.failAt = "thumbnail-0003.jpg";
  EXPECT_THROW(BuildGallery(*g, bmFull, progress, &fake, checkpoint, TCheckpointRule{1e9, 1000000}), std::bad_alloc);
  EXPECT_EQ(checkpoints, 1);
  EXPECT_EQ(recorded, (std::vector<std::string>{"thumbnail-0001.jpg", "thumbnail-0002.jpg", "", ""}));
}

// By default what a build made is written back at least every 10 seconds
// or every 50 pictures, whichever comes first; a killed run loses no more.
TEST_F(MakeGallery, CheckpointsComeEveryTenSecondsOrFiftyPictures) {
  Add(120);
  struct Case {
    uint32_t msPerPicture;
    std::vector<int32_t> after;  // pictures made at each checkpoint
  };
  const Case cases[] = {
      {1000, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}},
      {100, {50, 100}},
      {300, {34, 68, 102}},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckpointsAt(c.msPerPicture), c.after) << c.msPerPicture;
}

// A large gallery is written back after every twentieth part of its
// pictures (and every ten seconds), not every fifty: each writing grows with
// the gallery, and so many of them would grow with its square.
TEST_F(MakeGallery, LargeGalleriesAreCheckpointedByTheirShare) {
  Add(1200);
  const auto every = [](int32_t step) {
    std::vector<int32_t> at;
    for (int32_t n = step; n <= 1200; n += step) at.push_back(n);
    return at;
  };
  EXPECT_EQ(CheckpointsAt(1), every(60));
  EXPECT_EQ(CheckpointsAt(250), every(40));
}

TEST_F(MakeGallery, GuidsAreAChange) {
  Add(1);
  WriteWholeFile(dir / "page.tpl", "##IMGGUID##");
  EXPECT_TRUE(Build(bmHtmlOnly));
  EXPECT_FALSE(Build(bmHtmlOnly));
  EXPECT_EQ(Out("page-0001.htm"), g->PictureAt(0)->Guid + kTrailer);
}

}  // namespace

namespace {

TEST_F(MakeGallery, PagesNeverOverwriteTheirTemplates) {
  Add(2);
  // The templates lie in the output folder under the names of pages.
  WriteWholeFile(g->DestDir + "/index.htm", "I ##IMGCOUNT##");
  WriteWholeFile(g->DestDir + "/page-0002.htm", "P ##IMGINDEX##");
  g->TemplateIndex = g->DestDir + "/index.htm";
  g->TemplatePage = g->DestDir + "/page-0002.htm";
  Build(bmHtmlOnly);
  EXPECT_EQ(Out("index.htm"), "I ##IMGCOUNT##");
  EXPECT_EQ(Out("page-0002.htm"), "P ##IMGINDEX##");
  EXPECT_EQ(Out("page-0001.htm"), "P 1" + kTrailer);
  const std::string refused = "\" würde ein Template überschreiben und wird nicht geschrieben|";
  EXPECT_EQ(Count("Fehler|Die Seite \"" + g->DestDir + "index.htm" + refused + "-1"), 1u);
  EXPECT_EQ(Count("Fehler|Die Seite \"" + g->DestDir + "page-0002.htm" + refused + "1"), 1u);
  EXPECT_EQ(g->PictureAt(0)->LastPageFilename, "page-0001.htm");
  EXPECT_EQ(g->PictureAt(1)->LastPageFilename, "");
}

}  // namespace

}  // namespace make_gallery_test
