// Entry names, display texts and decode lists for EXIF entries.
#include "gallery/ExifDecode.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "imaging/io/tiff/tifftags.h"
#include "platform/encoding.h"

namespace detail {
namespace {

struct TCodeName {
  int64_t Code;
  const char* Text;
};

struct TDecodeList {
  TExifTagBlock Block;
  uint16_t TagId;
  const TCodeName* Names;
  size_t Count;
};

constexpr TCodeName kCompression[] = {
    {1, "Uncompressed"}, {2, "CCITT 1D"}, {3, "T4/Group 3 Fax"}, {4, "T6/Group 4 Fax"}, {5, "LZW"},
    {6, "JPEG (old-style)"}, {7, "JPEG"}, {8, "Adobe Deflate"}, {32773, "PackBits"}, {32946, "Deflate"},
    {34712, "JPEG 2000"}};
constexpr TCodeName kPhotometric[] = {{0, "WhiteIsZero"}, {1, "BlackIsZero"}, {2, "RGB"},
                                      {3, "RGB Palette"}, {4, "Transparency Mask"}, {5, "CMYK"},
                                      {6, "YCbCr"}, {8, "CIELab"}};
constexpr TCodeName kOrientation[] = {{1, "Top, left side"},    {2, "Top, right side"},
                                      {3, "Bottom, right side"}, {4, "Bottom, left side"},
                                      {5, "Left side, top"},     {6, "Right side, top"},
                                      {7, "Right side, bottom"}, {8, "Left side, bottom"}};
constexpr TCodeName kPlanar[] = {{1, "Chunky format"}, {2, "Planar format"}};
constexpr TCodeName kResolutionUnit[] = {{1, "No unit"}, {2, "Inch"}, {3, "Centimeter"}};
constexpr TCodeName kYCbCrPositioning[] = {{1, "Centered"}, {2, "Co-sited"}};
constexpr TCodeName kExposureProgram[] = {{0, "Not defined"},       {1, "Manual"},
                                          {2, "Normal program"},    {3, "Aperture priority"},
                                          {4, "Shutter priority"},  {5, "Creative program"},
                                          {6, "Action program"},    {7, "Portrait mode"},
                                          {8, "Landscape mode"}};
constexpr TCodeName kMeteringMode[] = {{0, "Unknown"}, {1, "Average"}, {2, "Center weighted average"},
                                       {3, "Spot"},    {4, "Multi-spot"}, {5, "Pattern"},
                                       {6, "Partial"}, {255, "Other"}};
constexpr TCodeName kLightSource[] = {
    {0, "Unknown"},  {1, "Daylight"},  {2, "Fluorescent"},  {3, "Tungsten (incandescent light)"},
    {4, "Flash"},  {9, "Fine weather"},  {10, "Cloudy weather"},  {11, "Shade"},
    {12, "Daylight fluorescent"},  {13, "Day white fluorescent"},  {14, "Cool white fluorescent"},
    {15, "White fluorescent"},  {17, "Standard light A"},  {18, "Standard light B"},
    {19, "Standard light C"},  {20, "D55"},  {21, "D65"},  {22, "D75"},  {23, "D50"},
    {24, "ISO studio tungsten"},  {255, "Other light source"}};
constexpr TCodeName kSensingMethod[] = {{1, "Not defined"},
                                        {2, "One-chip colour area sensor"},
                                        {3, "Two-chip colour area sensor"},
                                        {4, "Three-chip colour area sensor"},
                                        {5, "Colour sequential area sensor"},
                                        {7, "Trilinear sensor"},
                                        {8, "Colour sequential linear sensor"}};
constexpr TCodeName kColorSpace[] = {{1, "sRGB"}, {2, "Adobe RGB"}, {65535, "Uncalibrated"}};
constexpr TCodeName kCustomRendered[] = {{0, "Normal process"}, {1, "Custom process"}};
constexpr TCodeName kExposureMode[] = {{0, "Auto exposure"}, {1, "Manual exposure"}, {2, "Auto bracket"}};
constexpr TCodeName kWhiteBalance[] = {{0, "Auto white balance"}, {1, "Manual white balance"}};
constexpr TCodeName kSceneCapture[] = {{0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night scene"}};
constexpr TCodeName kGainControl[] = {{0, "None"}, {1, "Low gain up"}, {2, "High gain up"},
                                      {3, "Low gain down"}, {4, "High gain down"}};
constexpr TCodeName kContrast[] = {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}};
constexpr TCodeName kSaturation[] = {{0, "Normal"}, {1, "Low saturation"}, {2, "High saturation"}};
constexpr TCodeName kSubjectDistanceRange[] = {{0, "Unknown"}, {1, "Macro"}, {2, "Close view"},
                                               {3, "Distant view"}};
constexpr TCodeName kAltitudeRef[] = {{0, "Above sea level"}, {1, "Below sea level"}};
constexpr TCodeName kDifferential[] = {{0, "Without correction"}, {1, "Correction applied"}};
// Flash is decoded from its bits; the entry only marks the tag as coded.
constexpr TCodeName kFlashMarker[] = {{0, "No flash"}};

#define QRCL_LIST(block, tag, names) {block, tag, names, sizeof(names) / sizeof(names[0])}
constexpr TDecodeList kDecodeLists[] = {
    QRCL_LIST(etbStandard, kTagCompression, kCompression),
    QRCL_LIST(etbStandard, kTagPhotometric, kPhotometric),
    QRCL_LIST(etbStandard, kTagOrientation, kOrientation),
    QRCL_LIST(etbStandard, kTagPlanarConfig, kPlanar),
    QRCL_LIST(etbStandard, kTagResolutionUnit, kResolutionUnit),
    QRCL_LIST(etbStandard, kTagYCbCrPositioning, kYCbCrPositioning),
    QRCL_LIST(etbStandard, kTagThumbnailResolutionUnit, kResolutionUnit),
    QRCL_LIST(etbStandard, kTagExposureProgram, kExposureProgram),
    QRCL_LIST(etbStandard, kTagMeteringMode, kMeteringMode),
    QRCL_LIST(etbStandard, kTagLightSource, kLightSource),
    QRCL_LIST(etbStandard, kTagFlash, kFlashMarker),
    QRCL_LIST(etbStandard, kTagEpFocalPlaneResolutionUnit, kResolutionUnit),
    QRCL_LIST(etbStandard, kTagFocalPlaneResolutionUnit, kResolutionUnit),
    QRCL_LIST(etbStandard, kTagEpSensingMethod, kSensingMethod),
    QRCL_LIST(etbStandard, kTagSensingMethod, kSensingMethod),
    QRCL_LIST(etbStandard, kTagColorSpace, kColorSpace),
    QRCL_LIST(etbStandard, kTagCustomRendered, kCustomRendered),
    QRCL_LIST(etbStandard, kTagExposureMode, kExposureMode),
    QRCL_LIST(etbStandard, kTagWhiteBalance, kWhiteBalance),
    QRCL_LIST(etbStandard, kTagSceneCaptureType, kSceneCapture),
    QRCL_LIST(etbStandard, kTagGainControl, kGainControl),
    QRCL_LIST(etbStandard, kTagContrast, kContrast),
    QRCL_LIST(etbStandard, kTagSaturation, kSaturation),
    QRCL_LIST(etbStandard, kTagSharpness, kContrast),
    QRCL_LIST(etbStandard, kTagSubjectDistanceRange, kSubjectDistanceRange),
    QRCL_LIST(etbGps, kGpsTagAltitudeRef, kAltitudeRef),
    QRCL_LIST(etbGps, kGpsTagDifferential, kDifferential),
};
#undef QRCL_LIST

const TDecodeList* FindDecodeList(TExifTagBlock block, uint16_t tagId) {
  for (const TDecodeList& list : kDecodeLists) {
    if (list.Block == block && list.TagId == tagId) return &list;
  }
  return nullptr;
}

std::string FlashText(int64_t code) {
  if (code < 0 || code > 0xFFFF) return std::to_string(code);
  std::string text = (code & 0x01) ? "Fired" : "Did not fire";
  switch ((code >> 1) & 0x03) {
    case 2: text += ", return light not detected"; break;
    case 3: text += ", return light detected"; break;
    default: break;
  }
  switch ((code >> 3) & 0x03) {
    case 1: text += ", compulsory flash mode"; break;
    case 2: text += ", compulsory flash suppression"; break;
    case 3: text += ", auto mode"; break;
    default: break;
  }
  if (code & 0x20) text += ", no flash function";
  if (code & 0x40) text += ", red-eye reduction";
  return text;
}

bool IsIntegerType(uint16_t type) {
  return type == eftByte || type == eftShort || type == eftLong || type == eftSByte || type == eftSShort ||
         type == eftSLong;
}

uint64_t LittleEndianAt(std::string_view bytes, size_t offset, size_t size) {
  if (offset > bytes.size() || bytes.size() - offset < size) return 0;
  uint64_t v = 0;
  for (size_t i = size; i-- > 0;) v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return v;
}

bool IsPrintableAscii(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 && b != '\t' && b != '\r' && b != '\n') return false;
    if (b >= 0x7F) return false;
  }
  return true;
}

std::string_view UpToNul(std::string_view bytes) {
  const size_t nul = bytes.find('\0');
  return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

std::string_view TrimTrailingNulsAndBlanks(std::string_view bytes) {
  while (!bytes.empty() && (bytes.back() == '\0' || bytes.back() == ' ')) bytes.remove_suffix(1);
  return bytes;
}

// UCS-2 text of a comment. The comment carries no byte order of its own; a
// byte-order mark decides, else the half of the bytes holding more zeros
// (the high bytes of Latin text) does.
std::string Ucs2ToUtf8(std::string_view bytes) {
  bool bigEndian = false;
  size_t start = 0;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF) {
    bigEndian = true;
    start = 2;
  } else if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
             static_cast<uint8_t>(bytes[1]) == 0xFE) {
    start = 2;
  } else {
    size_t evenZeros = 0, oddZeros = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      evenZeros += bytes[i] == '\0';
      oddZeros += bytes[i + 1] == '\0';
    }
    bigEndian = evenZeros > oddZeros;
  }
  std::string text;
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    const auto lo = static_cast<uint8_t>(bytes[bigEndian ? i + 1 : i]);
    const auto hi = static_cast<uint8_t>(bytes[bigEndian ? i : i + 1]);
    char32_t cp = static_cast<char32_t>(hi << 8 | lo);
    if (cp == 0) break;
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    AppendUtf8(text, cp);
  }
  return text;
}

