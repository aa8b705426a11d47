// The fixture of the picture-making tests: a gallery in a fresh folder whose
// builds record their "Erzeuge" and "Fehler" lines for pictures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gallery/GalleryBib.h"
#include "gallery/MakeGalleryBib.h"
#include "gallery/GalleryPictureMaker.h"
#include "gallery_test_support.h"

// The picture of `work` decoded whole by its plan (PlanPicture, LoadPicture).
inline std::unique_ptr<TBitmap> LoadWhole(const TPictureWork& work) {
  TPicturePlan plan = PlanPicture(work);
  TGraphicReadFailure damage;
  return LoadPicture(*work.Picture, plan, damage, nullptr);
}

// The picture loaded as its build loads it before its metadata is read:
// planned for the display image it records, its EXIF orientation read from
// its file, and decoded whole by the plan.
inline std::unique_ptr<TBitmap> LoadAsBuilt(TImageNode& picture) {
  TPictureWork work;
  work.Picture = &picture;
  work.ImageName = picture.DestImgFilename;
  return LoadWhole(work);
}

class PictureMaking : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestSettings();
    g = std::make_unique<TGallery>();
    g->DestDir = dir / "out";
    std::filesystem::create_directories(g->DestDir);
    // The pages do not matter here: an empty template gives a bare page.
    WriteWholeFile(dir / "empty.tpl", "");
    g->TemplateIndex = dir / "empty.tpl";
    g->TemplatePage = dir / "empty.tpl";
    g->DestIndexFilename = "index.htm";
  }
  // Adds a picture whose source is `name` in the test folder; its outputs
  // are numbered by position.
  TImageNode* Add(const std::string& name) {
    TImageNode* p = g->AddPicture();
    p->Filename = dir / name;
    const std::string n = std::to_string(g->PictureCount());
    p->DestThumbFilename = "thumbnail-" + n + ".jpg";
    p->DestImgFilename = "picture-" + n + ".jpg";
    p->DestPageFilename = "page-" + n + ".htm";
    return p;
  }
  bool Build(BuildMode mode) {
    lines.clear();
    return BuildGallery(*g, mode, [this](const std::string& t, const std::string& a, int32_t i, TProgressSeverity, bool&) {
      if (t.rfind("Lese Metadaten", 0) == 0 || t.rfind("Erzeuge Index", 0) == 0) return;
      if (t == "Erzeuge" && a.find(".htm") != std::string::npos) return;
      // What the pages will lack is the pages' business.
      if (t == "Warnung") return;
      lines.push_back(t + "|" + a + "|" + std::to_string(i));
    });
  }
  // The thumbnail and display image sizes the last build recorded for p.
  static void ExpectLastSizes(const TImageNode& p, int32_t thumbW, int32_t thumbH, int32_t imageW, int32_t imageH) {
    EXPECT_EQ(p.LastThumbWidth, thumbW);
    EXPECT_EQ(p.LastThumbHeight, thumbH);
    EXPECT_EQ(p.LastImageWidth, imageW);
    EXPECT_EQ(p.LastImageHeight, imageH);
  }
  // The lines a build records when it makes the thumbnail and the display
  // image of each of the first `count` pictures.
  static std::vector<std::string> MadeLines(size_t count) {
    std::vector<std::string> made;
    for (size_t i = 0; i < count; ++i) {
      const std::string n = std::to_string(i + 1), at = "|" + std::to_string(i);
      made.push_back("Erzeuge|thumbnail-" + n + ".jpg" + at);
      made.push_back("Erzeuge|picture-" + n + ".jpg" + at);
    }
    return made;
  }
  std::string Out(const std::string& name) const { return g->DestDir + (g->DestDir.back() == '/' ? "" : "/") + name; }

  TempDir dir;
  std::unique_ptr<TGallery> g;
  std::vector<std::string> lines;
};

