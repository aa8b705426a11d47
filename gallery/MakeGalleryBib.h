// The build driver: one TMaker carries out one build of a gallery (stale
// check, metadata, pictures, index pages, picture pages), reports every step
// through a progress callback and records what it wrote in the pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gallery/Bib.h"
#include "platform/datetime.h"

class TGallery;
class TImageNode;
class TPictureMaker;

// Progress receiver: Text, Argument, Index (picture position, -1 for none)
// and the maker's Abort flag, which the receiver may set to stop the build.
using TBuildProgressEvent =
    std::function<void(const std::string& text, const std::string& argument, int32_t index, bool& abort)>;

class TMaker {
 public:
  // `pictures` makes thumbnails and display images; it is borrowed.
  TMaker(TGallery& gallery, BuildMode mode, TBuildProgressEvent onProgress, TPictureMaker& pictures);

  TGallery& Gallery;
  BuildMode Mode;
  TBuildProgressEvent OnProgress;
  bool Abort = false;
  bool Changed = false;
  TDateTime StartTime;  // local date and time when the maker was created
  int32_t PageCount = 0;
  TPictureMaker& Pictures;

  void Run();
  void ReportProgress(const std::string& text, const std::string& argument, int32_t index);
  // Assign when different (strings compared exactly) and set Changed; every
  // change of a recorded value during the build goes through one of these.
  void SetStringTracked(std::string& field, const std::string& value);
  void SetIntTracked(int32_t& field, int32_t value);
  void SetInt64Tracked(int64_t& field, int64_t value);

  void CheckStaleParts();
  void ReadAllMetadata();
  void MakePictures();
  void MakeIndexPages();
  void MakeImagePages();

 private:
  // Expands a page template into `text` and reports a stopped expansion.
  void ExpandPage(std::string& text, TImageNode* picture, int32_t page, const std::string& pageName, int32_t index);
  // True, after a "Fehler" report, when `path` is one of the two template
  // files: such a page is not written.
  bool RefusesTemplateTarget(const std::string& path, int32_t index);
};

// Appends "/" to the gallery's destination folder when missing, runs one
// build and returns whether a recorded value changed. Without a picture maker
// the program's own (CreatePictureMaker) is used.
bool BuildGallery(TGallery& gallery, BuildMode mode, const TBuildProgressEvent& onProgress,
                  TPictureMaker* pictures = nullptr);
