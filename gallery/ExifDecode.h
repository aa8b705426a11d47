// What the metadata loader needs to know of each EXIF entry beyond its bytes:
// its name from the tag table, the text it shows, whether its numbers have
// named meanings, and readers of numbers from its little-endian bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/ExifTags.h"
#include "gallery/ExifReader.h"

// How an entry's value is turned into text by the reader itself.
enum TExifEntryRoutine : uint8_t {
  erNone,
  erGpsCoordinate,  // three rationals: degrees, minutes, seconds
};

struct TExifEntry {
  TExifTagBlock Block = etbStandard;
  uint16_t TagId = 0;
  uint16_t Type = 0;
  std::string Name;        // tag name from the table, or "Tag XXXX" for tags it lacks
  std::string Raw;         // value bytes, multi-byte numbers little-endian
  std::string Data;        // display text (UTF-8)
  bool HasDecodeList = false;  // integer codes of this tag have named meanings
  TExifEntryRoutine Routine = erNone;
};

// Names and display texts for the reader's entries, in the same order.
std::vector<TExifEntry> DescribeExifEntries(const std::vector<TExifRawEntry>& Entries);

// Bytes of one component of a field type: 1, 2, 4 or 8; 0 for numbers that
// are not TIFF field types.
size_t ExifTypeSize(uint16_t Type);

// The number in the first component of Part, read as Type. Missing bytes give
// 0; a rational with denominator 0 counts as 0; non-finite reals give 0.
long double ExifPartNumber(uint16_t Type, std::string_view Part);

// Signed 32-bit integer from the 4 bytes at Offset of Bytes (0 when they are
// not all there).
int32_t ExifInt32At(std::string_view Bytes, size_t Offset);
// Unsigned 32-bit integer, likewise.
uint32_t ExifUInt32At(std::string_view Bytes, size_t Offset);

// Named meaning of Code for a tag with a decode list; the decimal number when
// the list lacks it.
std::string ExifCodeText(TExifTagBlock Block, uint16_t TagId, int64_t Code);

// Text bytes from a file as UTF-8: valid UTF-8 passes unchanged, anything
// else is taken as Windows-1252.
std::string ExternalTextToUtf8(std::string_view Bytes);
