#include "gallery/PictureWork.h"

#include "base/profile.h"
#include "gallery/GalleryBib.h"
#include "gallery/ImageInfo.h"
#include "platform/files.h"

TPictureWork::TPictureWork() = default;
TPictureWork::~TPictureWork() = default;
TPictureWork::TPictureWork(TPictureWork&&) noexcept = default;
TPictureWork& TPictureWork::operator=(TPictureWork&&) noexcept = default;

bool SourceChanged(const TImageNode& p, int64_t sourceSize, int64_t sourceModified) {
  if (p.LastSourceFilesize == 0 && p.LastSourceModified == 0) return false;
  if (sourceSize < 0) return false;
  return sourceSize != p.LastSourceFilesize || sourceModified != p.LastSourceModified;
}

bool ThumbRecorded(const TImageNode& p) {
  return p.DestThumbFilename == p.LastThumbFilename && p.LastThumbWidth > 0 && p.LastThumbHeight > 0;
}

bool ImageRecorded(const TImageNode& p) {
  return p.DestImgFilename == p.LastImageFilename && p.LastImageWidth > 0 && p.LastImageHeight > 0 &&
         p.LastImageFilesize > 0;
}

TStaleOutputs StaleOutputsOf(const TImageNode& p, BuildMode mode, int64_t sourceSize, int64_t sourceModified,
                             const std::string& thumbDir, const std::string& imageDir) {
  TStaleOutputs stale;
  if (mode == bmFull || SourceChanged(p, sourceSize, sourceModified)) return stale;
  // A symbolic link at an output's name is no file the gallery made (what
  // it names lies elsewhere): the output is made again, in its place.
  const std::string thumb = thumbDir + p.DestThumbFilename;
  stale.Thumb = !ThumbRecorded(p) || !FileExists(thumb) || IsSymbolicLink(thumb);
  const std::string image = imageDir + p.DestImgFilename;
  stale.Image = !ImageRecorded(p) || !FileExists(image) || IsSymbolicLink(image) ||
                GetFileSize64(image) != p.LastImageFilesize;
  return stale;
}
