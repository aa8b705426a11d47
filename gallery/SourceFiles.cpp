#include "gallery/SourceFiles.h"

#include <sys/stat.h>

#include "gallery/GalleryBib.h"
#include "platform/files.h"

namespace {

// The device and inode of the file at `path` (links followed); false when
// there is none.
bool SourceIdentity(const std::string& path, std::pair<uint64_t, uint64_t>& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

}  // namespace

TSourceFiles::TSourceFiles(const TGallery& gallery) : gallery_(&gallery), count_(gallery.PictureCount()) {
  for (const TImageNode* p : gallery.Pictures()) {
    if (p->Filename.empty()) continue;
    std::pair<uint64_t, uint64_t> id;
    if (SourceIdentity(p->Filename, id)) identities_[id].push_back(p->Filename);
    names_.insert(ExpandFileName(p->Filename));
  }
}

bool TSourceFiles::Contains(const std::string& path) const {
  std::pair<uint64_t, uint64_t> id;
  if (!SourceIdentity(path, id)) return names_.count(ExpandFileName(path)) != 0;
  // The path itself is a source's name, whatever file is there now.
  if (names_.count(ExpandFileName(path)) != 0) return true;
  const auto known = identities_.find(id);
  if (known == identities_.end()) return false;
  // A source that still is this file; one that is gone or was replaced
  // left its inode to whatever file has it now.
  for (const std::string& source : known->second) {
    std::pair<uint64_t, uint64_t> now;
    if (SourceIdentity(source, now) && now == id) return true;
  }
  return false;
}

bool TSourceFiles::Guards(const TGallery& gallery) const {
  return gallery_ == &gallery && count_ == gallery.PictureCount();
}
