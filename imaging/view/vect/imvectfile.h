// The IMV object stream: a header, the shared bitmaps as PNG (BMP in the
// first two versions), then every object record in a zlib stream. Versions
// '1' (49) to 'P' (80) are read; 'P' is written. A stored file is parsed and
// checked whole into a TIMVFileObjects before the control is touched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/view/vect/imvect.h"

class TIOCursor;

inline constexpr uint8_t kIMVFirstVersion = '1';
inline constexpr uint8_t kIMVLastVersion = 'P';
// The objects part of a stored file inflates to at most this many bytes: ten
// thousand objects take about a megabyte, so a larger stream is damage (or
// a bomb) and is refused before it exhausts memory.
inline constexpr int64_t kMaxIMVObjectBytes = int64_t{256} << 20;

// A stored file read but not yet given to the control.
class TIMVFileObjects {
 public:
  double Scale = 1.0;
  std::vector<TIMVSharedBitmap> Slots;
  // Every object in file order, containers flattened.
  std::vector<TIMVItemRecord> Records;
  // A text of the file was not UTF-8 and was read as CP1252.
  bool ConvertedText = false;
};

// Thrown by the record parser for damage; What is the short reason.
class EIMVDamage : public std::exception {
 public:
  explicit EIMVDamage(std::string reason) : reason_(std::move(reason)) {}
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string reason_;
};

// Reads one record (and, for a container, its nested records) of Version at
// the cursor into Into. SlotCount bounds the bitmap indexes; Owner receives
// plug-ins and gives the template's font to rulers and angles.
void ParseObjectRecord(TIOCursor& Cursor, uint8_t Version, bool KeepIndexes, int32_t SlotCount,
                       TImagingVect& Owner, TIMVFileObjects& Into, int32_t Depth);
// Appends the version-'P' record of R to Out.
void SerializeObjectRecord(TImagingVect& Owner, ObjectHandle Handle, const TIMVItemRecord& R,
                           std::vector<uint8_t>& Out);
// Reads a whole IMV stream (magic, version and body) at the position into
// Into, nothing of Owner changed; "" when it is sound, else the short
// reason it is not.
std::string ReadObjectsStream(TImagingVect& Owner, TStream& Stream, TIMVFileObjects& Into);
// True when the 4 bytes at the position are "IMV" and a version '1'..'P'.
bool IsIMVHeader(const uint8_t* Head4);
