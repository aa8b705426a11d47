#include "gallery/MakeGalleryBib.h"

#include "base/profile.h"
#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/HtmlText.h"
#include "gallery/ImageInfo.h"
#include "gallery/PictureMaking.h"
#include "gallery/TemplateEngine.h"
#include "platform/files.h"
#include "platform/sysutils.h"

TMaker::TMaker(TGallery& gallery, BuildMode mode, TBuildProgressEvent onProgress, TPictureMaker& pictures)
    : Gallery(gallery), Mode(mode), OnProgress(std::move(onProgress)), StartTime(Now()), Pictures(pictures) {}

void TMaker::ReportProgress(const std::string& text, const std::string& argument, int32_t index) {
  if (OnProgress) OnProgress(text, argument, index, Abort);
}

void TMaker::SetStringTracked(std::string& field, const std::string& value) {
  if (field != value) {
    field = value;
    Changed = true;
  }
}

void TMaker::SetIntTracked(int32_t& field, int32_t value) {
  if (field != value) {
    field = value;
    Changed = true;
  }
}

void TMaker::SetInt64Tracked(int64_t& field, int64_t value) {
  if (field != value) {
    field = value;
    Changed = true;
  }
}

void TMaker::Run() {
  CheckStaleParts();
  ReadAllMetadata();
  MakePictures();
  if (Abort) return;
  MakeIndexPages();
  if (Abort) return;
  MakeImagePages();
}

void TMaker::CheckStaleParts() {
  const std::string imageDir = Gallery.ImageDir();
  const std::string thumbDir = Gallery.ThumbDir();
  for (TImageNode* p : Gallery.Pictures()) {
    p->ThumbName = p->DestThumbFilename;
    p->ImageName = p->DestImgFilename;
    p->PageName = p->DestPageFilename;
    p->ThumbWidth = p->LastThumbWidth;
    p->ThumbHeight = p->LastThumbHeight;
    p->ImageWidth = p->LastImageWidth;
    p->ImageHeight = p->LastImageHeight;
    p->ImageFileSize = p->LastImageFilesize;
    if (Mode == bmFull) {
      p->ThumbWidth = p->ThumbHeight = 0;
      p->ImageWidth = p->ImageHeight = 0;
      p->ImageFileSize = 0;
    }
    if (!p->ImageName.empty()) {
      const std::string path = imageDir + p->ImageName;
      const bool current = FileExists(path) && GetFileSize64(path) == p->ImageFileSize &&
                           p->ImageName == p->LastImageFilename;
      if (!current) {
        p->ImageWidth = p->ImageHeight = 0;
        p->ImageFileSize = 0;
      }
    }
    if (!FileExists(thumbDir + p->ThumbName) || p->ThumbName != p->LastThumbFilename) {
      p->ThumbWidth = p->ThumbHeight = 0;
    }
    p->ImageStale = p->ImageWidth == 0 || p->ImageHeight == 0;
    p->ThumbStale = p->ThumbWidth == 0 || p->ThumbHeight == 0;
  }
}

void TMaker::ReadAllMetadata() {
  const auto& pictures = Gallery.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    TImageNode* p = pictures[i];
    ReportProgress("Lese Metadaten", "", static_cast<int32_t>(i));
    p->Metadata = std::make_unique<TImageInfo>();
    p->Metadata->LoadMetadata(p->Filename);
  }
}

void TMaker::MakePictures() {
  if (Mode == bmHtmlOnly) return;
  const auto& pictures = Gallery.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    TImageNode* p = pictures[i];
    const auto position = static_cast<int32_t>(i);
    if (!p->ThumbStale && !p->ImageStale) continue;
    std::unique_ptr<TSourcePicture> source;
    try {
      source = Pictures.LoadPicture(*p);
    } catch (const std::exception& e) {
      ReportProgress("Fehler beim Lesen von", p->Filename + ": " + e.what(), position);
      continue;
    }
    if (!source) continue;
    if (const std::string warning = source->Warning(); !warning.empty())
      ReportProgress("Fehler", p->Filename + ": " + warning, position);
    SetIntTracked(p->OriginalWidth, source->Width());
    SetIntTracked(p->OriginalHeight, source->Height());
    if (p->ThumbStale) {
      ReportProgress("Erzeuge", p->ThumbName, position);
      if (Abort) return;
      Pictures.MakeThumbnail(*this, *p, position, *source);
    }
    if (p->ImageStale) {
      ReportProgress("Erzeuge", p->ImageName, position);
      if (Abort) return;
      Pictures.MakeImage(*this, *p, position, *source);
    }
  }
}

void TMaker::ExpandPage(std::string& text, TImageNode* picture, int32_t page, const std::string& pageName,
                        int32_t index) {
  const TExpandResult result = ExpandTemplate(*this, text, picture, page);
  if (!result.Complete)
    ReportProgress("Fehler", result.Problem + " in " + pageName + "; der Rest der Seite bleibt unverändert", index);
}

bool TMaker::RefusesTemplateTarget(const std::string& path, int32_t index) {
  // A page written over one of the templates would destroy the user's
  // template, and every later page would be made from the expanded text.
  if (!SameFile(path, Gallery.TemplateIndex) && !SameFile(path, Gallery.TemplatePage)) return false;
  ReportProgress("Fehler", "Page \"" + path + "\" would overwrite a template; not written", index);
  return true;
}

void TMaker::MakeIndexPages() {
  if (Gallery.DestIndexFilename.empty()) return;
  const int32_t count = Gallery.PictureCount();
  const int32_t perPage = Gallery.ThumbsPerPage;
  if (perPage <= 0) PageCount = 1;
  else PageCount = count / perPage + (count % perPage > 0 ? 1 : 0);
  const std::string pageDir = Gallery.PageDir();
  for (int32_t n = 1; n <= PageCount; ++n) {
    ReportProgress("Erzeuge Index-Seite " + IntToStr(n), "", -1);
    if (Abort) return;
    const std::string name = IndexPageName(Gallery, n);
    if (RefusesTemplateTarget(pageDir + name, -1)) continue;
    std::string text = LoadFileToString(Gallery.TemplateIndex);
    ExpandPage(text, nullptr, n, name, -1);
    text += "\r\n" + PageTrailerComment();
    SaveStringToFile(text, pageDir + name);
  }
}

void TMaker::MakeImagePages() {
  const std::string pageDir = Gallery.PageDir();
  const auto& pictures = Gallery.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    TImageNode* p = pictures[i];
    const auto position = static_cast<int32_t>(i);
    ReportProgress("Erzeuge", p->PageName, position);
    if (Abort) return;
    if (RefusesTemplateTarget(pageDir + p->PageName, position)) continue;
    std::string text = LoadFileToString(Gallery.TemplatePage);
    ExpandPage(text, p, 0, p->PageName, position);
    text += "\r\n" + PageTrailerComment();
    SaveStringToFile(text, pageDir + p->PageName);
    SetStringTracked(p->LastPageFilename, p->PageName);
  }
}

bool BuildGallery(TGallery& gallery, BuildMode mode, const TBuildProgressEvent& onProgress, TPictureMaker* pictures) {
  gallery.DestDir = IncludeTrailingPathDelimiter(gallery.DestDir);
  std::unique_ptr<TPictureMaker> own;
  if (pictures == nullptr) {
    own = CreatePictureMaker();
    pictures = own.get();
  }
  TMaker maker(gallery, mode, onProgress, *pictures);
  maker.Run();
  return maker.Changed;
}
