// The DICOM element list of the parameters: every data element the DICOM
// reader meets, in reading order, with its value bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TIMDICOMTag {
  uint16_t Group = 0;
  uint16_t Element = 0;
  // Value representation as read; both bytes zero when none was given.
  std::array<char, 2> VR{};
  // The value bytes followed by one zero byte (so text values end in a
  // zero); empty when DataLen is 0.
  std::vector<uint8_t> Data;
  int32_t DataLen = 0;
};

class TIMDICOMTags {
 public:
  int32_t Count() const { return static_cast<int32_t>(tags_.size()); }
  // Element Index; nullptr outside 0..Count-1.
  const TIMDICOMTag* Tag(int32_t Index) const;

  // Appends an element with a copy of DataLen bytes of Data (a negative
  // DataLen or missing data store no data). VR is kept only when it is
  // exactly two characters. Returns the new index.
  int32_t AddTag(uint16_t Group, uint16_t Element, int32_t DataLen, const void* Data, const std::string& VR);
  // The same, taking over a block of exactly the value bytes.
  int32_t AddTag(uint16_t Group, uint16_t Element, std::vector<uint8_t>&& Data, const std::string& VR);
  void Clear() { tags_.clear(); }
  void Assign(const TIMDICOMTags& Source);
  // First element with that group and element number, -1 when none.
  int32_t IndexOf(uint16_t Group, uint16_t Element) const;

 private:
  std::vector<TIMDICOMTag> tags_;
};
