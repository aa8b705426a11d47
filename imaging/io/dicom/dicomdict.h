// The DICOM data dictionary: the value representation of a tag. "xs" marks
// tags whose VR depends on the data (and tags not in the table), "!!" the
// item and delimitation tags, which carry no VR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TDicomDictRow {
  uint16_t Group;
  uint16_t Element;
  char VR[3];
};

// The rows in the dictionary's listing order.
const TDicomDictRow* DicomDictionary();

// The VR of the first row with that tag; "xs" when none.
std::string DicomDictionaryVR(uint16_t Group, uint16_t Element);
