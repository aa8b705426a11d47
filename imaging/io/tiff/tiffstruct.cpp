#include "imaging/io/tiff/tiffstruct.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "imaging/io/common/imencode.h"
#include "imaging/io/common/imstreams.h"
#include "imaging/io/tiff/tifftags.h"
#include "platform/encoding.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

uint16_t Get16(const uint8_t* p, bool little) {
  return little ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Get32(const uint8_t* p, bool little) {
  return little ? (uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24))
                : ((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]});
}

// The value field's four bytes in file order (undoing the native swap).
void InlineBytes(const TiffTagEntry& e, bool little, uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) {
    const int shift = little ? 8 * i : 8 * (3 - i);
    out[i] = static_cast<uint8_t>(e.Value >> shift);
  }
}

const TiffTagEntry* Find(uint16_t tag, const TiffIfdContext& c) {
  const int32_t i = FindTag(tag, c);
  return i < 0 ? nullptr : &c.Entries[static_cast<size_t>(i)];
}

// The entry's bytes (count x type size), inline when at most 4, else at its
// offset; clamped to the whole values the stream holds.
std::vector<uint8_t> EntryBytes(const TiffTagEntry& e, const TiffIfdContext& c) {
  const int64_t size = TiffTypeSize(e.FieldType);
  std::vector<uint8_t> out;
  if (size == 0 || e.Count == 0) return out;
  const int64_t total = size * int64_t{e.Count};
  if (total <= 4) {
    uint8_t b[4];
    InlineBytes(e, c.LittleEndian, b);
    out.assign(b, b + total);
    return out;
  }
  const int64_t start = c.Base + int64_t{e.Value};
  const int64_t left = c.StreamSize - start;
  if (start < 0 || left < size) return out;
  const int64_t n = std::min(total, left / size * size);
  out.resize(static_cast<size_t>(n));
  const int64_t got = TiffReadAt(c, e.Value, out.data(), n);
  out.resize(static_cast<size_t>(got / size * size));
  return out;
}

}  // namespace
}  // namespace detail

using namespace detail;

int32_t TiffTypeSize(uint32_t fieldType) {
  static constexpr int32_t sizes[kFieldDouble + 1] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return fieldType <= kFieldDouble ? sizes[fieldType] : 0;
}

int64_t TiffReadAt(const TiffIfdContext& Context, int64_t Offset, void* Buffer, int64_t Length) {
  const int64_t pos = Context.Base + Offset;
  if (Context.Stream == nullptr || Length <= 0 || Offset < 0 || pos < 0 || pos >= Context.StreamSize) return 0;
  const int64_t n = std::min(Length, Context.StreamSize - pos);
  Context.Stream->Seek(pos, TSeekOrigin::soBeginning);
  return Context.Stream->Read(Buffer, n);
}

bool LoadIfd(int32_t Index, int64_t FirstOffset, TiffIfdContext& Context, int32_t& Count) {
  Context.Entries.clear();
  Count = 0;
  if (Context.Stream == nullptr) return false;
  if (Context.StreamSize <= 0) Context.StreamSize = Context.Stream->GetSize();
  const bool little = Context.LittleEndian;
  bool loaded = false;
  std::unordered_set<int64_t> visited;
  int64_t offset = FirstOffset;
  while (offset > 0 && Count < kMaxTiffDirectories) {
    visited.insert(offset);
    uint8_t b[4];
    if (TiffReadAt(Context, offset, b, 2) < 2) break;
    const uint32_t n = Get16(b, little);
    if (n == 0) break;
    const int64_t entriesAt = offset + 2;
    if (Count == Index) {
      // A directory cut short by the end of the stream keeps the entries
      // that are wholly there.
      std::vector<uint8_t> raw(size_t{n} * 12);
      const int64_t got = TiffReadAt(Context, entriesAt, raw.data(), static_cast<int64_t>(raw.size()));
      const size_t whole = static_cast<size_t>(got / 12);
      Context.Entries.resize(whole);
      for (size_t i = 0; i < whole; ++i) {
        const uint8_t* p = raw.data() + 12 * i;
        TiffTagEntry& e = Context.Entries[i];
        e.Tag = Get16(p, little);
        e.FieldType = Get16(p + 2, little);
        e.Count = Get32(p + 4, little);
        e.Value = Get32(p + 8, little);
      }
      loaded = true;
    }
    const int64_t linkAt = entriesAt + 12 * int64_t{n};
    if (Context.Base + linkAt >= Context.StreamSize) break;  // not counted
    int64_t next = 0;
    if (TiffReadAt(Context, linkAt, b, 4) == 4) next = static_cast<int32_t>(Get32(b, little));
    if (next == offset || next < 8 || Context.Base + next >= Context.StreamSize || visited.count(next) != 0) next = 0;
    ++Count;
    offset = next;
  }
  return loaded && !Context.Entries.empty();
}

