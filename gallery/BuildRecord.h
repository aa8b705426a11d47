// What a build holds that the code making its pictures and pages sees, and
// where that code records what it made: the gallery, when the build started
// and how many index pages it has; each picture's working state in this
// build; the progress receiver with its Abort flag; and whether a value the
// definition file records has changed. The build
// driver (TMaker) is such a record, and picture making and the template
// engine reach the build through it alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gallery/PictureWork.h"
#include "platform/datetime.h"

class TFolderSpellings;
class TGallery;
class TImageNode;

// What a progress report stands for: a step of the build, or something that
// was not made (the text then usually begins with "Fehler"; the run's exit
// code follows from the severity, never from the text).
enum class TProgressSeverity : uint8_t { Step, Error };

// Progress receiver: Text, Argument, Index (picture position, -1 for none),
// Severity and the maker's Abort flag, which the receiver may set to stop
// the build.
using TBuildProgressEvent = std::function<void(const std::string& text, const std::string& argument, int32_t index,
                                               TProgressSeverity severity, bool& abort)>;

class TBuildRecord {
 public:
  TBuildRecord(TGallery& gallery, TBuildProgressEvent onProgress);
  ~TBuildRecord();
  TBuildRecord(const TBuildRecord&) = delete;
  TBuildRecord& operator=(const TBuildRecord&) = delete;

  TGallery& Gallery;
  TBuildProgressEvent OnProgress;
  bool Abort = false;
  // Set from outside the build (by a signal handler) to stop it; looked at
  // inside steps that can take long, where no progress is reported.
  const std::atomic<bool>* Interrupted = nullptr;
  bool Changed = false;
  TDateTime StartTime;  // local date and time when the build was created
  int32_t PageCount = 0;
  // A recorded value changed since the last checkpoint.
  bool Dirty = false;
  // This build writes no picture page (their template cannot be read): a
  // page that is not on disk from an earlier build is no link target.
  bool PicturePagesNotMade = false;
  // The same for the index pages (their template cannot be read).
  bool IndexPagesNotMade = false;
  // The output folders' names, each folder read once per build, for giving
  // every written page and display image its own spelling on disk.
  std::unique_ptr<TFolderSpellings> Spellings;
  // Each picture's working state in this build, by position; made by the
  // stale check, filled in by the metadata step.
  std::vector<TPictureWork> Work;

  // The working state of `picture` in this build; nullptr while the build
  // has none for it (before the stale check, or for a picture added since).
  const TPictureWork* WorkOf(const TImageNode& picture) const;

  // Abort is set, or Interrupted.
  bool StopRequested() const { return Abort || (Interrupted != nullptr && Interrupted->load(std::memory_order_relaxed)); }
  // Sets Changed and Dirty; for changes made outside the tracked setters.
  void MarkChanged();
  // A step of the build, and something that was not made.
  void ReportStep(const std::string& text, const std::string& argument, int32_t index);
  void ReportError(const std::string& text, const std::string& argument, int32_t index);
  // Assign when different (strings compared exactly) and set Changed; every
  // change of a recorded value during the build goes through one of these.
  void SetStringTracked(std::string& field, const std::string& value);
  void SetIntTracked(int32_t& field, int32_t value);
  void SetInt64Tracked(int64_t& field, int64_t value);
};
