// The JPEG marker list: the COM and APPn markers of a JPEG file as its
// reader found them (code byte and payload without code and length field),
// handed back to the writer in sorted order.
#pragma once

#include <cstdint>
#include <vector>

// A marker segment's length field is 16 bits and counts itself, so no
// payload can be longer than this. A longer one would be written as a
// corrupt segment; the list refuses it instead.
inline constexpr int32_t kMaxMarkerPayload = 65533;

inline constexpr uint8_t kMarkerAPP0 = 0xE0;
inline constexpr uint8_t kMarkerAPP1 = 0xE1;
inline constexpr uint8_t kMarkerAPP2 = 0xE2;
inline constexpr uint8_t kMarkerAPP13 = 0xED;
inline constexpr uint8_t kMarkerCOM = 0xFE;

class TIMMarkerList {
 public:
  int32_t Count() const { return static_cast<int32_t>(markers_.size()); }
  // Index outside 0..Count-1: code 0, no data, length 0.
  uint8_t MarkerType(int32_t Index) const;
  const uint8_t* MarkerData(int32_t Index) const;
  int32_t MarkerLength(int32_t Index) const;
  // First index with that code, -1 when none.
  int32_t IndexOfMarker(uint8_t Code) const;
  // Appends a copy of the payload; returns its index, or -1 (nothing added)
  // when Length is negative or above kMaxMarkerPayload.
  int32_t AddMarker(uint8_t Code, const void* Data, int32_t Length);
  // Replaces marker Index; false (nothing changed) for an index outside the
  // list or a length AddMarker would refuse.
  bool SetMarker(int32_t Index, uint8_t Code, int32_t Length, const void* Data);
  // Nothing for an index outside the list.
  void DeleteMarker(int32_t Index);
  void Clear() { markers_.clear(); }
  // Nothing for nullptr; else a copy of Source's markers in order.
  void Assign(const TIMMarkerList* Source);

  // Order of two markers: the difference of their codes, except that two
  // APP2 "ICC_PROFILE" chunks (payload longer than 13 bytes) compare by
  // their sequence numbers (byte 12). An ICC chunk sorts before any other
  // APP2 marker.
  int32_t CompareMarkers(int32_t I, int32_t J) const;
  void SwapMarkers(int32_t I, int32_t J);
  // Sorts by CompareMarkers, keeping markers that compare equal in their
  // order, then moves the first APP1 EXIF block to the place of the first
  // APP1 marker (the APP1 markers between move one place on).
  void SortMarkers();

 private:
  struct Marker {
    uint8_t Code = 0;
    std::vector<uint8_t> Data;
  };
  bool Valid(int32_t Index) const { return Index >= 0 && Index < Count(); }
  std::vector<Marker> markers_;
};
