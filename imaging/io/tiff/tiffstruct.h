// The structural layer of the TIFF codec: the byte-order header, the chain
// of image file directories, tag getters for every field type, the writer's
// tag-entry list and the two content tests. The EXIF block of a JPEG file is
// a TIFF structure too and is read through the same code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/io/common/iolimits.h"
#include "platform/classes.h"

// One 12-byte directory entry. Loaded from a big-endian file, every field is
// brought to native order as a whole: tag and type as 16-bit numbers, count
// and value as 32-bit numbers. So an inline SHORT stored first in a
// big-endian value field sits in the high 16 bits, an inline BYTE in the
// high 8 bits; in a little-endian file they are the low bits.
struct TiffTagEntry {
  uint16_t Tag = 0;
  uint16_t FieldType = 0;
  uint32_t Count = 0;
  uint32_t Value = 0;
};
static_assert(sizeof(TiffTagEntry) == 12, "a directory entry is 12 bytes");

// Bytes per value of a field type: 1 BYTE 1, 2 ASCII 1, 3 SHORT 2, 4 LONG 4,
// 5 RATIONAL 8, 6 SBYTE 1, 7 UNDEFINED 1, 8 SSHORT 2, 9 SLONG 4,
// 10 SRATIONAL 8, 11 FLOAT 4, 12 DOUBLE 8; type 0 counts as 1, unknown
// types as 0.
int32_t TiffTypeSize(uint32_t fieldType);

// One directory being read. Every offset read from the file counts from
// Base; nothing is read outside [0, StreamSize) of Stream.
struct TiffIfdContext {
  bool LittleEndian = true;
  TStream* Stream = nullptr;  // not owned
  std::vector<TiffTagEntry> Entries;
  int64_t Base = 0;
  int64_t StreamSize = 0;  // taken by LoadIfd when 0
  size_t EntryCount() const { return Entries.size(); }
};

// A chain longer than this many directories is cut there: no real file has
// it, and a crafted one would make every walk slow.
inline constexpr int32_t kMaxTiffDirectories = 65536;

// Walks the chain from FirstOffset, loads the entries of directory Index
// (0-based) into Context and counts the directories into Count. True when
// directory Index was loaded. A directory visited twice, a next offset that
// is negative, below 8 or outside the stream, or the directory cap ends the
// chain. A directory cut short by the end of the stream keeps the entries
// that are there.
bool LoadIfd(int32_t Index, int64_t FirstOffset, TiffIfdContext& Context, int32_t& Count);

// Index of the first entry with Tag, -1 when absent.
int32_t FindTag(uint16_t Tag, const TiffIfdContext& Context);

// The first inline value: SHORT the first stored SHORT, BYTE the first
// stored byte, other types the whole value field; Default when absent.
int64_t GetTagValue(uint16_t Tag, int64_t Default, const TiffIfdContext& Context);
int64_t EntryFirstValue(const TiffTagEntry& Entry, const TiffIfdContext& Context);
// Value number Index of a SHORT or LONG tag (inline or at its offset, in
// the file's byte order); 0 when absent, of another type, or outside the
// count or the stream.
int64_t GetTagValueAt(uint16_t Tag, int32_t Index, const TiffIfdContext& Context);
int64_t GetEntryValueAt(const TiffTagEntry& Entry, int32_t Index, const TiffIfdContext& Context);
// Every value of a tag (BYTE, SHORT or LONG), the count clamped to the
// values the stream holds and read in one block; empty when absent.
std::vector<int64_t> GetTagArray(uint16_t Tag, const TiffIfdContext& Context);
// RATIONAL (or SRATIONAL) number Index at the tag's offset, both halves
// signed 32-bit; a denominator of 0 counts as 1. 0 when absent, Index not
// below the count, or the value outside the stream.
double GetTagRational(uint16_t Tag, const TiffIfdContext& Context);
double GetTagRationalAt(uint16_t Tag, int32_t Index, const TiffIfdContext& Context);
// The tag's raw bytes (count x type size, inline when at most 4), clamped to
// the bytes the stream holds; empty when absent.
std::vector<uint8_t> GetTagBytes(uint16_t Tag, const TiffIfdContext& Context);
// ASCII text: count 1..4 inline, above 4 read at the offset, one last NUL
// dropped in both cases ("Foo" with its NUL is "Foo"), every trailing NUL
// when the entry's type is ASCII ("S", NUL, NUL is "S"); above 1048575 Text
// is left unchanged. Empty when absent.
void GetTagString(uint16_t Tag, std::string& Text, const TiffIfdContext& Context);
// Count 1..4: the first Count bytes of the value field in file order; any
// other count gives an empty text.
void GetTagInlineString(uint16_t Tag, std::string& Text, const TiffIfdContext& Context);
// Count bytes at the offset as UTF-16LE of Count div 2 characters, given as
// UTF-8; above 1048575 Text is unchanged; empty when absent.
void GetTagWideString(uint16_t Tag, std::string& Text, const TiffIfdContext& Context);