int32_t FindTag(uint16_t Tag, const TiffIfdContext& Context) {
  for (size_t i = 0; i < Context.Entries.size(); ++i)
    if (Context.Entries[i].Tag == Tag) return static_cast<int32_t>(i);
  return -1;
}

int64_t EntryFirstValue(const TiffTagEntry& Entry, const TiffIfdContext& Context) {
  const bool little = Context.LittleEndian;
  switch (Entry.FieldType) {
    case kFieldShort: return little ? (Entry.Value & 0xFFFF) : (Entry.Value >> 16);
    case kFieldByte:
    case kFieldUndefined:  // one UNDEFINED byte sits where a BYTE would
      return little ? (Entry.Value & 0xFF) : (Entry.Value >> 24);
    default:
      return Entry.Value;
  }
}

int64_t GetTagValue(uint16_t Tag, int64_t Default, const TiffIfdContext& Context) {
  const TiffTagEntry* e = Find(Tag, Context);
  return e == nullptr ? Default : EntryFirstValue(*e, Context);
}

int64_t GetEntryValueAt(const TiffTagEntry& Entry, int32_t Index, const TiffIfdContext& Context) {
  if (Index < 0) return 0;
  const bool little = Context.LittleEndian;
  uint8_t b[4];
  if (Entry.FieldType == kFieldShort) {
    if (Entry.Count == 1) return EntryFirstValue(Entry, Context);
    if (static_cast<uint32_t>(Index) >= Entry.Count) return 0;
    if (Entry.Count == 2) {
      InlineBytes(Entry, little, b);
      return Get16(b + 2 * Index, little);
    }
    return TiffReadAt(Context, int64_t{Entry.Value} + 2 * int64_t{Index}, b, 2) == 2 ? Get16(b, little) : 0;
  }
  if (Entry.FieldType == kFieldLong) {
    if (Entry.Count == 1) return Entry.Value;
    if (static_cast<uint32_t>(Index) >= Entry.Count) return 0;
    return TiffReadAt(Context, int64_t{Entry.Value} + 4 * int64_t{Index}, b, 4) == 4 ? Get32(b, little) : 0;
  }
  return 0;
}

int64_t GetTagValueAt(uint16_t Tag, int32_t Index, const TiffIfdContext& Context) {
  const TiffTagEntry* e = Find(Tag, Context);
  return e == nullptr ? 0 : GetEntryValueAt(*e, Index, Context);
}

std::vector<int64_t> GetTagArray(uint16_t Tag, const TiffIfdContext& Context) {
  std::vector<int64_t> values;
  const TiffTagEntry* e = Find(Tag, Context);
  if (e == nullptr || e->Count == 0) return values;
  if (e->Count == 1) {
    values.push_back(EntryFirstValue(*e, Context));
    return values;
  }
  if (e->FieldType != 1 && e->FieldType != 3 && e->FieldType != 4) return values;
  const std::vector<uint8_t> raw = EntryBytes(*e, Context);
  const size_t size = static_cast<size_t>(TiffTypeSize(e->FieldType));
  values.resize(raw.size() / size);
  for (size_t i = 0; i < values.size(); ++i) {
    const uint8_t* p = raw.data() + i * size;
    values[i] = size == 1 ? p[0] : size == 2 ? Get16(p, Context.LittleEndian) : Get32(p, Context.LittleEndian);
  }
  return values;
}