// Comments with an 8-byte character-code prefix (user comment, GPS
// processing method and area information).
std::string CommentText(std::string_view raw) {
  if (raw.size() < 8) return ExternalTextToUtf8(TrimTrailingNulsAndBlanks(raw));
  const std::string_view code = raw.substr(0, 8);
  const std::string_view body = raw.substr(8);
  if (code == std::string_view("UNICODE\0", 8)) return Ucs2ToUtf8(body);
  return ExternalTextToUtf8(TrimTrailingNulsAndBlanks(body));
}

// Bytes without a known text form: shown as text when they are printable,
// as decimal byte values when short, and by their size when long.
std::string UndefinedText(std::string_view raw) {
  const std::string_view text = TrimTrailingNulsAndBlanks(raw);
  if (IsPrintableAscii(text)) return std::string(text);
  constexpr size_t kMaxListedBytes = 64;
  if (raw.size() > kMaxListedBytes) return "(" + std::to_string(raw.size()) + " bytes)";
  std::string list;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (i > 0) list += ' ';
    list += std::to_string(static_cast<uint8_t>(raw[i]));
  }
  return list;
}

std::string ComponentText(uint16_t type, std::string_view part) {
  switch (type) {
    case eftByte: return std::to_string(LittleEndianAt(part, 0, 1));
    case eftShort: return std::to_string(LittleEndianAt(part, 0, 2));
    case eftLong: return std::to_string(LittleEndianAt(part, 0, 4));
    case eftSByte: return std::to_string(static_cast<int8_t>(LittleEndianAt(part, 0, 1)));
    case eftSShort: return std::to_string(static_cast<int16_t>(LittleEndianAt(part, 0, 2)));
    case eftSLong: return std::to_string(ExifInt32At(part, 0));
    case eftRational: return std::to_string(ExifUInt32At(part, 0)) + "/" + std::to_string(ExifUInt32At(part, 4));
    case eftSRational: return std::to_string(ExifInt32At(part, 0)) + "/" + std::to_string(ExifInt32At(part, 4));
    case eftFloat:
    case eftDouble: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15Lg", ExifPartNumber(type, part));
      return buf;
    }
    default: return std::string();
  }
}

