// bench-link: qrcl_gallery
// Builds a gallery of 10,000 pictures in HTML-only mode the way the program
// does (load the definition file, check the picture information, assign the
// names, build every page, write the file back) and reports the time per
// picture. The pictures' recorded sizes and their thumbnail and display-image
// files are made by the benchmark in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/profile.h"
#include "gallery/Bib.h"
#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery/MakeGalleryBib.h"

namespace {

constexpr int kPictures = 10000;

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// One temporary folder with templates, made picture files and a definition
// file, shared by every run and removed at exit.
class Fixture {
 public:
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qrcl_bench_XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    ::setenv("QRCL_INI", (folder_ + "/qrcl.ini").c_str(), 1);
    StartupProfile();
    StartupGallerySettings();
    std::filesystem::create_directories(folder_ + "/out/thumbs");
    WriteFile(folder_ + "/index.htm",
              "<html><head><title>##GALLERYNAME##</title></head><body>\r\n<h1>##GALLERYNAME##</h1>\r\n"
              "<p>##GALLERYDESCRIPTION##</p>\r\n##THUMBS##\r\n<p>Seite ##PAGEINDEX## von ##PAGECOUNT## "
              "##PAGEPREVLINK text=\"&lt;\"## ##PAGENEXTLINK text=\"&gt;\"##</p></body></html>\r\n");
    WriteFile(folder_ + "/page.htm",
              "<html><head><title>##CAPTION##</title></head><body>\r\n<h1>##CAPTION##</h1>\r\n##IMAGE##\r\n"
              "<p>##DESCRIPTION##</p><p>##IMGINDEX##/##IMGCOUNT## ##IMGSIZE## ##EXIF-MODEL default=\"?\"##</p>\r\n"
              "##BACKLINK text=\"zur&uuml;ck\"## <a href=\"##OVERVIEW##\">&Uuml;bersicht</a> ##NEXTLINK text=\"weiter\"##"
              "##PREVTHUMB## ##NEXTTHUMB##\r\n</body></html>\r\n");
    TGallery g;
    g.GalleryName = "Benchmark-Galerie";
    g.GalleryDescription = "Zehntausend Bilder\r\nin einer Galerie";
    g.TemplateIndex = folder_ + "/index.htm";
    g.TemplatePage = folder_ + "/page.htm";
    g.DestDir = folder_ + "/out/";
    g.ThumbsDestDir = folder_ + "/out/thumbs/";
    g.ThumbsUrlPrefix = "thumbs/";
    g.ImgDestDir = kSameAsThumbs;
    for (int i = 0; i < kPictures; ++i) {
      TImageNode* p = g.AddPicture();
      p->Filename = folder_ + "/pics/IMG_" + std::to_string(i) + ".jpg";
      p->Caption = "Bild " + std::to_string(i) + " am M\xC3\xA4lar & \"See\"";
      p->Description = "Eine Beschreibung\r\nmit zwei Zeilen";
    }
    bool changed = false;
    AssignFileNames(g, changed, false);
    for (TImageNode* p : g.Pictures()) {
      WriteFile(g.ThumbDir() + p->DestThumbFilename, "t");
      WriteFile(g.ImageDir() + p->DestImgFilename, "image");
      p->LastThumbFilename = p->DestThumbFilename;
      p->LastImageFilename = p->DestImgFilename;
      p->LastThumbWidth = 150;
      p->LastThumbHeight = 100;
      p->LastImageWidth = 700;
      p->LastImageHeight = 466;
      p->LastImageFilesize = 5;
    }
    gdf_ = folder_ + "/gallery.gdf";
    SaveGallery(g, gdf_);
    original_ = gdf_ + ".orig";
    std::filesystem::copy_file(gdf_, original_);
  }
  ~Fixture() {
    ShutdownGallerySettings();
    ShutdownProfile();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  // A fresh copy of the definition file, as the user left it.
  const std::string& Gdf() {
    std::filesystem::copy_file(original_, gdf_, std::filesystem::copy_options::overwrite_existing);
    return gdf_;
  }

 private:
  std::string folder_, gdf_, original_;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// The whole program road of an HTML-only run; thumbs per page as argument
// (0: one index page holding every thumbnail).
void BM_HtmlOnlyBuild(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string gdf = f.Gdf();
    state.ResumeTiming();
    TGallery g;
    LoadGallery(g, gdf);
    g.ThumbsPerPage = static_cast<int32_t>(state.range(0));
    if (!HasPictureInfo(g)) state.SkipWithError("picture information missing");
    bool changed = false;
    AssignFileNames(g, changed, false);
    changed = BuildGallery(g, bmHtmlOnly, nullptr) || changed;
    if (changed) SaveGallery(g, gdf);
    benchmark::DoNotOptimize(changed);
  }
  state.counters["pictures"] = kPictures;
  state.counters["time_per_picture"] =
      benchmark::Counter(kPictures, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HtmlOnlyBuild)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The naming step alone on 10,000 pictures with names from the source files,
// all of them with the same base name (the worst case for unique names).
void BM_AssignOriginalNames(benchmark::State& state) {
  TheFixture();
  for (auto _ : state) {
    TGallery g;
    g.NcThumbnails.Middle = g.NcImages.Middle = g.NcImgPages.Middle = nmOriginal;
    for (int i = 0; i < kPictures; ++i) g.AddPicture()->Filename = "/pics/" + std::to_string(i % 10) + "/IMG.jpg";
    bool changed = false;
    AssignFileNames(g, changed, false);
    benchmark::DoNotOptimize(changed);
  }
  state.counters["time_per_picture"] =
      benchmark::Counter(kPictures, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AssignOriginalNames)->Unit(benchmark::kMillisecond);

}  // namespace