double GetTagRationalAt(uint16_t Tag, int32_t Index, const TiffIfdContext& Context) {
  const TiffTagEntry* e = Find(Tag, Context);
  if (e == nullptr || Index < 0 || static_cast<uint32_t>(Index) >= e->Count) return 0;
  uint8_t b[8];
  if (TiffReadAt(Context, int64_t{e->Value} + 8 * int64_t{Index}, b, 8) != 8) return 0;
  const double num = static_cast<int32_t>(Get32(b, Context.LittleEndian));
  int32_t den = static_cast<int32_t>(Get32(b + 4, Context.LittleEndian));
  if (den == 0) den = 1;
  return num / den;
}

double GetTagRational(uint16_t Tag, const TiffIfdContext& Context) { return GetTagRationalAt(Tag, 0, Context); }

std::vector<uint8_t> GetTagBytes(uint16_t Tag, const TiffIfdContext& Context) {
  const TiffTagEntry* e = Find(Tag, Context);
  return e == nullptr ? std::vector<uint8_t>{} : EntryBytes(*e, Context);
}

namespace {
constexpr uint32_t kMaxTextCount = 1048575;
}

void GetTagInlineString(uint16_t Tag, std::string& Text, const TiffIfdContext& Context) {
  Text.clear();
  const TiffTagEntry* e = Find(Tag, Context);
  if (e == nullptr || e->Count < 1 || e->Count > 4) return;
  uint8_t b[4];
  InlineBytes(*e, Context.LittleEndian, b);
  Text.assign(reinterpret_cast<const char*>(b), e->Count);
}

void GetTagString(uint16_t Tag, std::string& Text, const TiffIfdContext& Context) {
  const TiffTagEntry* e = Find(Tag, Context);
  if (e == nullptr) {
    Text.clear();
    return;
  }
  if (e->Count > kMaxTextCount) return;
  if (e->Count <= 4) {
    // Short texts sit in the value field; their terminating NUL is not
    // text either.
    GetTagInlineString(Tag, Text, Context);
  } else {
    Text.assign(static_cast<size_t>(e->Count), '\0');
    const int64_t got = TiffReadAt(Context, e->Value, Text.data(), e->Count);
    Text.resize(static_cast<size_t>(got));
  }
  // The terminating NUL is not text, nor, in ASCII values, are the NULs
  // some writers pad with (other types may end in a meaningful 0 byte).
  if (!Text.empty() && Text.back() == '\0') Text.pop_back();
  while (e->FieldType == kFieldAscii && !Text.empty() && Text.back() == '\0') Text.pop_back();
}

void GetTagWideString(uint16_t Tag, std::string& Text, const TiffIfdContext& Context) {
  const TiffTagEntry* e = Find(Tag, Context);
  if (e == nullptr) {
    Text.clear();
    return;
  }
  if (e->Count > kMaxTextCount) return;
  TiffTagEntry asBytes = *e;
  asBytes.FieldType = 1;
  const std::vector<uint8_t> raw = EntryBytes(asBytes, Context);
  std::u16string wide;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) wide.push_back(static_cast<char16_t>(raw[i] | (raw[i + 1] << 8)));
  // The terminating zero characters are not part of the text.
  while (!wide.empty() && wide.back() == 0) wide.pop_back();
  Text.clear();
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t cp = wide[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AppendUtf8(Text, cp);
  }
}

std::string BytesToDottedText(const std::string& Bytes) {
  std::string out;
  for (size_t i = 0; i < Bytes.size(); ++i) {
    if (i > 0) out += '.';
    out += std::to_string(static_cast<uint8_t>(Bytes[i]));
  }
  return out;
}

std::string DottedTextToBytes(const std::string& Text) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t dot = Text.find('.', start);
    const std::string part = Text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    out += static_cast<char>(static_cast<uint8_t>(StrToIntDef(part, 0)));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return out;
}

// ---- Content tests ----------------------------------------------------------------------------

