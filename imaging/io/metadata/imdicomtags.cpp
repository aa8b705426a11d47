#include "imaging/io/metadata/imdicomtags.h"

#include <utility>

const TIMDICOMTag* TIMDICOMTags::Tag(int32_t Index) const {
  return Index >= 0 && Index < Count() ? &tags_[static_cast<size_t>(Index)] : nullptr;
}

int32_t TIMDICOMTags::AddTag(uint16_t Group, uint16_t Element, int32_t DataLen, const void* Data,
                             const std::string& VR) {
  std::vector<uint8_t> bytes;
  if (DataLen > 0 && Data != nullptr) {
    const auto* p = static_cast<const uint8_t*>(Data);
    bytes.assign(p, p + DataLen);
  }
  return AddTag(Group, Element, std::move(bytes), VR);
}

int32_t TIMDICOMTags::AddTag(uint16_t Group, uint16_t Element, std::vector<uint8_t>&& Data, const std::string& VR) {
  TIMDICOMTag t;
  t.Group = Group;
  t.Element = Element;
  if (VR.size() == 2) t.VR = {VR[0], VR[1]};
  if (!Data.empty() && Data.size() < static_cast<size_t>(INT32_MAX)) {
    t.DataLen = static_cast<int32_t>(Data.size());
    t.Data = std::move(Data);
    t.Data.push_back(0);
  }
  tags_.push_back(std::move(t));
  return Count() - 1;
}

void TIMDICOMTags::Assign(const TIMDICOMTags& Source) {
  if (&Source != this) tags_ = Source.tags_;
}

int32_t TIMDICOMTags::IndexOf(uint16_t Group, uint16_t Element) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (tags_[i].Group == Group && tags_[i].Element == Element) return i;
  return -1;
}
