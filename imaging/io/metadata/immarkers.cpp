#include "imaging/io/metadata/immarkers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "imaging/io/metadata/imtagshandler.h"

namespace {

std::vector<uint8_t> CopyPayload(const void* data, int32_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (p == nullptr || length <= 0) return std::vector<uint8_t>(static_cast<size_t>(length > 0 ? length : 0));
  return std::vector<uint8_t>(p, p + length);
}

// An ICC profile chunk: "ICC_PROFILE", a zero byte, then the chunk's
// sequence number and the chunk count.
bool IsIccChunk(uint8_t code, const std::vector<uint8_t>& data) {
  static constexpr char kIcc[] = "ICC_PROFILE";  // with its zero byte: 12 bytes
  return code == kMarkerAPP2 && data.size() > 13 && std::memcmp(data.data(), kIcc, sizeof(kIcc)) == 0;
}

// Sort key: the code, then for APP2 the ICC sequence number (other APP2
// markers after every ICC chunk). A total order, as the sort requires.
int32_t SortKey(uint8_t code, const std::vector<uint8_t>& data) {
  if (code != kMarkerAPP2) return code * 512;
  return code * 512 + (IsIccChunk(code, data) ? data[12] : 256);
}

}  // namespace

uint8_t TIMMarkerList::MarkerType(int32_t Index) const { return Valid(Index) ? markers_[Index].Code : 0; }

const uint8_t* TIMMarkerList::MarkerData(int32_t Index) const {
  return Valid(Index) && !markers_[Index].Data.empty() ? markers_[Index].Data.data() : nullptr;
}

int32_t TIMMarkerList::MarkerLength(int32_t Index) const {
  return Valid(Index) ? static_cast<int32_t>(markers_[Index].Data.size()) : 0;
}

int32_t TIMMarkerList::IndexOfMarker(uint8_t Code) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (markers_[i].Code == Code) return i;
  return -1;
}

int32_t TIMMarkerList::AddMarker(uint8_t Code, const void* Data, int32_t Length) {
  if (Length < 0 || Length > kMaxMarkerPayload) return -1;
  markers_.push_back(Marker{Code, CopyPayload(Data, Length)});
  return Count() - 1;
}

bool TIMMarkerList::SetMarker(int32_t Index, uint8_t Code, int32_t Length, const void* Data) {
  if (!Valid(Index) || Length < 0 || Length > kMaxMarkerPayload) return false;
  markers_[Index] = Marker{Code, CopyPayload(Data, Length)};
  return true;
}

void TIMMarkerList::DeleteMarker(int32_t Index) {
  if (Valid(Index)) markers_.erase(markers_.begin() + Index);
}

void TIMMarkerList::Assign(const TIMMarkerList* Source) {
  if (Source == nullptr || Source == this) return;
  markers_ = Source->markers_;
}

int32_t TIMMarkerList::CompareMarkers(int32_t I, int32_t J) const {
  if (!Valid(I) || !Valid(J)) return 0;
  return SortKey(markers_[I].Code, markers_[I].Data) - SortKey(markers_[J].Code, markers_[J].Data);
}

void TIMMarkerList::SwapMarkers(int32_t I, int32_t J) {
  if (Valid(I) && Valid(J)) std::swap(markers_[I], markers_[J]);
}

void TIMMarkerList::SortMarkers() {
  std::stable_sort(markers_.begin(), markers_.end(), [](const Marker& a, const Marker& b) {
    return SortKey(a.Code, a.Data) < SortKey(b.Code, b.Data);
  });
  const int32_t firstApp1 = IndexOfMarker(kMarkerAPP1);
  if (firstApp1 < 0) return;
  for (int32_t i = firstApp1; i < Count(); ++i) {
    const Marker& m = markers_[i];
    if (m.Code == kMarkerAPP1 && IsExifBlock(m.Data.data(), static_cast<int64_t>(m.Data.size()))) {
      // Only the first EXIF block moves: with two of them the one that
      // came first stays first, whatever the sort did with the rest.
      std::rotate(markers_.begin() + firstApp1, markers_.begin() + i, markers_.begin() + i + 1);
      return;
    }
  }
}
