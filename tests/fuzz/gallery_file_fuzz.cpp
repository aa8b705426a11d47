// fuzz-link: qrcl_gallery
// Gallery definition files from arbitrary bytes: loading never fails in an
// uncontrolled way, and the loaded gallery can be named, written and have
// its pages expanded; the bytes taken for a template are scanned for broken
// placeholders.
#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "base/profile.h"
#include "fuzz_support.h"
#include "gallery/Bib.h"
#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "gallery/MakeGalleryBib.h"
#include "gallery/PictureMakerInterface.h"
#include "gallery/TemplateEngine.h"

namespace {

// The scratch folder, with the settings file in it read once.
const std::string& StartOnce() {
  static const std::string folder = [] {
    const std::string f = ScratchFolder("qrcl-gallery-fuzz-");
    ::setenv("QRCL_INI", (f + "/qrcl.ini").c_str(), 1);
    StartupProfile();
    StartupGallerySettings();
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = StartOnce() + "/g.gdf";
  if (!InputToFile(path, data, size)) return 0;
  TGallery gallery;
  int64_t recoveries = 0;
  const bool loaded = LoadGallery(gallery, path, [](const std::string&) {}, &recoveries);
  if (loaded && recoveries == 0) {
    // A file read as written is written back so that it reads back the
    // same: a second rewrite changes nothing.
    const std::string once = GalleryXml(gallery);
    if (InputToFile(path, reinterpret_cast<const uint8_t*>(once.data()), once.size())) {
      TGallery again;
      int64_t again_recoveries = 0;
      if (!LoadGallery(again, path, [](const std::string&) {}, &again_recoveries) || GalleryXml(again) != once) {
        fprintf(stderr, "ROUNDTRIP\n%s\n----\n%s\n", once.c_str(), GalleryXml(again).c_str());
        abort();
      }
    }
  }
  // The same bytes taken for a template: the scan for broken placeholders
  // finds each place once and never reads past the text.
  (void)FindBrokenPlaceholders(std::string(reinterpret_cast<const char*>(data), size));
  (void)FindBrokenPlaceholders(gallery.ThumbCellHtml);
  (void)HasPictureInfo(gallery);
  bool changed = false;
  AssignFileNames(gallery, changed, false);
  (void)GalleryXml(gallery);
  auto pictures = CreatePictureMaker();
  TMaker maker(gallery, bmHtmlOnly, nullptr, *pictures);
  maker.PageCount = 2;
  maker.Work.resize(gallery.Pictures().size());
  for (size_t i = 0; i < maker.Work.size(); ++i) maker.Work[i].Picture = gallery.Pictures()[i];
  const std::string page =
      "##GALLERYNAME## ##GALLERYDESCRIPTION## ##THUMBS## ##PAGEPREVLINK text='x'## ##FIRST## ##LAST##";
  const std::string picturePage =
      "##CAPTION## ##DESCRIPTION## ##IMAGE## ##NEXTTHUMB## ##PREVTHUMB## ##BACKLINK## ##OVERVIEW## ##IMGWIDTH mul='0.5'##";
  std::string text = page;
  ExpandTemplate(maker, text, nullptr, 1);
  int shown = 0;
  for (TImageNode* p : gallery.Pictures()) {
    if (++shown > 8) break;
    maker.Work[static_cast<size_t>(p->Position())].PageName = p->DestPageFilename;
    text = picturePage;
    ExpandTemplate(maker, text, p, 0);
  }
  return 0;
}
