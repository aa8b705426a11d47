#include "gallery/RecordCheck.h"

#include <unistd.h>

#include <cerrno>

#include "base/profile.h"
#include "gallery/GalleryBib.h"
#include "gallery/GermanMessages.h"
#include "gallery/HtmlText.h"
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

// Whether making the picture's outputs would record something new, and
// whether a "/M" build is sure to make them: the recorded values are the
// ones making them gives again unless something is missing or the source
// is another file now.
bool PictureWouldRecord(const TImageNode& p, BuildMode mode, const std::string& imageDir,
                        const std::string& thumbDir) {
  TFileStamp source;
  // A source that cannot be found is not made, and nothing is recorded.
  if (p.Filename.empty() || !GetFileStamp(p.Filename, source)) return false;
  const bool unrecordedSource = p.LastSourceFilesize == 0 && p.LastSourceModified == 0;
  const bool otherSource =
      !unrecordedSource && (source.Size != p.LastSourceFilesize || source.ModifiedNs != p.LastSourceModified);
  const bool incomplete = p.DestThumbFilename != p.LastThumbFilename || p.DestImgFilename != p.LastImageFilename ||
                          p.LastThumbWidth <= 0 || p.LastThumbHeight <= 0 || p.LastImageWidth <= 0 ||
                          p.LastImageHeight <= 0 || p.LastImageFilesize <= 0;
  if (!incomplete && !otherSource && !unrecordedSource && p.OriginalWidth > 0 && p.OriginalHeight > 0) return false;
  if (mode == bmFull || incomplete || otherSource) return true;
  // Only the source's stamp or the original size is missing from the
  // record: "/M" makes (and records) the picture only when an output is
  // gone or is not the one recorded.
  const std::string image = imageDir + p.DestImgFilename;
  return !FileExists(thumbDir + p.DestThumbFilename) || !FileExists(image) ||
         GetFileSize64(image) != p.LastImageFilesize;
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
