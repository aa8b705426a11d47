// The build driver: one TMaker carries out one build of a gallery (stale
// check, metadata, pictures, index pages, picture pages), reports every step
// through a progress callback and records what it wrote in the pictures.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "gallery/Bib.h"
#include "gallery/BuildRecord.h"
#include "gallery/PictureMakerInterface.h"
#include "platform/clock.h"

class TGallery;
class TImageNode;
class TSourceFiles;

// Records what the build has made so far (the program writes the definition
// file back); called during long builds and when an exception ends one.
using TBuildCheckpointEvent = std::function<void()>;

// A long build writes what it made back at least this often (seconds) or
// after this many pictures, whichever comes first: a run that is killed
// loses no more than that.
inline constexpr double kCheckpointSeconds = 10;
inline constexpr int32_t kCheckpointPictures = 50;
// The definition file grows with the gallery, and so does each writing of
// it: a gallery of more than kCheckpointPictures x kCheckpointShare pictures
// is written back after every kCheckpointShare-th part of its pictures
// instead, so that writing back stays a fixed share of a build rather than
// growing with the square of the gallery.
inline constexpr int32_t kCheckpointShare = 20;

// When a build writes back what it made: after a picture, once Seconds have
// passed on Timer (the process's clock when nullptr) or Pictures pictures
// (or the gallery's kCheckpointShare-th part, when that is more) were made
// since the last time (or the start).
struct TCheckpointRule {
  double Seconds = kCheckpointSeconds;
  int32_t Pictures = kCheckpointPictures;
  Clock* Timer = nullptr;  // not owned
};

// The build's record (Gallery, OnProgress, Abort, Changed, StartTime,
// PageCount, each picture's working state, the tracked setters) is what
// picture making and the template engine are given of it.
class TMaker final : public TBuildRecord {
 public:
  // `pictures` makes thumbnails and display images; it is borrowed.
  TMaker(TGallery& gallery, BuildMode mode, TBuildProgressEvent onProgress, TPictureMaker& pictures);
  ~TMaker();

  BuildMode Mode;
  TPictureMaker& Pictures;
  // Called after a picture when a recorded value changed since the last
  // checkpoint and CheckpointRule says it is due; may be unassigned.
  TBuildCheckpointEvent OnCheckpoint;
  TCheckpointRule CheckpointRule;

  void Run();

  // Reports each template that cannot serve, once, before anything is made.
  void CheckTemplates();
  void CheckStaleParts();
  void ReadAllMetadata();
  void MakePictures();
  void MakeIndexPages();
  void MakeImagePages();

 private:
  // Expands a page template into `text`, reports a stopped expansion and,
  // once per picture and name, a placeholder shown as written since it came
  // back inside its own value; false when the build was asked to stop (the
  // page is then unfinished).
  bool ExpandPage(std::string& text, TImageNode* picture, int32_t page, const std::string& pageName, int32_t index);
  // True, after a "Fehler" report, when `path` is a template, the definition
  // file or a source picture: such a page is not written.
  bool RefusesPageTarget(const std::string& path, int32_t index);
  // Reads a template whole; false, after one "Fehler" report per template and
  // build, when it is not a readable regular file.
  bool ReadTemplate(const std::string& fileName, std::string& text, int32_t index);
  // Makes one page from a template and writes it whole; false, after a
  // "Fehler" report, when it was not written (the old page then stays).
  bool WritePage(const std::string& templateName, const std::string& pageDir, const std::string& name,
                 TImageNode* picture, int32_t page, int32_t index);
  // "Fehler beim Lesen von" with the picture's file and why it cannot be read.
  void ReportUnreadableSource(const TImageNode& picture, const std::string& reason, int32_t position);
  // Reports a source that cannot be read, for a picture the build does not
  // load (it is current, or only pages are made).
  void CheckSourceOf(const TImageNode& picture, int32_t position);
  void CheckpointWhenDue();
  Clock& CheckpointClock() const;
  // One "Warnung" for each picture whose pages cannot show its thumbnail or
  // display image, since it was not made.
  void WarnOfMissingImages();
  // One "Warnung" for each placeholder of `text` that a "##" inside it ends
  // too early (by its name, never the text around it; the first few, then
  // how many more); `source` names the text.
  void WarnOfBrokenPlaceholders(const std::string& source, const std::string& text);

  std::unique_ptr<TSourceFiles> sources_;
  std::set<std::string> badTemplates_;
  std::set<std::string> checkedTemplates_;
  std::set<std::pair<const TImageNode*, std::string>> repeatedReported_;
  uint64_t lastCheckpointMs_ = 0;
  int32_t picturesSinceCheckpoint_ = 0;
};

// Appends "/" to the gallery's destination folder when missing, runs one
// build and returns whether a recorded value changed. Without a picture maker
// the program's own (CreatePictureMaker) is used. `onCheckpoint` becomes the
// maker's OnCheckpoint, and is called once more before an exception that
// ends the build passes on, when values changed since its last call.
// `interrupted` becomes the maker's Interrupted.
bool BuildGallery(TGallery& gallery, BuildMode mode, const TBuildProgressEvent& onProgress,
                  TPictureMaker* pictures = nullptr, const TBuildCheckpointEvent& onCheckpoint = {},
                  const TCheckpointRule& checkpointRule = {}, const std::atomic<bool>* interrupted = nullptr);
