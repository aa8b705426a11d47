#include "gallery/MakeGalleryBib.h"

#include "base/profile.h"
#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "gallery/HtmlText.h"
#include "gallery/ImageInfo.h"
#include "gallery/PictureMaker.h"
#include "gallery/PictureMaking.h"
#include "gallery/PicturePipeline.h"
#include "gallery/TemplateEngine.h"
#include "imaging/model/core/imparallel.h"
#include "platform/files.h"
#include "platform/sysutils.h"

TMaker::TMaker(TGallery& gallery, BuildMode mode, TBuildProgressEvent onProgress, TPictureMaker& pictures)
    : Gallery(gallery),
      Mode(mode),
      OnProgress(std::move(onProgress)),
      StartTime(Now()),
      Pictures(pictures),
      lastCheckpoint_(std::chrono::steady_clock::now()) {}

TMaker::~TMaker() = default;

void TMaker::MarkChanged() {
  Changed = true;
  Dirty = true;
}

void TMaker::ReportStep(const std::string& text, const std::string& argument, int32_t index) {
  if (OnProgress) OnProgress(text, argument, index, TProgressSeverity::Step, Abort);
}

void TMaker::ReportError(const std::string& text, const std::string& argument, int32_t index) {
  if (OnProgress) OnProgress(text, argument, index, TProgressSeverity::Error, Abort);
}

void TMaker::SetStringTracked(std::string& field, const std::string& value) {
  if (field != value) {
    field = value;
    MarkChanged();
  }
}

void TMaker::SetIntTracked(int32_t& field, int32_t value) {
  if (field != value) {
    field = value;
    MarkChanged();
  }
}

