#include "gallery/MakeGalleryBib.h"

#include <algorithm>
#include <cctype>

#include "base/profile.h"
#include "gallery/FileNaming.h"
#include "gallery/FolderLinks.h"
#include "gallery/GalleryBib.h"
#include "gallery/GermanMessages.h"
#include "gallery/HtmlText.h"
#include "gallery/ImageInfo.h"
#include "gallery/InputSurvey.h"
#include "gallery/PictureFile.h"
#include "gallery/PictureMakerInterface.h"
#include "gallery/PicturePipeline.h"
#include "gallery/ReadFailureText.h"
#include "gallery/SourceFiles.h"
#include "gallery/TemplateEngine.h"
#include "imaging/model/core/imparallel.h"
#include "platform/files.h"
#include "platform/sysutils.h"

TMaker::TMaker(TGallery& gallery, BuildMode mode, TBuildProgressEvent onProgress, TPictureMaker& pictures)
    : TBuildRecord(gallery, std::move(onProgress)), Mode(mode), Pictures(pictures) {}

TMaker::~TMaker() = default;

void TMaker::Run() {
  lastCheckpointMs_ = CheckpointClock().NowMs();
  for (const std::string& warning : UnreachableFolderWarnings(Gallery)) ReportStep("Warnung", warning, -1);
  CheckTemplates();
  CheckStaleParts();
  ReadAllMetadata();
  if (Abort) return;
  MakePictures();
  if (Abort) return;
  WarnOfMissingImages();
  MakeIndexPages();
  if (Abort) return;
  MakeImagePages();
}

void TMaker::CheckStaleParts() {
  const std::string imageDir = Gallery.ImageDir();
  const std::string thumbDir = Gallery.ThumbDir();
  const auto& pictures = Gallery.Pictures();
  Work.clear();
  Work.resize(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    TImageNode* p = pictures[i];
    TPictureWork& w = Work[i];
    w.Picture = p;
    TFileStamp sourceStamp;
    const bool haveSource = GetFileStamp(p->Filename, sourceStamp);
    w.SourceFileSize = haveSource ? sourceStamp.Size : -1;
    w.SourceModified = haveSource ? sourceStamp.ModifiedNs : 0;
    w.ThumbName = p->DestThumbFilename;
    w.ImageName = p->DestImgFilename;
    w.PageName = p->DestPageFilename;
    // The recorded outputs count as made while they are on disk as recorded
    // and the source has not changed since; a full build makes all again.
    const TStaleOutputs stale = StaleOutputsOf(*p, Mode, w.SourceFileSize, w.SourceModified, thumbDir, imageDir);
    w.ThumbStale = stale.Thumb;
    w.ImageStale = stale.Image;
  }
}

void TMaker::ReadAllMetadata() {
  const auto& pictures = Gallery.Pictures();
  if (Work.size() != pictures.size()) CheckStaleParts();
  for (size_t i = 0; i < pictures.size(); ++i) {
    TPictureWork& w = Work[i];
    ReportStep("Lese Metadaten", "", static_cast<int32_t>(i));
    if (Abort) return;
    w.Metadata = std::make_unique<TImageInfo>();
    w.Metadata->LoadMetadata(w.Picture->Filename);
    w.ExifOrientation = w.Metadata->ExifOrientation;
  }
}

void TMaker::ReportUnreadableSource(const TImageNode& p, const std::string& reason, int32_t position) {
  // An <image> without a file has nothing that could be read.
  if (p.Filename.empty()) ReportError("Fehler", kNoFilenameText, position);
  else ReportError("Fehler beim Lesen von", p.Filename + ": " + reason, position);
}

void TMaker::CheckSourceOf(const TImageNode& p, int32_t position) {
  if (const std::string problem = Pictures.SourceProblem(p); !problem.empty())
    ReportUnreadableSource(p, problem, position);
}

