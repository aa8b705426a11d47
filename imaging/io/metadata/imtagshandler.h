// The EXIF maker note kept as a raw TIFF tag directory (a little-endian
// 16-bit entry count, 12-byte entries, then the out-of-line data, offsets
// counting from the block's start), and the test that tells an EXIF block
// among the APP1 markers of a JPEG file.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classes.h"

// "Exif", a zero byte, a pad byte, then a TIFF structure: true when the
// data start with "Exif" and a zero byte and hold at least 8 bytes (the
// 6-byte prefix and the byte-order mark). Nothing past Length is read.
bool IsExifBlock(const void* Data, int64_t Length);

// One 12-byte directory entry as stored.
struct TIMTagEntry {
  uint16_t Tag = 0;
  uint16_t FieldType = 0;
  uint32_t Count = 0;
  uint32_t ValueOrOffset = 0;
};

class TIMTagsHandler {
 public:
  TIMTagsHandler() = default;
  TIMTagsHandler(const TIMTagsHandler&) = delete;
  TIMTagsHandler& operator=(const TIMTagsHandler&) = delete;

  // The directory bytes.
  TMemoryStream Data;
  // Byte order of the entries (true: little-endian, the maker notes this
  // library keeps).
  bool LittleEndian = true;
  // Offset base of the out-of-line data within Data.
  int64_t BaseOffset = 0;

  // When Data is empty, nothing. Otherwise the entry count from the start
  // of Data, clamped to the whole entries Data holds, and that many entries
  // replace the previous ones.
  void ParseTags();
  // Empties Data and the entries.
  void Clear();
  // Data copied from Source, then parsed.
  void Assign(const TIMTagsHandler& Source);

  int32_t TagCount() const { return static_cast<int32_t>(tags_.size()); }
  // Entry Index; an empty entry outside 0..TagCount-1.
  TIMTagEntry Tag(int32_t Index) const;
  const std::vector<TIMTagEntry>& Tags() const { return tags_; }

 private:
  std::vector<TIMTagEntry> tags_;
};