void TMaker::SetInt64Tracked(int64_t& field, int64_t value) {
  if (field != value) {
    field = value;
    MarkChanged();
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

namespace {

// True when `made` exists and is older than the source picture: the photo
// was edited (rotated, retouched, replaced) after `made` was made from it.
bool MadeBeforeEdit(const TFileStamp* source, const std::string& made) {
  TFileStamp stamp;
  return source != nullptr && GetFileStamp(made, stamp) && source->ModifiedNs > stamp.ModifiedNs;
}

}  // namespace

void TMaker::CheckStaleParts() {
  const std::string imageDir = Gallery.ImageDir();
  const std::string thumbDir = Gallery.ThumbDir();
  for (TImageNode* p : Gallery.Pictures()) {
    TFileStamp sourceStamp;
    const TFileStamp* source = Mode == bmChangedOnly && GetFileStamp(p->Filename, sourceStamp) ? &sourceStamp : nullptr;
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
                           p->ImageName == p->LastImageFilename && !MadeBeforeEdit(source, path);
      if (!current) {
        p->ImageWidth = p->ImageHeight = 0;
        p->ImageFileSize = 0;
      }
    }
    if (!FileExists(thumbDir + p->ThumbName) || p->ThumbName != p->LastThumbFilename ||
        MadeBeforeEdit(source, thumbDir + p->ThumbName)) {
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
    ReportStep("Lese Metadaten", "", static_cast<int32_t>(i));
    p->Metadata = std::make_unique<TImageInfo>();
    p->Metadata->LoadMetadata(p->Filename);
    p->ExifOrientation = p->Metadata->ExifOrientation;
  }
}

void TMaker::MakePictures() {
  if (Mode == bmHtmlOnly) return;
  const auto& pictures = Gallery.Pictures();
  // With more than one thread the stale pictures are decoded, scaled and
  // encoded several at a time on workers; what is reported, written and
  // recorded still happens here, picture by picture in list order.
  std::unique_ptr<TPicturePipeline> pipeline;
  if (const int32_t threads = ProcessingThreads(); threads > 1 && Pictures.PreparesInParallel()) {
    std::vector<TImageNode*> stale;
    for (TImageNode* p : pictures)
      if (p->ThumbStale || p->ImageStale) stale.push_back(p);
    if (!stale.empty()) pipeline = std::make_unique<TPicturePipeline>(Pictures, std::move(stale), threads);
  }
  for (size_t i = 0; i < pictures.size(); ++i) {
    TImageNode* p = pictures[i];
    const auto position = static_cast<int32_t>(i);
    if (!p->ThumbStale && !p->ImageStale) continue;
    std::unique_ptr<TSourcePicture> source;
    try {
      source = pipeline ? pipeline->Next() : Pictures.LoadPicture(*p);
    } catch (const std::exception& e) {
      ReportError("Fehler beim Lesen von", p->Filename + ": " + e.what(), position);
      continue;
    }
    if (!source) continue;
    if (const std::string warning = source->Warning(); !warning.empty())
      ReportError("Fehler", p->Filename + ": " + warning, position);
    SetIntTracked(p->OriginalWidth, source->Width());
    SetIntTracked(p->OriginalHeight, source->Height());
    if (p->ThumbStale) {
      ReportStep("Erzeuge", p->ThumbName, position);
      if (Abort) return;
      Pictures.MakeThumbnail(*this, *p, position, *source);
    }
    if (p->ImageStale) {
      ReportStep("Erzeuge", p->ImageName, position);
      if (Abort) return;
      Pictures.MakeImage(*this, *p, position, *source);
    }
    source.reset();
    CheckpointWhenDue();
  }
}

void TMaker::CheckpointWhenDue() {
  if (!Dirty || !OnCheckpoint) return;
  const auto now = std::chrono::steady_clock::now();
  if (std::chrono::duration<double>(now - lastCheckpoint_).count() < CheckpointSeconds) return;
  OnCheckpoint();
  Dirty = false;
  lastCheckpoint_ = std::chrono::steady_clock::now();
}

void TMaker::ExpandPage(std::string& text, TImageNode* picture, int32_t page, const std::string& pageName,
                        int32_t index) {
  const TExpandResult result = ExpandTemplate(*this, text, picture, page);
  if (!result.Complete)
    ReportError("Fehler", result.Problem + " in " + pageName + "; der Rest der Seite bleibt unverändert", index);
}

namespace {

// True when writing `path` would replace `file`: the same file, or the same
// name when one of them does not exist yet.
bool SameTarget(const std::string& path, const std::string& file) {
  return !file.empty() && (SameFile(path, file) || SameFileName(path, file));
}

}  // namespace

bool TMaker::RefusesPageTarget(const std::string& path, int32_t index) {
  // A page written over a template would destroy the user's template (and
  // every later page would be made from the expanded text); one written over
  // the definition file or a source picture would destroy the gallery itself.
  const char* what = nullptr;
  if (SameTarget(path, Gallery.TemplateIndex) || SameTarget(path, Gallery.TemplatePage)) {
    what = "a template";
  } else if (SameTarget(path, Gallery.DefinitionFileName)) {
    what = "the gallery definition file";
  } else {
    if (!sources_) sources_ = std::make_unique<TSourceFiles>(Gallery);
    if (sources_->Contains(path)) what = "a source picture";
  }
  if (what == nullptr) return false;
  ReportError("Fehler", "Page \"" + path + "\" would overwrite " + what + "; not written", index);
  return true;
}

bool TMaker::ReadTemplate(const std::string& fileName, std::string& text, int32_t index) {
  const std::string problem = TryLoadTemplate(fileName, text);
  if (problem.empty()) return true;
  if (badTemplates_.insert(fileName).second)
    ReportError("Fehler", "Template \"" + fileName + "\" " + problem + "; keine Seite daraus geschrieben", index);
  return false;
}

bool TMaker::WritePage(const std::string& templateName, const std::string& pageDir, const std::string& name,
                       TImageNode* picture, int32_t page, int32_t index) {
  const std::string path = pageDir + name;
  if (RefusesPageTarget(path, index)) return false;
  std::string text;
  if (!ReadTemplate(templateName, text, index)) return false;
  ExpandPage(text, picture, page, name, index);
  text += "\r\n" + PageTrailerComment();
  try {
    SaveStringToFile(text, path);
  } catch (const EInOutError& e) {
    // The old page stays whole; the next pages may still fit.
    ReportError("Fehler", e.what(), index);
    return false;
  }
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
    ReportStep("Erzeuge Index-Seite " + IntToStr(n), "", -1);
    if (Abort) return;
    WritePage(Gallery.TemplateIndex, pageDir, IndexPageName(Gallery, n), nullptr, n, -1);
  }
}

void TMaker::MakeImagePages() {
  const std::string pageDir = Gallery.PageDir();
  const auto& pictures = Gallery.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    TImageNode* p = pictures[i];
    const auto position = static_cast<int32_t>(i);
    ReportStep("Erzeuge", p->PageName, position);
    if (Abort) return;
    if (WritePage(Gallery.TemplatePage, pageDir, p->PageName, p, 0, position))
      SetStringTracked(p->LastPageFilename, p->PageName);
  }
}

bool BuildGallery(TGallery& gallery, BuildMode mode, const TBuildProgressEvent& onProgress, TPictureMaker* pictures,
                  const TBuildCheckpointEvent& onCheckpoint, double checkpointSeconds) {
  gallery.DestDir = IncludeTrailingPathDelimiter(gallery.DestDir);
  std::unique_ptr<TPictureMaker> own;
  if (pictures == nullptr) {
    own = CreatePictureMaker();
    pictures = own.get();
  }
  TMaker maker(gallery, mode, onProgress, *pictures);
  maker.OnCheckpoint = onCheckpoint;
  maker.CheckpointSeconds = checkpointSeconds;
  try {
    maker.Run();
  } catch (...) {
    // What was made before the failure is recorded, so that "/M" does not
    // make it again; the failure itself still ends the build.
    if (maker.Dirty && onCheckpoint) {
      try {
        onCheckpoint();
      } catch (...) {
      }
    }
    throw;
  }
  return maker.Changed;
}
