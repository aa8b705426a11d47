#include "gallery/BuildRecord.h"

#include "platform/files.h"

TBuildRecord::TBuildRecord(TGallery& gallery, TBuildProgressEvent onProgress)
    : Gallery(gallery),
      OnProgress(std::move(onProgress)),
      StartTime(Now()),
      Spellings(std::make_unique<TFolderSpellings>()) {}

TBuildRecord::~TBuildRecord() = default;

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