namespace {

// Reads the header at position 0; false when it is not "II"/"MM".
bool ReadHeader(TStream& s, TiffIfdContext& c, int64_t& firstOffset, uint8_t& ninth) {
  uint8_t h[9] = {};
  s.Seek(0, TSeekOrigin::soBeginning);
  const int64_t got = s.Read(h, 9);
  if (got < 8) return false;
  ninth = got > 8 ? h[8] : 0;
  if (h[0] == 'I' && h[1] == 'I') {
    c.LittleEndian = true;
  } else if (h[0] == 'M' && h[1] == 'M') {
    c.LittleEndian = false;
  } else {
    return false;
  }
  firstOffset = Get32(h + 4, c.LittleEndian);
  return true;
}

// The BigTIFF header at position 0: byte order, 43, offsets of 8 bytes.
bool IsBigTiffHeader(TStream& s) {
  uint8_t h[8] = {};
  s.Seek(0, TSeekOrigin::soBeginning);
  if (s.Read(h, 8) != 8) return false;
  return IsBigTiffSignature(h);
}

class PositionKeeper {
 public:
  explicit PositionKeeper(TStream& s) : s_(s), pos_(s.GetPosition()) {}
  ~PositionKeeper() {
    try {
      s_.Seek(pos_, TSeekOrigin::soBeginning);
    } catch (...) {
    }
  }

 private:
  TStream& s_;
  int64_t pos_;
};

}  // namespace

bool IsTiff(TStream& Stream) {
  try {
    PositionKeeper keep(Stream);
    TIMBufferedReadStream buffered(Stream, 1024, false);
    const int64_t size = Stream.GetSize();
    if (size <= 8) return false;
    // A BigTIFF file is taken as TIFF, so that the reader can say it does
    // not read it rather than the file pass for an unknown format.
    if (IsBigTiffHeader(buffered)) return true;
    TiffIfdContext c;
    int64_t first = 0;
    uint8_t ninth = 0;
    if (!ReadHeader(buffered, c, first, ninth)) return false;
    if (first >= size) return false;
    if (!c.LittleEndian && ninth == 0xBA) return false;
    c.Stream = &buffered;
    c.StreamSize = size;
    int32_t count = 0;
    if (!LoadIfd(0, first, c, count)) return false;
    return FindTag(kTagImageWidth, c) >= 0 && FindTag(kTagImageLength, c) >= 0;
  } catch (...) {
    return false;
  }
}

bool ReadTiffPictureSize(TStream& Stream, TIOPictureSize& Size) {
  try {
    PositionKeeper keep(Stream);
    const int64_t start = Stream.GetPosition();
    uint8_t h[8] = {};
    if (Stream.Read(h, 8) != 8) return false;
    TiffIfdContext c;
    if (std::memcmp(h, "II*\0", 4) == 0) {
      c.LittleEndian = true;
    } else if (std::memcmp(h, "MM\0*", 4) == 0) {
      c.LittleEndian = false;
    } else {
      return false;
    }
    TIMBufferedReadStream buffered(Stream, 1024, false);
    c.Stream = &buffered;
    c.Base = start;
    int32_t count = 0;
    if (!LoadIfd(0, Get32(h + 4, c.LittleEndian), c, count)) return false;
    const int64_t bits = FindTag(kTagBitsPerSample, c) >= 0 ? GetTagValueAt(kTagBitsPerSample, 0, c) : 1;
    const int64_t samples = FindTag(kTagSamplesPerPixel, c) >= 0 ? GetTagValueAt(kTagSamplesPerPixel, 0, c) : 1;
    if (bits > 64 || samples > 64) return false;
    Size.Width = GetTagValueAt(kTagImageWidth, 0, c);
    Size.Height = GetTagValueAt(kTagImageLength, 0, c);
    Size.BitsPerPixel = static_cast<int32_t>(bits * samples);
    return true;
  } catch (...) {
    return false;
  }
}