// Text of a numeric entry: its components separated by blanks; with a
// decode list, their meanings separated by ", ".
std::string NumbersText(const TExifEntry& entry) {
  const size_t size = ExifTypeSize(entry.Type);
  std::string text;
  const bool decoded = entry.HasDecodeList;
  for (size_t offset = 0; size > 0 && offset + size <= entry.Raw.size(); offset += size) {
    const std::string_view part = std::string_view(entry.Raw).substr(offset, size);
    if (offset > 0) text += decoded ? ", " : " ";
    if (decoded) {
      text += ExifCodeText(entry.Block, entry.TagId,
                           static_cast<int64_t>(std::llround(ExifPartNumber(entry.Type, part))));
    } else {
      text += ComponentText(entry.Type, part);
    }
  }
  return text;
}

std::string TwoDigits(int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// GPS time of day "HH:MM:SS", preceded by the GPS date ("YYYY:MM:DD ") when
// the directory has one, so that it reads as a date and time.
std::string GpsTimeText(const TExifEntry& entry, const std::string& gpsDate) {
  std::string text;
  for (size_t i = 0; i < 3; ++i) {
    const long double v = ExifPartNumber(entry.Type, std::string_view(entry.Raw).substr(std::min(entry.Raw.size(), i * 8)));
    const int64_t whole = v >= 0 && v < 1e9L ? static_cast<int64_t>(v) : 0;
    if (i > 0) text += ':';
    text += TwoDigits(whole);
  }
  return gpsDate.empty() ? text : gpsDate + " " + text;
}

std::string DisplayText(const TExifEntry& entry, const std::string& gpsDate) {
  const bool isComment = (entry.Block == etbStandard && entry.TagId == kTagUserComment) ||
                         (entry.Block == etbGps && (entry.TagId == kGpsTagProcessingMethod || entry.TagId == kGpsTagAreaInformation));
  if (entry.Type == eftAscii) return ExternalTextToUtf8(UpToNul(entry.Raw));
  if (entry.Type == eftUndefined) return isComment ? CommentText(entry.Raw) : UndefinedText(entry.Raw);
  if (entry.Block == etbGps && entry.TagId == kGpsTagTimeStamp &&
      (entry.Type == eftRational || entry.Type == eftSRational) && entry.Raw.size() >= 24) {
    return GpsTimeText(entry, gpsDate);
  }
  if (ExifTypeSize(entry.Type) == 0) return UndefinedText(entry.Raw);
  return NumbersText(entry);
}

}  // namespace
}  // namespace detail

