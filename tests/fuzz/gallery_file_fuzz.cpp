// fuzz-link: qrcl_gallery
// Gallery definition files from arbitrary bytes: loading never fails in an
// uncontrolled way, and the loaded gallery can be named, written and have
// its pages expanded.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/profile.h"
#include "gallery/Bib.h"
#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery/MakeGalleryBib.h"
#include "gallery/PictureMaking.h"
#include "gallery/TemplateEngine.h"

namespace {

std::string g_folder;

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

void StartOnce() {
  if (!g_folder.empty()) return;
  g_folder = (std::filesystem::temp_directory_path() / ("qrcl-gallery-fuzz-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(g_folder);
  std::atexit(RemoveFolder);
  ::setenv("QRCL_INI", (g_folder + "/qrcl.ini").c_str(), 1);
  StartupProfile();
  StartupGallerySettings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOnce();
  const std::string path = g_folder + "/g.gdf";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  TGallery gallery;
  LoadGallery(gallery, path, [](const std::string&) {});
  (void)HasPictureInfo(gallery);
  bool changed = false;
  AssignFileNames(gallery, changed, false);
  (void)GalleryXml(gallery);
  auto pictures = CreatePictureMaker();
  TMaker maker(gallery, bmHtmlOnly, nullptr, *pictures);
  maker.PageCount = 2;
  const std::string page =
      "##GALLERYNAME## ##GALLERYDESCRIPTION## ##THUMBS## ##PAGEPREVLINK text='x'## ##FIRST## ##LAST##";
  const std::string picturePage =
      "##CAPTION## ##DESCRIPTION## ##IMAGE## ##NEXTTHUMB## ##PREVTHUMB## ##BACKLINK## ##OVERVIEW## ##IMGWIDTH mul='0.5'##";
  std::string text = page;
  ExpandTemplate(maker, text, nullptr, 1);
  int shown = 0;
  for (TImageNode* p : gallery.Pictures()) {
    if (++shown > 8) break;
    p->PageName = p->DestPageFilename;
    text = picturePage;
    ExpandTemplate(maker, text, p, 0);
  }
  return 0;
}