bool IsRawInTiff(TStream& Stream) {
  try {
    PositionKeeper keep(Stream);
    if (IsBigTiffHeader(Stream)) return false;
    TiffIfdContext c;
    int64_t first = 0;
    uint8_t ninth = 0;
    if (!ReadHeader(Stream, c, first, ninth)) return false;
    c.Stream = &Stream;
    int32_t count = 0;
    if (!LoadIfd(0, first, c, count)) return false;
    const int32_t dng = FindTag(kTagDngVersion, c);
    if (dng >= 0 && c.Entries[static_cast<size_t>(dng)].FieldType == kFieldByte &&
        c.Entries[static_cast<size_t>(dng)].Count == 4)
      return true;
    const int32_t ph = FindTag(kTagPhotometric, c);
    if (ph >= 0) {
      const TiffTagEntry& e = c.Entries[static_cast<size_t>(ph)];
      const int64_t v = EntryFirstValue(e, c);
      if (e.FieldType == kFieldShort && e.Count == 1 && (v == kPhotometricCfa || v == kPhotometricLinearRaw))
        return true;
    }
    return FindTag(kTagSubIfds, c) >= 0 && FindTag(kTagTiffEpStandardId, c) >= 0 &&
           GetTagValue(kTagImageWidth, 0, c) < 200 && GetTagValue(kTagImageLength, 0, c) < 200;
  } catch (...) {
    return false;
  }
}

bool IsBigTiffSignature(const uint8_t* h) {
  static const uint8_t kLittle[4] = {'I', 'I', 43, 0};
  static const uint8_t kBig[4] = {'M', 'M', 0, 43};
  if (std::memcmp(h, kLittle, 4) == 0) return h[4] == 8 && h[5] == 0;
  if (std::memcmp(h, kBig, 4) == 0) return h[4] == 0 && h[5] == 8;
  return false;
}

// ---- Writing ------------------------------------------------------------------------------------

int32_t DoubleToRational(int32_t& Denominator, double Value) {
  Denominator = 1000000;
  if (std::isnan(Value)) return 0;
  constexpr double kLimit = 2147483640.0;
  while (Denominator > 1 && std::fabs(Value) * Denominator > kLimit) Denominator /= 10;
  const long double n = static_cast<long double>(Value) * Denominator;
  if (n >= 2147483647.0L) return std::numeric_limits<int32_t>::max();
  if (n <= -2147483648.0L) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(Round(n));
}

int64_t AlignToEven(TStream& Stream, uint8_t& Aborting) {
  if (Stream.GetPosition() % 2 != 0) {
    const uint8_t zero = 0;
    WriteWithErrorFlag(Stream, Aborting, &zero, 1);
  }
  return Stream.GetPosition();
}

uint32_t TiffTagList::WriteData(const void* data, int64_t length) {
  const int64_t pos = AlignToEven(stream_, aborting_);
  // Offsets are 32-bit: a file that grows past them cannot be written.
  if (pos < 0 || pos + length > int64_t{0xFFFFFFFF} || length > std::numeric_limits<int32_t>::max()) {
    aborting_ = 1;
    return 0;
  }
  WriteWithErrorFlag(stream_, aborting_, data, static_cast<int32_t>(length));
  return static_cast<uint32_t>(pos);
}

void TiffTagList::AddEntry(uint16_t Tag, uint16_t FieldType, uint32_t Count, uint32_t Value) {
  Entries.push_back(TiffTagEntry{Tag, FieldType, Count, Value});
}

void TiffTagList::AddLongTag(uint16_t Tag, uint32_t Value) { AddEntry(Tag, kFieldLong, 1, Value); }
void TiffTagList::AddShortTag(uint16_t Tag, uint16_t Value) { AddEntry(Tag, kFieldShort, 1, Value); }
void TiffTagList::AddByteTag(uint16_t Tag, uint8_t Value) { AddEntry(Tag, kFieldByte, 1, Value); }

namespace {
uint32_t PackInline(const std::string& text) {
  uint32_t v = 0;
  for (size_t i = 0; i < std::min<size_t>(4, text.size()); ++i) v |= uint32_t{static_cast<uint8_t>(text[i])} << (8 * i);
  return v;
}
}  // namespace

void TiffTagList::AddInlineAsciiTag(uint16_t Tag, const std::string& Text) {
  AddEntry(Tag, kFieldAscii, static_cast<uint32_t>(Text.size()), PackInline(Text));
}

void TiffTagList::AddInlineByteTag(uint16_t Tag, const std::string& Text) {
  AddEntry(Tag, kFieldByte, static_cast<uint32_t>(Text.size()), PackInline(Text));
}