void TMaker::MakePictures() {
  const auto& pictures = Gallery.Pictures();
  if (Mode == bmHtmlOnly) {
    // Nothing is loaded, yet a source that is gone is named as in a full
    // build: its pages lose what only the file can give.
    for (size_t i = 0; i < pictures.size(); ++i) CheckSourceOf(*pictures[i], static_cast<int32_t>(i));
    return;
  }
  // The working state comes from the stale check, which Run makes first.
  if (Work.size() != pictures.size()) CheckStaleParts();
  // Each stale picture is prepared (decoded, scaled, encoded), here or, with
  // more than one thread, several at a time on workers; what is reported,
  // written and recorded happens here, picture by picture in list order.
  std::unique_ptr<TPicturePipeline> pipeline;
  if (const int32_t threads = ProcessingThreads(); threads > 1 && Pictures.PreparesInParallel()) {
    std::vector<const TPictureWork*> stale;
    for (const TPictureWork& w : Work)
      if (w.ThumbStale || w.ImageStale) stale.push_back(&w);
    if (!stale.empty()) pipeline = std::make_unique<TPicturePipeline>(Pictures, std::move(stale), threads);
  }
  for (size_t i = 0; i < pictures.size(); ++i) {
    TImageNode* p = pictures[i];
    const TPictureWork& w = Work[i];
    const auto position = static_cast<int32_t>(i);
    if (!w.ThumbStale && !w.ImageStale) {
      CheckSourceOf(*p, position);
      continue;
    }
    std::unique_ptr<TSourcePicture> source;
    try {
      source = pipeline ? pipeline->Next() : Pictures.PreparePicture(w);
    } catch (const std::exception& e) {
      ReportUnreadableSource(*p, GermanReason(e), position);
      continue;
    }
    if (!source) continue;
    if (const TGraphicReadFailure damage = source->Damage(); !damage.Empty())
      ReportError("Fehler", p->Filename + ": " + GermanReadDamage(damage), position);
    // The one place a build records the picture's size as loaded.
    SetIntTracked(p->OriginalWidth, source->Width());
    SetIntTracked(p->OriginalHeight, source->Height());
    // The source as it was before it was decoded: an edit made since is
    // seen by the next "/M".
    if (w.SourceFileSize >= 0) {
      SetInt64Tracked(p->LastSourceFilesize, w.SourceFileSize);
      SetInt64Tracked(p->LastSourceModified, w.SourceModified);
    }
    if (w.ThumbStale) {
      ReportStep("Erzeuge", w.ThumbName, position);
      if (Abort) return;
      Pictures.MakeThumbnail(*this, w, position, *source);
    }
    if (w.ImageStale) {
      ReportStep("Erzeuge", w.ImageName, position);
      if (Abort) return;
      Pictures.MakeImage(*this, w, position, *source);
    }
    source.reset();
    CheckpointWhenDue();
  }
}

Clock& TMaker::CheckpointClock() const {
  return CheckpointRule.Timer != nullptr ? *CheckpointRule.Timer : CurrentClock();
}

void TMaker::CheckpointWhenDue() {
  ++picturesSinceCheckpoint_;
  if (!Dirty || !OnCheckpoint) return;
  Clock& clock = CheckpointClock();
  const uint64_t now = clock.NowMs();
  const bool timeDue = static_cast<double>(now - lastCheckpointMs_) >= CheckpointRule.Seconds * 1000.0;
  const int32_t pictures = std::max(CheckpointRule.Pictures, Gallery.PictureCount() / kCheckpointShare);
  if (!timeDue && picturesSinceCheckpoint_ < pictures) return;
  OnCheckpoint();
  Dirty = false;
  picturesSinceCheckpoint_ = 0;
  lastCheckpointMs_ = clock.NowMs();
}

