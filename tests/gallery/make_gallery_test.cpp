#include "gallery/MakeGalleryBib.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <new>
#include <set>

#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/PictureMaking.h"
#include "gallery_test_support.h"
#include "platform/sysutils.h"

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
  std::unique_ptr<TSourcePicture> LoadPicture(TImageNode& p) override {
    loads.push_back(p.Filename);
    if (p.Filename.find("broken") != std::string::npos) throw EInvalidGraphic("not a picture");
    if (p.Filename.find("missing") != std::string::npos) return nullptr;
    return std::make_unique<FakePicture>();
  }
  void MakeThumbnail(TMaker& m, TImageNode& p, int32_t, TSourcePicture& s) override {
    if (p.ThumbName == failAt) throw std::bad_alloc();
    made.push_back(p.ThumbName);
    WriteWholeFile(m.Gallery.ThumbDir() + p.ThumbName, "thumb");
    m.SetStringTracked(p.LastThumbFilename, p.ThumbName);
    m.SetIntTracked(p.LastThumbWidth, s.Width() / 4);
    m.SetIntTracked(p.LastThumbHeight, s.Height() / 4);
  }
  void MakeImage(TMaker& m, TImageNode& p, int32_t, TSourcePicture& s) override {
    made.push_back(p.ImageName);
    WriteWholeFile(m.Gallery.ImageDir() + p.ImageName, "image");
    m.SetStringTracked(p.LastImageFilename, p.ImageName);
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

// A photo edited after its thumbnail or display image was made (mirrored,
// retouched, replaced by a resized copy) makes that file stale in "/M", even
// when the name and the recorded size still match.
TEST_F(MakeGallery, ChangedOnlyRemakesWhatIsOlderThanItsEditedSource) {
  Add(3);
  for (TImageNode* p : g->Pictures()) WriteWholeFile(p->Filename, "photo");
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (TImageNode* p : g->Pictures()) std::filesystem::last_write_time(p->Filename, past);
  Build(bmFull);
  fake.made.clear();
  EXPECT_FALSE(Build(bmChangedOnly));
  EXPECT_TRUE(fake.made.empty());

  // The second photo edited now; the third one's display image made again
  // by hand before the thumbnail (only the thumbnail is older than the edit).
  WriteWholeFile(g->PictureAt(1)->Filename, "edited");
  const auto made = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(30);
  std::filesystem::last_write_time(g->DestDir + "thumbnail-0003.jpg", made - std::chrono::minutes(1));
  std::filesystem::last_write_time(g->DestDir + "picture-0003.jpg", made + std::chrono::minutes(1));
  std::filesystem::last_write_time(g->PictureAt(2)->Filename, made);
  Build(bmChangedOnly);
  EXPECT_EQ(fake.made, (std::vector<std::string>{"thumbnail-0002.jpg", "picture-0002.jpg", "thumbnail-0003.jpg"}));
  fake.made.clear();
  EXPECT_FALSE(Build(bmChangedOnly));
  EXPECT_TRUE(fake.made.empty());
}

TEST_F(MakeGallery, PicturesThatCannotBeLoaded) {
  Add(1, "broken");
  Add(1, "missing");
  Add(1);
  Build(bmFull);
  // The line names the file and gives the reason.
  EXPECT_EQ(Count("Fehler beim Lesen von|" + dir / "broken1.jpg" + ": not a picture|0"), 1u);
  EXPECT_EQ(Count("Fehler"), 1u);
  EXPECT_EQ(fake.made, (std::vector<std::string>{"thumbnail-0003.jpg", "picture-0003.jpg"}));
  // Pages are written for all of them.
  EXPECT_EQ(OutFiles().count("page-0002.htm"), 1u);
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
    EXPECT_EQ(Count("Fehler|Template \"" + c.path + "\" " + c.reason + "; keine Seite daraus geschrieben|0"), 1u)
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
  }
}