size_t ExifTypeSize(uint16_t Type) {
  switch (Type) {
    case eftByte:
    case eftAscii:
    case eftSByte:
    case eftUndefined: return 1;
    case eftShort:
    case eftSShort: return 2;
    case eftLong:
    case eftSLong:
    case eftFloat: return 4;
    case eftRational:
    case eftSRational:
    case eftDouble: return 8;
    default: return 0;
  }
}

int32_t ExifInt32At(std::string_view Bytes, size_t Offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(detail::LittleEndianAt(Bytes, Offset, 4)));
}

uint32_t ExifUInt32At(std::string_view Bytes, size_t Offset) {
  return static_cast<uint32_t>(detail::LittleEndianAt(Bytes, Offset, 4));
}

long double ExifPartNumber(uint16_t Type, std::string_view Part) {
  using detail::LittleEndianAt;
  switch (Type) {
    case eftByte: return LittleEndianAt(Part, 0, 1);
    case eftShort: return LittleEndianAt(Part, 0, 2);
    case eftLong: return LittleEndianAt(Part, 0, 4);
    case eftSByte: return static_cast<int8_t>(LittleEndianAt(Part, 0, 1));
    case eftSShort: return static_cast<int16_t>(LittleEndianAt(Part, 0, 2));
    case eftSLong: return ExifInt32At(Part, 0);
    case eftRational: {
      const uint32_t d = ExifUInt32At(Part, 4);
      return d == 0 ? 0.0L : static_cast<long double>(ExifUInt32At(Part, 0)) / d;
    }
    case eftSRational: {
      const int32_t d = ExifInt32At(Part, 4);
      return d == 0 ? 0.0L : static_cast<long double>(ExifInt32At(Part, 0)) / d;
    }
    case eftFloat: {
      if (Part.size() < 4) return 0;
      const uint32_t bits = ExifUInt32At(Part, 0);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return std::isfinite(f) ? f : 0.0L;
    }
    case eftDouble: {
      if (Part.size() < 8) return 0;
      const uint64_t bits = LittleEndianAt(Part, 0, 8);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return std::isfinite(d) ? d : 0.0L;
    }
    default: return 0;
  }
}

