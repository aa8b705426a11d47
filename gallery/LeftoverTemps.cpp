#include "gallery/LeftoverTemps.h"

#include <map>
#include <vector>

#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "platform/files.h"

int RemoveLeftoverTemps(const TGallery& g, const std::string& definitionFile, int64_t runStartNs) {
  // The gallery's own files, by the folder they lie in. Folders named in
  // two ways are two entries: each removal looks for its own names only.
  std::map<std::string, std::vector<std::string>> names;
  names[ExtractFileDir(definitionFile)].push_back(ExtractFileName(definitionFile));
  std::vector<std::string>& pages = names[g.PageDir()];
  std::vector<std::string>& thumbs = names[g.ThumbDir()];
  std::vector<std::string>& images = names[g.ImageDir()];
  const int32_t indexPages = IndexPageCount(g);
  for (int32_t n = 1; n <= indexPages; ++n) pages.push_back(IndexPageName(g, n));
  for (const TImageNode* p : g.Pictures()) {
    pages.insert(pages.end(), {p->DestPageFilename, p->LastPageFilename});
    thumbs.insert(thumbs.end(), {p->DestThumbFilename, p->LastThumbFilename});
    images.insert(images.end(), {p->DestImgFilename, p->LastImageFilename});
  }
  int removed = 0;
  for (const auto& [folder, targets] : names)
    removed += RemoveStaleReplacementTemps(folder, runStartNs, kOutputTempMarker, targets);
  return removed;
}