bool TMaker::ExpandPage(std::string& text, TImageNode* picture, int32_t page, const std::string& pageName,
                        int32_t index) {
  const TExpandResult result = ExpandTemplate(*this, text, picture, page);
  for (const TRepeatedPlaceholder& repeated : result.Repeated) {
    // Said once per picture and name, though its pages and cells show it
    // again.
    if (!repeatedReported_.emplace(repeated.Picture, repeated.Name).second) continue;
    const TImageNode* owner = repeated.Picture;
    const std::string name = owner == nullptr || owner->Filename.empty() ? std::string() : owner->Filename + ": ";
    ReportStep("Warnung",
               name + "der Platzhalter " + repeated.Name +
                   " steht in seinem eigenen Wert und wird dort so gezeigt, wie er geschrieben ist, statt noch "
                   "einmal ersetzt zu werden",
               owner != nullptr ? owner->Position() : -1);
  }
  if (result.Stopped) {
    // An unfinished page is not written over the old one; the run says
    // that it was stopped.
    Abort = true;
    return false;
  }
  if (!result.Complete)
    ReportError("Fehler", result.Problem + " in " + pageName + "; der Rest der Seite bleibt unverändert", index);
  return true;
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
    what = "ein Template";
  } else if (SameTarget(path, Gallery.DefinitionFileName)) {
    what = "die Galerie-Datei";
  } else {
    if (!sources_) sources_ = std::make_unique<TSourceFiles>(Gallery);
    if (sources_->Contains(path)) what = "ein Quellbild";
  }
  if (what == nullptr) return false;
  ReportError("Fehler", "Die Seite \"" + path + "\" würde " + what + " überschreiben und wird nicht geschrieben",
              index);
  return true;
}

void TMaker::WarnOfMissingImages() {
  const auto& pictures = Gallery.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    const TImageNode& p = *pictures[i];
    const bool thumb = ThumbnailMade(p), image = DisplayImageMade(p);
    if (thumb && image) continue;
    const char* what = !thumb && !image ? "Thumbnail und Anzeigebild fehlen" : !thumb ? "Thumbnail fehlt" : "Anzeigebild fehlt";
    const std::string name = p.Filename.empty() ? std::string() : p.Filename + ": ";
    ReportStep("Warnung", name + what + "; die Seiten zeigen an seiner Stelle kein Bild", static_cast<int32_t>(i));
  }
}

bool TMaker::ReadTemplate(const std::string& fileName, std::string& text, int32_t index) {
  const std::string problem = TryLoadTemplate(fileName, text);
  if (problem.empty()) {
    if (checkedTemplates_.insert(fileName).second) WarnOfBrokenPlaceholders("Template \"" + fileName + "\"", text);
    return true;
  }
  if (badTemplates_.insert(fileName).second) ReportError("Fehler", TemplateProblemText(fileName, problem), index);
  return false;
}

void TMaker::CheckTemplates() {
  // Said before the first picture is made, not after the last one: the
  // pictures are still made, so that a "/M" after the mend only writes pages.
  for (const std::string* name : {&Gallery.TemplateIndex, &Gallery.TemplatePage}) {
    if (name->empty() || badTemplates_.count(*name) != 0) continue;
    std::string text;
    if (const std::string problem = TryLoadTemplate(*name, text); !problem.empty()) {
      badTemplates_.insert(*name);
      ReportError("Fehler", TemplateProblemText(*name, problem), -1);
    }
  }
  // The index pages come first, and must not link to pages never made.
  PicturePagesNotMade = Gallery.TemplatePage.empty() || badTemplates_.count(Gallery.TemplatePage) != 0;
  // Nor must the picture pages link to index pages never made.
  IndexPagesNotMade = Gallery.TemplateIndex.empty() || badTemplates_.count(Gallery.TemplateIndex) != 0;
}

bool TMaker::WritePage(const std::string& templateName, const std::string& pageDir, const std::string& name,
                       TImageNode* picture, int32_t page, int32_t index) {
  const std::string path = pageDir + name;
  if (RefusesPageTarget(path, index)) return false;
  std::string text;
  if (!ReadTemplate(templateName, text, index)) return false;
  if (!ExpandPage(text, picture, page, name, index)) return false;
  text += "\r\n" + PageTrailerComment();
  try {
    SaveStringToFile(text, path, Spellings.get());
  } catch (const EInOutError& e) {
    // The old page stays whole; the next pages may still fit.
    ReportError("Fehler", GermanReason(e), index);
    return false;
  }
  return true;
}

