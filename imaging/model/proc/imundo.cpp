// Undo and redo of TImagingProc: two bounded lists of snapshots. An image
// snapshot is a full copy of the working image kept in a temporary file;
// the selection, vector objects and layers of an attached display control
// are kept as streams that the control writes and reads back.
#include <algorithm>
#include <cstring>

#include "imaging/model/proc/imagingproc.h"

namespace {
constexpr int64_t kLayerBlockHead = 4 + 16;  // Int32 length, 16-byte Guid
}  // namespace

bool TImagingProc::MakeUndoEntry(TIMUndoSource Source, bool WithFullLayer, TUndoEntry& Entry) {
  Entry.Source = Source;
  TIMViewLink* view = attachedImaging_;
  const bool fullView = view && view->IsImagingView();
  switch (Source) {
    case imuImage: {
      if (!workingBitmap_ || workingBitmap_->GetWidth() < 2 || workingBitmap_->GetHeight() < 2) return false;
      auto copy = std::make_unique<TIMBitmap>();
      // Threshold 0: the copy always goes to a temporary file.
      copy->FileStorageThreshold = 0;
      copy->SetLocation(UndoLocation);
      copy->AssignFrom(*workingBitmap_);
      Entry.Image = std::move(copy);
      Entry.LayerIndex = fullView ? view->GetCurrentLayer() : -1;
      return true;
    }
    case imuSelection:
      if (!fullView) return false;
      Entry.Stream = std::make_unique<TMemoryStream>();
      view->SaveSelectionToStream(*Entry.Stream);
      return true;
    case imuObject:
      if (!view || !view->IsVectView()) return false;
      Entry.Stream = std::make_unique<TMemoryStream>();
      view->SaveObjectsToStream(*Entry.Stream);
      return true;
    case imuLayer:
    case imuFullLayer: {
      if (!fullView) return false;
      Entry.Stream = std::make_unique<TMemoryStream>();
      const int32_t current = view->GetCurrentLayer();
      for (int32_t i = 0; i < view->GetLayerCount(); ++i)
        view->SaveLayerToStream(i, *Entry.Stream, WithFullLayer && Source == imuFullLayer && i == current);
      return true;
    }
    default:
      return false;
  }
}

void TImagingProc::AddEntry(std::vector<TUndoEntry>& List, TUndoEntry Entry) {
  // The limit is read at each addition, so lowering it takes effect here.
  while (!List.empty() && static_cast<int64_t>(List.size()) >= UndoLimit) List.erase(List.begin());
  Entry.Caption.clear();
  List.push_back(std::move(Entry));
}

void TImagingProc::SaveUndo(TIMUndoSource Source) {
  // A negative limit disables undo like 0 (rather than never satisfying the
  // list's bound).
  if (UndoLimit <= 0) return;
  if (Source == imuImage && !PrepareBitmap(TIMPixelFormatSet{})) return;
  TUndoEntry entry;
  if (MakeUndoEntry(Source, true, entry)) {
    AddEntry(undoEntries_, std::move(entry));
    ++undoAdded_;
  }
  if (OnSaveUndo) OnSaveUndo(this, Source);
}

void TImagingProc::SaveUndoCaptioned(const std::string& Caption, TIMUndoSource Source) {
  if (UndoLimit <= 0) return;
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  if (workingBitmap_->GetWidth() < 2 || workingBitmap_->GetHeight() < 2) return;
  const int64_t before = undoAdded_;
  SaveUndo(Source);
  if (undoAdded_ != before && !undoEntries_.empty()) undoEntries_.back().Caption = Caption;
}

void TImagingProc::SaveRedo(TIMUndoSource Source) {
  if (UndoLimit <= 0) return;
  if (Source != imuImage && Source != imuSelection && Source != imuObject && Source != imuLayer) return;
  if (Source == imuImage && !PrepareBitmap(TIMPixelFormatSet{})) return;
  TUndoEntry entry;
  if (MakeUndoEntry(Source, false, entry)) AddEntry(redoEntries_, std::move(entry));
}

TIMUndoSource TImagingProc::UndoSourceAt(int32_t Index) const {
  if (Index < 0 || Index >= UndoEntryCount()) return imuUnknown;
  return undoEntries_[static_cast<size_t>(Index)].Source;
}

