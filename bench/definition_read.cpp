// Reads one gallery definition file as qrcl does at start and prints what
// it found, so that bench/definition_read.sh can set the process's time and
// peak resident size (GNU time) beside the file's size and line lengths.
// Prints one line: "pictures=<n> warnings=<n> recoveries=<n>".
//
//   definition_read FILE
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/profile.h"
#include "gallery/Bib.h"
#include "gallery/GalleryBib.h"
#include "gallery/GalleryFile.h"
#include "platform/formatting.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: definition_read FILE\n");
    return 2;
  }
  // As qrcl starts: the profile defaults a gallery is made with.
  StartupFormatSettings();
  StartupProfile();
  StartupGallerySettings();
  TGallery gallery;
  int64_t warnings = 0;
  int64_t recoveries = 0;
  std::string failure;
  const bool ok = LoadGallery(gallery, argv[1], [&](const std::string&) { ++warnings; }, &recoveries, &failure);
  if (!ok) {
    std::fprintf(stderr, "%s %s\n", argv[1], failure.c_str());
    return 1;
  }
  std::printf("pictures=%zu warnings=%lld recoveries=%lld\n", gallery.Pictures().size(),
              static_cast<long long>(warnings), static_cast<long long>(recoveries));
  return 0;
}
