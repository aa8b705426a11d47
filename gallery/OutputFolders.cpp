#include "gallery/OutputFolders.h"

#include <unistd.h>

#include <cerrno>

#include "gallery/GalleryBib.h"
#include "gallery/GermanMessages.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace {

// Empty when `folder` exists (made now if need be) and may be written to;
// else the message naming the folder and the reason.
std::string FolderProblem(const std::string& folder) {
  const std::string name = ExcludeTrailingPathDelimiter(folder);
  if (!DirectoryExists(name)) {
    errno = 0;
    if (!ForceDirectories(name)) {
      // Something other than a folder stands in the way (the folder itself
      // or one above it).
      const int error = errno == EEXIST ? ENOTDIR : errno;
      return "Verzeichnis \"" + name + "\" lässt sich nicht anlegen: " + SystemErrorText(error);
    }
  }
  if (::access(name.c_str(), W_OK | X_OK) != 0) {
    const int error = errno;
    return "In das Verzeichnis \"" + name + "\" kann nicht geschrieben werden: " + SystemErrorText(error);
  }
  return {};
}

}  // namespace

std::vector<std::string> PrepareOutputFolders(const TGallery& gallery, bool pictures) {
  std::vector<std::string> folders = {gallery.PageDir()};
  if (pictures) {
    folders.push_back(gallery.ThumbDir());
    folders.push_back(gallery.ImageDir());
  }
  std::vector<std::string> seen, failed, problems;
  for (const std::string& folder : folders) {
    const std::string name = ExpandFileName(ExcludeTrailingPathDelimiter(folder));
    bool known = false;
    for (const std::string& s : seen) known = known || s == name;
    // A folder inside one already reported fails for the same reason.
    for (const std::string& f : failed) known = known || name.rfind(f + "/", 0) == 0;
    if (known) continue;
    seen.push_back(name);
    std::string problem = FolderProblem(folder);
    if (problem.empty()) continue;
    failed.push_back(name);
    problems.push_back(std::move(problem));
  }
  return problems;
}