TEST_F(MakeGallery, RunawayTemplateIsReportedAndThePageStillWritten) {
  Add(1);
  g->PictureAt(0)->Caption = "##CAPTION##";
  Build(bmHtmlOnly);
  EXPECT_EQ(Out("page-0001.htm"), "<p>##CAPTION## ##IMGINDEX##/##IMGCOUNT##</p>" + kTrailer);
  ASSERT_EQ(Count("Fehler|"), 1u);
  for (const auto& l : lines)
    if (l.rfind("Fehler|", 0) == 0) {
      EXPECT_NE(l.find("page-0001.htm"), std::string::npos) << l;
      EXPECT_EQ(l.substr(l.size() - 2), "|0");
    }
}

TEST_F(MakeGallery, WriteFailuresAreReportedAndTheBuildGoesOn) {
  Add(2);
  g->DestDir = dir / "no/such/folder";
  EXPECT_FALSE(Build(bmHtmlOnly));
  EXPECT_EQ(g->DestDir, dir / "no/such/folder/");
  EXPECT_EQ(Count("Fehler|I/O error 2: "), 3u);
  EXPECT_EQ(lines.back().rfind("Fehler|I/O error 2: ", 0), 0u);
  EXPECT_EQ(lines.back().substr(lines.back().size() - 2), "|1");
  EXPECT_EQ(g->PictureAt(1)->LastPageFilename, "");

  // A page that may not be replaced keeps its text; the next one is written.
  g->DestDir = dir / "out";
  WriteWholeFile(g->DestDir + "/page-0001.htm", "kept");
  std::filesystem::permissions(g->DestDir + "/page-0001.htm", std::filesystem::perms::owner_read);
  EXPECT_TRUE(Build(bmHtmlOnly));
  EXPECT_EQ(Out("page-0001.htm"), "kept");
  EXPECT_EQ(Out("page-0002.htm"), "<p>Bild 2 2/2</p>" + kTrailer);
  EXPECT_EQ(Count("Fehler|I/O error 13: "), 1u);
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
  EXPECT_EQ(Count("Fehler|Page \"" + d + "pic1.jpg\" would overwrite a source picture; not written|-1"), 1u);
  EXPECT_EQ(Count("Fehler|Page \"" + d + "g.gdf\" would overwrite the gallery definition file; not written|1"), 1u);
  EXPECT_EQ(Count("Fehler|Page \"" + d + "pic3.jpg\" would overwrite a source picture; not written|2"), 1u);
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
  EXPECT_TRUE(BuildGallery(*g, bmFull, progress, &fake, checkpoint, 0));
  EXPECT_EQ(checkpoints, 4);
  // Nothing new is made, so nothing is recorded again.
  checkpoints = 0;
  EXPECT_FALSE(BuildGallery(*g, bmChangedOnly, progress, &fake, checkpoint, 0));
  EXPECT_EQ(checkpoints, 0);
  // A long interval: no checkpoint during the build.
  BuildGallery(*g, bmFull, progress, &fake, checkpoint, 1e9);
  EXPECT_EQ(checkpoints, 0);

  // The third picture's thumbnail raises what no step handles.
  for (TImageNode* p : g->Pictures()) p->LastThumbFilename.clear();
  fake.failAt = "thumbnail-0003.jpg";
  EXPECT_THROW(BuildGallery(*g, bmFull, progress, &fake, checkpoint, 1e9), std::bad_alloc);
  EXPECT_EQ(checkpoints, 1);
  EXPECT_EQ(recorded, (std::vector<std::string>{"thumbnail-0001.jpg", "thumbnail-0002.jpg", "", ""}));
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
  EXPECT_EQ(Count("Fehler|Page \"" + g->DestDir + "index.htm\" would overwrite a template; not written|-1"), 1u);
  EXPECT_EQ(Count("Fehler|Page \"" + g->DestDir + "page-0002.htm\" would overwrite a template; not written|1"), 1u);
  EXPECT_EQ(g->PictureAt(0)->LastPageFilename, "page-0001.htm");
  EXPECT_EQ(g->PictureAt(1)->LastPageFilename, "");
}

}  // namespace
