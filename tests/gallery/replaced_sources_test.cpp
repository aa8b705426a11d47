// A source picture replaced or emptied while the build runs: the display
// image that is the source copied holds exactly the bytes that were decoded,
// so that it matches the size recorded for it, on one thread and on many.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gallery/GalleryPictureMaker.h"
#include "imaging/model/core/imparallel.h"
#include "picture_making_fixture.h"
#include "platform/gdi/canvas/jpeg.h"

namespace replaced_sources_test {

namespace {

std::string JpegBytes(int w, int h) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 3);
  std::vector<uint8_t> bytes;
  EncodeJpeg(b, 90, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// The program's maker; right after a picture is decoded its file is given
// new contents, as another program replacing it would.
class TReplacingMaker final : public TPictureMaker {
 public:
  explicit TReplacingMaker(std::string replacement) : replacement_(std::move(replacement)) {}
  void MakeThumbnail(TBuildRecord& m, const TPictureWork& w, int32_t i, TSourcePicture& s) override {
    inner_.MakeThumbnail(m, w, i, s);
  }
  void MakeImage(TBuildRecord& m, const TPictureWork& w, int32_t i, TSourcePicture& s) override {
    inner_.MakeImage(m, w, i, s);
  }
  bool PreparesInParallel() const override { return true; }
  std::unique_ptr<TSourcePicture> PreparePicture(const TPictureWork& w) override {
    auto prepared = inner_.PreparePicture(w);
    WriteWholeFile(w.Picture->Filename, replacement_);
    return prepared;
  }

 private:
  TGalleryPictureMaker inner_;
  std::string replacement_;
};

class ReplacedSources : public PictureMaking {
 protected:
  void TearDown() override { SetProcessingThreads(0); }
};

TEST_F(ReplacedSources, TheCopiedDisplayImageIsWhatWasDecoded) {
  const std::string original = JpegBytes(100, 68);
  struct TCase {
    const char* Name;
    std::string Replacement;
  } const cases[] = {{"replaced by a larger picture", JpegBytes(300, 200)}, {"emptied", ""}};
  for (const TCase& c : cases)
    for (const int32_t threads : {1, 4}) {
      SCOPED_TRACE(std::string(c.Name) + ", threads " + std::to_string(threads));
      SetProcessingThreads(threads);
      WriteWholeFile(dir / "a.jpg", original);
      WriteWholeFile(dir / "b.jpg", original);
      if (g->PictureCount() == 0) {
        Add("a.jpg");
        Add("b.jpg");
        g->JpegOnlyCopy = true;  // the display images are the sources copied
      }
      TReplacingMaker maker(c.Replacement);
      lines.clear();
      BuildGallery(*g, bmFull, [this](const std::string& t, const std::string& a, int32_t i, TProgressSeverity, bool&) {
        if (t == "Fehler" || t == "Fehler beim Lesen von") lines.push_back(t + "|" + a + "|" + std::to_string(i));
      }, &maker);
      EXPECT_TRUE(lines.empty()) << lines.front();
      for (int32_t i = 0; i < 2; ++i) {
        const TImageNode& p = *g->PictureAt(i);
        const std::string image = Out(p.LastImageFilename);
        EXPECT_TRUE(ReadWholeFile(image) == original) << image;
        EXPECT_EQ(p.LastImageWidth, 100);
        EXPECT_EQ(p.LastImageHeight, 68);
        EXPECT_EQ(p.LastImageFilesize, static_cast<int64_t>(original.size()));
      }
    }
}

// The guard against writing over a source compares with the sources as they
// are now: a file that shares a source's old inode (here a hard link, as a
// new file may reuse a deleted source's inode) is a source only while that
// source still is that file.
TEST_F(ReplacedSources, TheGuardSeesTheSourcesAsTheyAreNow) {
  WriteWholeFile(dir / "a.jpg", JpegBytes(20, 10));
  WriteWholeFile(dir / "b.jpg", JpegBytes(20, 10));
  Add("a.jpg");
  Add("b.jpg");
  std::filesystem::create_hard_link(dir / "a.jpg", dir / "link-a.jpg");
  std::filesystem::create_hard_link(dir / "b.jpg", dir / "link-b.jpg");
  const TSourceFiles sources(*g);
  EXPECT_TRUE(sources.Contains(dir / "a.jpg"));
  EXPECT_TRUE(sources.Contains(dir / "link-a.jpg"));
  EXPECT_FALSE(sources.Contains(dir / "other.jpg"));
  // a.jpg deleted, b.jpg replaced by a new file under its name.
  std::filesystem::remove(dir / "a.jpg");
  WriteWholeFile(dir / "new.jpg", "new");
  std::filesystem::rename(dir / "new.jpg", dir / "b.jpg");
  EXPECT_FALSE(sources.Contains(dir / "link-a.jpg"));
  EXPECT_FALSE(sources.Contains(dir / "link-b.jpg"));
  EXPECT_TRUE(sources.Contains(dir / "a.jpg"));  // the name of a source, file or none
  EXPECT_TRUE(sources.Contains(dir / "b.jpg"));
}

// A source deleted while the build runs: the next picture's thumbnail, a
// file that has the deleted source's inode, is written, not refused.
TEST_F(ReplacedSources, ADeletedSourceLeavesItsInodeToNewFiles) {
  class TDeletingMaker final : public TPictureMaker {
   public:
    std::unique_ptr<TSourcePicture> PreparePicture(const TPictureWork& w) override { return inner_.PreparePicture(w); }
    void MakeThumbnail(TBuildRecord& m, const TPictureWork& w, int32_t i, TSourcePicture& s) override {
      inner_.MakeThumbnail(m, w, i, s);
    }
    void MakeImage(TBuildRecord& m, const TPictureWork& w, int32_t i, TSourcePicture& s) override {
      inner_.MakeImage(m, w, i, s);
      if (i == 0) std::filesystem::remove(w.Picture->Filename);
    }

   private:
    TGalleryPictureMaker inner_;
  } maker;
  SetProcessingThreads(1);
  WriteWholeFile(dir / "a.jpg", JpegBytes(100, 68));
  WriteWholeFile(dir / "b.jpg", JpegBytes(60, 40));
  Add("a.jpg");
  Add("b.jpg");
  std::filesystem::create_hard_link(dir / "a.jpg", Out("thumbnail-2.jpg"));
  lines.clear();
  BuildGallery(*g, bmFull, [this](const std::string& t, const std::string& a, int32_t i, TProgressSeverity, bool&) {
    if (t.rfind("Fehler", 0) == 0) lines.push_back(t + "|" + a + "|" + std::to_string(i));
  }, &maker);
  EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
  EXPECT_EQ(g->PictureAt(1)->LastThumbWidth, 60);
  EXPECT_NE(ReadWholeFile(Out("thumbnail-2.jpg")), JpegBytes(100, 68));
}

}  // namespace

}  // namespace replaced_sources_test