namespace {

// A template whose every other line is cut (a binary file taken for one)
// would fill the console: each text names this many places at most.
constexpr size_t kMaxBrokenPlaceholderWarnings = 10;

// The name of a placeholder as the scan cut it ("##IMGINDEX format=\"##"):
// its first word, when that is a plain name; empty when it is anything
// else. A template's bytes never reach the console.
std::string PlainPlaceholderName(const std::string& cut) {
  constexpr size_t kMaxName = 40;
  size_t end = 2;
  while (end < cut.size() && end - 2 <= kMaxName) {
    const auto c = static_cast<unsigned char>(cut[end]);
    if (!std::isalnum(c) && c != '-' && c != '_') break;
    ++end;
  }
  const bool ends = end == cut.size() || static_cast<unsigned char>(cut[end]) <= 32 || cut[end] == '#';
  if (end == 2 || end - 2 > kMaxName || !ends) return {};
  return cut.substr(2, end - 2);
}

}  // namespace

void TMaker::WarnOfBrokenPlaceholders(const std::string& source, const std::string& text) {
  const std::vector<TBrokenPlaceholder> broken = FindBrokenPlaceholders(text);
  for (size_t i = 0; i < broken.size() && i < kMaxBrokenPlaceholderWarnings; ++i) {
    const TBrokenPlaceholder& b = broken[i];
    const std::string name = PlainPlaceholderName(b.Text);
    const std::string where = source + ", Zeile " + IntToStr(b.Line) + ": ";
    if (b.Kind == TPlaceholderBreak::NotClosed) {
      ReportStep("Warnung",
                 where + (name.empty() ? std::string("einem Platzhalter") : "dem Platzhalter " + name) +
                     " fehlt das schließende \"##\"" +
                     (b.EndLine > 0 ? "; alles bis zum nächsten \"##\" (Zeile " + IntToStr(b.EndLine) +
                                          ") wird als ein Platzhalter gelesen, und die Platzhalter danach kommen "
                                          "verschoben heraus"
                                    : ", und er erscheint als Text auf der Seite"),
                 -1);
      continue;
    }
    ReportStep("Warnung",
               where + "ein \"##\" in einem Attributwert beendet " +
                   (name.empty() ? std::string("einen Platzhalter") : "den Platzhalter " + name) +
                   " vorzeitig, und der Rest erscheint als Text auf der Seite (in Zahlenformaten \"#,0\" statt "
                   "\"#,##0\" schreiben)",
               -1);
  }
  if (broken.size() > kMaxBrokenPlaceholderWarnings)
    ReportStep("Warnung",
               source + ": " + IntToStr(static_cast<int64_t>(broken.size() - kMaxBrokenPlaceholderWarnings)) +
                   " weitere solche Stellen",
               -1);
}

void TMaker::MakeIndexPages() {
  WarnOfBrokenPlaceholders("thumb-cell-html", Gallery.ThumbCellHtml);
  if (Gallery.DestIndexFilename.empty()) return;
  PageCount = IndexPageCount(Gallery);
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
  if (Work.size() != pictures.size()) CheckStaleParts();
  for (size_t i = 0; i < pictures.size(); ++i) {
    TImageNode* p = pictures[i];
    const std::string& pageName = Work[i].PageName;
    const auto position = static_cast<int32_t>(i);
    ReportStep("Erzeuge", pageName, position);
    if (Abort) return;
    if (WritePage(Gallery.TemplatePage, pageDir, pageName, p, 0, position))
      SetStringTracked(p->LastPageFilename, pageName);
  }
}

bool BuildGallery(TGallery& gallery, BuildMode mode, const TBuildProgressEvent& onProgress, TPictureMaker* pictures,
                  const TBuildCheckpointEvent& onCheckpoint, const TCheckpointRule& checkpointRule,
                  const std::atomic<bool>* interrupted) {
  gallery.DestDir = IncludeTrailingPathDelimiter(gallery.DestDir);
  std::unique_ptr<TPictureMaker> own;
  if (pictures == nullptr) {
    own = CreatePictureMaker();
    pictures = own.get();
  }
  TMaker maker(gallery, mode, onProgress, *pictures);
  maker.OnCheckpoint = onCheckpoint;
  maker.CheckpointRule = checkpointRule;
  maker.Interrupted = interrupted;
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