// Bytes as decimal numbers joined by "." (2, 2, 0, 0 give "2.2.0.0"), and
// back (each part through a string-to-integer conversion with default 0).
std::string BytesToDottedText(const std::string& Bytes);
std::string DottedTextToBytes(const std::string& Text);

// Reads Length bytes at Base + Offset into Buffer; the bytes actually there
// (0 outside the stream).
int64_t TiffReadAt(const TiffIfdContext& Context, int64_t Offset, void* Buffer, int64_t Length);

// The eight header bytes of a BigTIFF file ("II" 43 8 0 or "MM" 0 43 0 8,
// the first directory's offset then taking eight bytes): a TIFF variant
// with 64-bit offsets that the reader refuses by name.
bool IsBigTiffSignature(const uint8_t* Header);

// Content tests; both restore the stream position and answer false on any
// exception.
bool IsTiff(TStream& Stream);
bool IsRawInTiff(TStream& Stream);

// The size of the first image of a classic TIFF structure ("II*" or "MM*")
// at the stream's position, from its first directory: width, length, and
// the first bits-per-sample value times the samples per pixel (each 1 when
// absent; above 64 no size). False when there is no such structure or its
// first directory cannot be read. The position is restored.
bool ReadTiffPictureSize(TStream& Stream, TIOPictureSize& Size);

// ---- Writing --------------------------------------------------------------------------------
// Bytes put together for the file in the writer's byte order (little
// endian): directory entries, value arrays, the header's offset.
class TiffLEBytes {
 public:
  std::vector<uint8_t> Bytes;

  void Put16(uint32_t Value) { PutN(Value, 2); }
  void Put32(uint32_t Value) { PutN(Value, 4); }
  // Overwrites bytes already there.
  void Put16At(size_t At, uint32_t Value) { PutNAt(At, Value, 2); }
  void Put32At(size_t At, uint32_t Value) { PutNAt(At, Value, 4); }
  // A directory entry: tag, type, count, value.
  void PutEntry(uint16_t Tag, uint16_t FieldType, uint32_t Count, uint32_t Value) {
    Put16(Tag);
    Put16(FieldType);
    Put32(Count);
    Put32(Value);
  }
  size_t Size() const { return Bytes.size(); }
  const uint8_t* Data() const { return Bytes.data(); }

 private:
  void PutN(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void PutNAt(size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) Bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  }
};

// DoubleToRational: the denominator starts at 1000000 and is divided by 10
// while Value x Denominator exceeds 2147483640; the numerator is Value x
// Denominator rounded half to even. Values outside the 32-bit range (and
// NaN) are clamped, and the denominator never falls below 1.
int32_t DoubleToRational(int32_t& Denominator, double Value);
// Writes one zero byte when the position is odd; the position after it.
int64_t AlignToEven(TStream& Stream, uint8_t& Aborting);

// The entries of one directory being written. Builders that have data
// write it at once (at an even position) and keep its position; entry
// values are native little-endian.
class TiffTagList {
 public:
  TiffTagList(TStream& Stream, uint8_t& Aborting) : stream_(Stream), aborting_(Aborting) {}

  std::vector<TiffTagEntry> Entries;

  void AddEntry(uint16_t Tag, uint16_t FieldType, uint32_t Count, uint32_t Value);
  void AddLongTag(uint16_t Tag, uint32_t Value);
  void AddShortTag(uint16_t Tag, uint16_t Value);
  void AddByteTag(uint16_t Tag, uint8_t Value);
  void AddInlineAsciiTag(uint16_t Tag, const std::string& Text);
  void AddInlineByteTag(uint16_t Tag, const std::string& Text);
  void AddAsciiTag(uint16_t Tag, const std::string& Text);
  // Text is UTF-8; written as UTF-16LE with a zero character.
  void AddWideStringTag(uint16_t Tag, const std::string& Text);
  void AddRationalTag(uint16_t Tag, int32_t Denominator, int32_t Numerator);
  // Values holds numerator, denominator pairs.
  void AddRationalsTag(uint16_t Tag, const std::vector<int32_t>& Values);
  void AddLongsTag(uint16_t Tag, const std::vector<uint32_t>& Values);
  void AddShortsTag(uint16_t Tag, const std::vector<uint16_t>& Values);
  // Count values of FieldType whose bytes are Data, written out (inline
  // when at most 4 bytes).
  void AddDataTag(uint16_t Tag, uint16_t FieldType, uint32_t Count, const void* Data, int64_t Length);
  // Sorted by tag (stable for equal tags).
  void Sort();
  // Writes the directory at an even position (count, sorted entries, next
  // link) and returns its position.
  int64_t WriteIfd(uint32_t NextOffset);

 private:
  uint32_t WriteData(const void* data, int64_t length);
  TStream& stream_;
  uint8_t& aborting_;
};
