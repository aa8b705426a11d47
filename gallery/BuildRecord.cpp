#include "gallery/BuildRecord.h"

#include "gallery/GalleryBib.h"
#include "platform/files.h"

TBuildRecord::TBuildRecord(TGallery& gallery, TBuildProgressEvent onProgress)
    : Gallery(gallery),
      OnProgress(std::move(onProgress)),
      StartTime(Now()),
      Spellings(std::make_unique<TFolderSpellings>()) {}

TBuildRecord::~TBuildRecord() = default;

const TPictureWork* TBuildRecord::WorkOf(const TImageNode& picture) const {
  const int32_t position = picture.Position();
  if (position < 0 || static_cast<size_t>(position) >= Work.size()) return nullptr;
  const TPictureWork& work = Work[static_cast<size_t>(position)];
  return work.Picture == &picture ? &work : nullptr;
}

void TBuildRecord::MarkChanged() {
  Changed = true;
  Dirty = true;
}

void TBuildRecord::ReportStep(const std::string& text, const std::string& argument, int32_t index) {
  if (OnProgress) OnProgress(text, argument, index, TProgressSeverity::Step, Abort);
}

void TBuildRecord::ReportError(const std::string& text, const std::string& argument, int32_t index) {
  if (OnProgress) OnProgress(text, argument, index, TProgressSeverity::Error, Abort);
}

void TBuildRecord::SetStringTracked(std::string& field, const std::string& value) {
  if (field != value) {
    field = value;
    MarkChanged();
  }
}

void TBuildRecord::SetIntTracked(int32_t& field, int32_t value) {
  if (field != value) {
    field = value;
    MarkChanged();
  }
}

void TBuildRecord::SetInt64Tracked(int64_t& field, int64_t value) {
  if (field != value) {
    field = value;
    MarkChanged();
  }
}
