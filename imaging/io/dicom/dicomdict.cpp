// The DICOM dictionary table and its look-up.
#include "imaging/io/dicom/dicomdict.h"

#include <unordered_map>

namespace {

const TDicomDictRow kRows[] = {
#include "imaging/io/dicom/dicomdict_table.inc"
};

}  // namespace

const TDicomDictRow* DicomDictionary() { return kRows; }

std::string DicomDictionaryVR(uint16_t Group, uint16_t Element) {
  static const std::unordered_map<uint32_t, const char*> index = [] {
    std::unordered_map<uint32_t, const char*> m;
    for (const TDicomDictRow& r : kRows) m.emplace(uint32_t(r.Group) << 16 | r.Element, r.VR);
    return m;
  }();
  const auto it = index.find(uint32_t(Group) << 16 | Element);
  return it == index.end() ? "xs" : it->second;
}