std::string ExifCodeText(TExifTagBlock Block, uint16_t TagId, int64_t Code) {
  if (Block == etbStandard && TagId == kTagFlash) return detail::FlashText(Code);
  if (const detail::TDecodeList* list = detail::FindDecodeList(Block, TagId)) {
    for (size_t i = 0; i < list->Count; ++i) {
      if (list->Names[i].Code == Code) return list->Names[i].Text;
    }
  }
  return std::to_string(Code);
}

std::string ExternalTextToUtf8(std::string_view Bytes) {
  if (IsValidUtf8(Bytes)) return std::string(Bytes);
  return Cp1252ToUtf8(Bytes);
}

std::vector<TExifEntry> DescribeExifEntries(const std::vector<TExifRawEntry>& Entries) {
  std::string gpsDate;
  for (const TExifRawEntry& raw : Entries) {
    if (raw.Block == etbGps && raw.TagId == kGpsTagDateStamp && raw.Type == eftAscii) {
      gpsDate = ExternalTextToUtf8(detail::UpToNul(raw.Raw));
    }
  }
  std::vector<TExifEntry> result;
  result.reserve(Entries.size());
  for (const TExifRawEntry& raw : Entries) {
    TExifEntry entry;
    entry.Block = raw.Block;
    entry.TagId = raw.TagId;
    entry.Type = raw.Type;
    entry.Raw = raw.Raw;
    if (const TEXIFFrmtDesc* row = FindTagInBlock(raw.Block, raw.TagId)) {
      entry.Name = std::string(row->Name);
    } else {
      char name[16];
      std::snprintf(name, sizeof name, "Tag %04X", static_cast<unsigned>(raw.TagId));
      entry.Name = name;
    }
    entry.HasDecodeList = detail::IsIntegerType(raw.Type) && detail::FindDecodeList(raw.Block, raw.TagId) != nullptr;
    if (raw.Block == etbGps &&
        (raw.TagId == kGpsTagLatitude || raw.TagId == kGpsTagLongitude || raw.TagId == kGpsTagDestLatitude ||
         raw.TagId == kGpsTagDestLongitude) &&
        (raw.Type == eftRational || raw.Type == eftSRational)) {
      entry.Routine = erGpsCoordinate;
    }
    entry.Data = detail::DisplayText(entry, gpsDate);
    result.push_back(std::move(entry));
  }
  return result;
}
