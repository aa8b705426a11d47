// fuzz-link: qrcl_gallery
// Page templates from arbitrary bytes, expanded for an index page and for a
// picture page of a small gallery: every expansion ends, within its budget.
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "base/profile.h"
#include "fuzz_support.h"
#include "gallery/Bib.h"
#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/ImageInfo.h"
#include "gallery/MakeGalleryBib.h"
#include "gallery/PictureMakerInterface.h"
#include "gallery/TemplateEngine.h"

namespace {

TGallery& Gallery() {
  static TGallery* gallery = [] {
    const std::string& folder = ScratchFolder("qrcl-template-fuzz-");
    ::setenv("QRCL_INI", (folder + "/qrcl.ini").c_str(), 1);
    StartupProfile();
    StartupGallerySettings();
    static TGallery g;
    g.GalleryName = "Fuzz & <Galerie>";
    g.ThumbsPerPage = 2;
    for (int i = 0; i < 3; ++i) {
      TImageNode* p = g.AddPicture();
      p->Filename = folder + "/pic" + std::to_string(i) + ".jpg";
      p->Caption = i == 1 ? "a ## b ##" : "Bild \xC3\xA4 " + std::to_string(i);
    }
    bool changed = false;
    AssignFileNames(g, changed, false);
    return &g;
  }();
  return *gallery;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGallery& gallery = Gallery();
  const std::string input(reinterpret_cast<const char*>(data), size);
  auto pictures = CreatePictureMaker();
  TMaker maker(gallery, bmHtmlOnly, nullptr, *pictures);
  maker.PageCount = 2;
  // The build's working state: page names and metadata of every picture.
  for (TImageNode* p : gallery.Pictures()) {
    TPictureWork& w = maker.Work.emplace_back();
    w.Picture = p;
    w.PageName = p->DestPageFilename;
    w.Metadata = std::make_unique<TImageInfo>();
    w.Metadata->AddError("FUZZ", "a ## b");
  }
  gallery.ThumbCellHtml = input;
  std::string text = input;
  ExpandTemplate(maker, text, nullptr, 1);
  gallery.ThumbCellHtml = "<td>##CAPTION##</td>";
  text = input;
  ExpandTemplate(maker, text, gallery.PictureAt(1), 0);
  return 0;
}
