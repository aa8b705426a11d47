#include "gallery/RecordCheck.h"

#include <unistd.h>

#include <cerrno>

#include "base/profile.h"
#include "gallery/GalleryBib.h"
#include "gallery/GermanMessages.h"
#include "gallery/HtmlText.h"
#include "gallery/PictureWork.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace {

// Whether a template text asks for a picture's GUID (which is made, and
// recorded, for a picture that has none).
bool AsksForGuid(const std::string& text) { return AnsiUpperCase(text).find("IMGGUID") != std::string::npos; }

bool TemplateAsksForGuid(const std::string& fileName) {
  std::string text;
  return !fileName.empty() && TryLoadTemplate(fileName, text).empty() && AsksForGuid(text);
}

// Whether the build makes the picture's outputs (by the build's own rule)
// and making them would record something new: the recorded values are the
// ones making them gives again unless one is missing or the source is
// another file now.
bool PictureWouldRecord(const TImageNode& p, BuildMode mode, const std::string& imageDir,
                        const std::string& thumbDir) {
  TFileStamp source;
  // A source that cannot be found is not made, and nothing is recorded.
  if (p.Filename.empty() || !GetFileStamp(p.Filename, source)) return false;
  const TStaleOutputs stale = StaleOutputsOf(p, mode, source.Size, source.ModifiedNs, thumbDir, imageDir);
  if (!stale.Thumb && !stale.Image) return false;
  // Making records the source's stamp and size and both outputs.
  const bool sourceRecorded = p.LastSourceFilesize != 0 || p.LastSourceModified != 0;
  return !sourceRecorded || SourceChanged(p, source.Size, source.ModifiedNs) || p.OriginalWidth <= 0 ||
         p.OriginalHeight <= 0 || !ThumbRecorded(p) || !ImageRecorded(p);
}

}  // namespace

std::string DefinitionWriteProblem(const std::string& path) {
  // The checks the replacement makes: the file itself must be writable (a
  // read-only file is never replaced), and its folder must take the
  // temporary file.
  if (IsReadOnlyFile(path)) {
    const int error = ::access(path.c_str(), W_OK) != 0 ? errno : EACCES;
    return "lässt sich nicht schreiben: " + SystemErrorText(error);
  }
  const std::string folder = ExtractFilePath(path).empty() ? std::string(".") : ExtractFileDir(path);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    const int error = errno;
    return "lässt sich nicht schreiben: " + SystemErrorText(error);
  }
  return {};
}

bool RunWouldRecord(const TGallery& g, BuildMode mode) {
  const bool guids = AsksForGuid(g.ThumbCellHtml) || TemplateAsksForGuid(g.TemplateIndex) ||
                     TemplateAsksForGuid(g.TemplatePage);
  const std::string imageDir = g.ImageDir();
  const std::string thumbDir = g.ThumbDir();
  for (const TImageNode* p : g.Pictures()) {
    // Pages are made in every mode.
    if (p->DestPageFilename != p->LastPageFilename) return true;
    if (guids && p->Guid.empty()) return true;
    if (mode != bmHtmlOnly && PictureWouldRecord(*p, mode, imageDir, thumbDir)) return true;
  }
  return false;
}
