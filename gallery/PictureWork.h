// The build's working state of one picture, kept beside its record (the
// picture as the definition file says) for the length of one build.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gallery/Bib.h"

class TImageInfo;
class TImageNode;

// Made by the build's stale check, before any picture is decoded: the names
// the picture's thumbnail, display image and page get, which of its outputs
// are stale and the source file's stamp. The metadata step adds what was
// read from the source file's metadata.
struct TPictureWork {
  TPictureWork();
  ~TPictureWork();
  TPictureWork(TPictureWork&&) noexcept;
  TPictureWork& operator=(TPictureWork&&) noexcept;
  TPictureWork(const TPictureWork&) = delete;
  TPictureWork& operator=(const TPictureWork&) = delete;

  TImageNode* Picture = nullptr;  // the record; not owned
  std::string ThumbName;
  std::string ImageName;
  // The picture page's name in this build.
  std::string PageName;
  bool ThumbStale = false;
  bool ImageStale = false;
  // The source file's size (-1 when it is missing) and modification time.
  int64_t SourceFileSize = -1;
  int64_t SourceModified = 0;
  // The source file's metadata, for the placeholders that name one of its
  // attributes; nullptr until the metadata step has read it.
  std::unique_ptr<TImageInfo> Metadata;
  // The source file's EXIF orientation (1 to 8, 1 when it has none), read
  // once with the metadata, so that picture making need not read the file
  // again; 0 until the metadata is read.
  int32_t ExifOrientation = 0;
};

// ---- Which outputs are stale -----------------------------------------------
// One rule, used by the build (which makes the stale outputs) and by the
// forecast of whether a run will have something to record.

// Whether the source file (its size, -1 when it is missing, and its
// modification time) is known to differ from the one the picture's outputs
// were made from. Equality only, never order, so outputs restored from a
// backup and sources dated in the future behave; without a recorded stamp
// (a file written before it was kept) nothing is known.
bool SourceChanged(const TImageNode& picture, int64_t sourceSize, int64_t sourceModified);

// Whether the record names the thumbnail (display image) under the name it
// has now, with the size it was made at (and, for the display image, the
// size of its file): what making it records.
bool ThumbRecorded(const TImageNode& picture);
bool ImageRecorded(const TImageNode& picture);

// The outputs a build makes.
struct TStaleOutputs {
  bool Thumb = true;
  bool Image = true;
};
// In a full build, or when the source changed, both; else each one that is
// not recorded or not on disk as recorded (a symbolic link, the display image's file of
// another size). `thumbDir` and `imageDir` are the gallery's folders.
TStaleOutputs StaleOutputsOf(const TImageNode& picture, BuildMode mode, int64_t sourceSize, int64_t sourceModified,
                             const std::string& thumbDir, const std::string& imageDir);