void TiffTagList::AddAsciiTag(uint16_t Tag, const std::string& Text) {
  if (Text.empty()) return;
  // The count includes the terminating NUL, inline too.
  if (Text.size() < 4) {
    AddEntry(Tag, kFieldAscii, static_cast<uint32_t>(Text.size() + 1), PackInline(Text));
    return;
  }
  const uint32_t pos = WriteData(Text.c_str(), static_cast<int64_t>(Text.size()) + 1);
  AddEntry(Tag, kFieldAscii, static_cast<uint32_t>(Text.size() + 1), pos);
}

void TiffTagList::AddWideStringTag(uint16_t Tag, const std::string& Text) {
  if (Text.empty()) return;
  TiffLEBytes bytes;
  size_t pos = 0;
  while (pos < Text.size()) {
    char32_t cp = NextCodePoint(Text, pos);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      bytes.Put16(0xD800 + (cp >> 10));
      bytes.Put16(0xDC00 + (cp & 0x3FF));
    } else {
      bytes.Put16(cp);
    }
  }
  bytes.Put16(0);
  AddDataTag(Tag, kFieldByte, static_cast<uint32_t>(bytes.Size()), bytes.Data(), static_cast<int64_t>(bytes.Size()));
}

void TiffTagList::AddRationalTag(uint16_t Tag, int32_t Denominator, int32_t Numerator) {
  AddRationalsTag(Tag, {Numerator, Denominator});
}

void TiffTagList::AddRationalsTag(uint16_t Tag, const std::vector<int32_t>& Values) {
  TiffLEBytes bytes;
  for (int32_t v : Values) bytes.Put32(static_cast<uint32_t>(v));
  const uint32_t pos = WriteData(bytes.Data(), static_cast<int64_t>(bytes.Size()));
  AddEntry(Tag, kFieldRational, static_cast<uint32_t>(Values.size() / 2), pos);
}

void TiffTagList::AddLongsTag(uint16_t Tag, const std::vector<uint32_t>& Values) {
  if (Values.size() == 1) {
    AddLongTag(Tag, Values[0]);
    return;
  }
  TiffLEBytes bytes;
  for (uint32_t v : Values) bytes.Put32(v);
  AddEntry(Tag, kFieldLong, static_cast<uint32_t>(Values.size()),
           WriteData(bytes.Data(), static_cast<int64_t>(bytes.Size())));
}

void TiffTagList::AddShortsTag(uint16_t Tag, const std::vector<uint16_t>& Values) {
  TiffLEBytes bytes;
  for (uint16_t v : Values) bytes.Put16(v);
  AddDataTag(Tag, kFieldShort, static_cast<uint32_t>(Values.size()), bytes.Data(), static_cast<int64_t>(bytes.Size()));
}

void TiffTagList::AddDataTag(uint16_t Tag, uint16_t FieldType, uint32_t Count, const void* Data, int64_t Length) {
  if (Length <= 4) {
    uint32_t v = 0;
    const uint8_t* p = static_cast<const uint8_t*>(Data);
    for (int64_t i = 0; i < Length; ++i) v |= uint32_t{p[i]} << (8 * i);
    AddEntry(Tag, FieldType, Count, v);
    return;
  }
  AddEntry(Tag, FieldType, Count, WriteData(Data, Length));
}

void TiffTagList::Sort() {
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const TiffTagEntry& a, const TiffTagEntry& b) { return a.Tag < b.Tag; });
}

int64_t TiffTagList::WriteIfd(uint32_t NextOffset) {
  Sort();
  const int64_t pos = AlignToEven(stream_, aborting_);
  const size_t n = std::min<size_t>(Entries.size(), 0xFFFF);
  TiffLEBytes bytes;
  bytes.Bytes.reserve(2 + 12 * n + 4);
  bytes.Put16(static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) bytes.PutEntry(Entries[i].Tag, Entries[i].FieldType, Entries[i].Count, Entries[i].Value);
  bytes.Put32(NextOffset);
  if (pos + static_cast<int64_t>(bytes.Size()) > int64_t{0xFFFFFFFF}) aborting_ = 1;
  WriteWithErrorFlag(stream_, aborting_, bytes.Data(), static_cast<int32_t>(bytes.Size()));
  return pos;
}