std::string TImagingProc::UndoCaptionAt(int32_t Index) const {
  if (Index < 0 || Index >= UndoEntryCount()) return std::string();
  return undoEntries_[static_cast<size_t>(Index)].Caption;
}

TIMUndoSource TImagingProc::RedoSourceAt(int32_t Index) const {
  if (Index < 0 || Index >= RedoEntryCount()) return imuUnknown;
  return redoEntries_[static_cast<size_t>(Index)].Source;
}

void TImagingProc::RestoreEntry(TUndoEntry& Entry) {
  TIMViewLink* view = attachedImaging_;
  const bool fullView = view && view->IsImagingView();
  switch (Entry.Source) {
    case imuImage: {
      if (!Entry.Image) return;
      TIMBitmap* target = workingBitmap_;
      if (fullView && Entry.LayerIndex >= 0) {
        const int32_t count = view->GetLayerCount();
        if (count > 0) {
          TIMBitmap* layer = view->GetLayerBitmap(std::clamp(Entry.LayerIndex, 0, count - 1));
          if (layer) target = layer;
        }
      }
      if (target) target->AssignFrom(*Entry.Image);
      RefreshTarget();
      return;
    }
    case imuSelection:
      if (!Entry.Stream) return;
      Entry.Stream->SetPosition(0);
      if (fullView) view->LoadSelectionFromStream(*Entry.Stream, 1);
      return;
    case imuObject:
      if (!Entry.Stream) return;
      Entry.Stream->SetPosition(0);
      if (view && view->IsVectView()) view->LoadObjectsFromStream(*Entry.Stream);
      return;
    case imuLayer:
    case imuFullLayer: {
      if (!Entry.Stream) return;
      TMemoryStream& s = *Entry.Stream;
      s.SetPosition(0);
      if (!fullView) return;
      const int64_t size = s.GetSize();
      while (s.GetPosition() < size) {
        const int64_t start = s.GetPosition();
        int32_t length = 0;
        uint8_t guid[16];
        if (s.Read(&length, 4) != 4 || s.Read(guid, 16) != 16) break;
        // A block too short for its own head, or running past the stream,
        // ends the walk: skipping by it would loop or leave the stream.
        if (length < kLayerBlockHead || start + length > size) break;
        for (int32_t i = 0; i < view->GetLayerCount(); ++i) {
          uint8_t layerGuid[16];
          if (view->GetLayerGuid(i, layerGuid) && std::memcmp(layerGuid, guid, 16) == 0) {
            s.SetPosition(start);
            view->LoadLayerFromStream(i, s);
            break;
          }
        }
        s.SetPosition(start + length);
      }
      view->Update();
      return;
    }
    default:
      return;
  }
}

void TImagingProc::Undo(bool SaveRedo) { RestoreUndoEntry(0, SaveRedo); }

void TImagingProc::RestoreUndoEntry(int32_t Index, bool SaveRedo) {
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  if (Index < 0 || Index >= UndoEntryCount()) return;
  const size_t at = undoEntries_.size() - 1 - static_cast<size_t>(Index);
  // The redo snapshot takes the current state before it is overwritten.
  if (SaveRedo) this->SaveRedo(undoEntries_[at].Source);
  RestoreEntry(undoEntries_[at]);
}

void TImagingProc::Redo() { RestoreRedoEntry(0); }

void TImagingProc::RestoreRedoEntry(int32_t Index) {
  if (!PrepareBitmap(TIMPixelFormatSet{})) return;
  if (Index < 0 || Index >= RedoEntryCount()) return;
  TUndoEntry& entry = redoEntries_[redoEntries_.size() - 1 - static_cast<size_t>(Index)];
  if (entry.Source == imuFullLayer) return;
  RestoreEntry(entry);
}

void TImagingProc::DiscardUndoEntry(int32_t Index) {
  if (Index < 0 || Index >= UndoEntryCount()) return;
  undoEntries_.erase(undoEntries_.end() - 1 - Index);
}

void TImagingProc::DiscardLastRedo() {
  if (!redoEntries_.empty()) redoEntries_.pop_back();
}

void TImagingProc::ClearUndoList() {
  while (!undoEntries_.empty()) undoEntries_.erase(undoEntries_.begin());
}

void TImagingProc::ClearRedoList() {
  while (!redoEntries_.empty()) redoEntries_.erase(redoEntries_.begin());
}
