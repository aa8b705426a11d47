// Loading a picture's metadata into attributes, and finding them by name.
#include "gallery/ImageInfo.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "gallery/ExifDecode.h"
#include "gallery/ExifReader.h"
#include "gallery/ImageInfoFormat.h"
#include "platform/encoding.h"

namespace detail {
namespace {

// Most components kept of one entry: more are only found in damaged files
// or in tables (strip offsets of huge TIFFs) that no page prints.
constexpr size_t kMaxComponents = 65536;

std::string ErrorText(const std::exception& e) { return ExceptionClassName(e) + " : " + e.what(); }

bool IsIntegerType(uint16_t type) {
  return type == eftByte || type == eftShort || type == eftLong || type == eftSByte || type == eftSShort ||
         type == eftSLong;
}

// A real number that a damaged file can make infinite or undefined is kept
// as 0, so that no later conversion or picture fails on it.
long double Finite(long double v) { return std::isfinite(v) ? v : 0.0L; }

// APEX values N/D of the first two signed 32-bit numbers of Part; false when
// the denominator is 0 (no value recorded).
bool ApexValue(std::string_view part, long double& value) {
  const int32_t n = ExifInt32At(part, 0);
  const int32_t d = ExifInt32At(part, 4);
  if (d == 0) return false;
  value = static_cast<long double>(n) / d;
  return true;
}

// Reads a text as a real number ("." as decimal point); false when it is not one.
bool TryTextToFloat(std::string_view text, long double& value) {
  const std::string s(TrimBlanks(text));
  if (s.empty()) return false;
  size_t used = 0;
  try {
    value = std::stold(s, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == s.size() && std::isfinite(value);
}

// Low 32 bits wrapped into int32, as the runtime stores a 64-bit result in a
// 32-bit field.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// "Make Model", or the model alone when it already begins with the maker's
// first word (compared without regard to case: "NIKON CORPORATION" and
// "NIKON D750" give "NIKON D750").
std::string CameraText(const std::string& make, const std::string& model) {
  if (make.empty()) return model;
  if (model.empty()) return make;
  const std::string firstWord = make.substr(0, make.find(' '));
  const bool named = model.size() >= firstWord.size() &&
                     std::equal(firstWord.begin(), firstWord.end(), model.begin(), [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                     }) &&
                     (model.size() == firstWord.size() || static_cast<unsigned char>(model[firstWord.size()]) <= ' ' ||
                      model[firstWord.size()] == '-');
  return named ? model : make + " " + model;
}

}  // namespace
}  // namespace detail

// ---- Free helpers -----------------------------------------------------------

std::string SanitizeAttributeName(std::string_view Name) {
  std::string result;
  result.reserve(Name.size());
  size_t pos = 0;
  while (pos < Name.size()) {
    const char32_t cp = NextCodePoint(Name, pos);
    const bool keep = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9');
    result += keep ? static_cast<char>(cp) : '-';
  }
  return result;
}

TDateTime ParseExifDateTime(std::string_view Text) {
  std::vector<std::string> parts;
  SplitAtChars(Text, " :", parts);
  if (parts.size() != 6) return 0;
  int v[6];
  for (size_t i = 0; i < 6; ++i) v[i] = StrToIntDef(parts[i], 0);
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(v[0], v[1], v[2], date) || !TryEncodeTime(v[3], v[4], v[5], 0, time)) return 0;
  // Before 1899-12-30 the day count is negative while the time of day still
  // counts forward from midnight.
  return date >= 0 ? date + time : date - time;
}

std::string IptcFieldDescription(uint16_t DataSet) {
  switch (DataSet) {
    case 5: return "Object name";
    case 15: return "Category";
    case 20: return "Supplemental category";
    case 25: return "Keywords";
    case 40: return "Special Instructions";
    case 55: return "Date created";
    case 60: return "Time created";
    case 80: return "ByLine";
    case 85: return "ByLine Title";
    case 90: return "City";
    case 92: return "Sublocation";
    case 95: return "Province/State";
    case 100: return "Country/Primary Location Code";
    case 101: return "Country/Primary Location Name";
    case 103: return "Original Transmission Reference";
    case 105: return "Image headline";
    case 110: return "Image credit";
    case 115: return "Source";
    case 116: return "Copyright Notice";
    case 118: return "Contact";
    case 120: return "Image caption";
    case 122: return "Image caption writer";
    default: return "Custom_" + std::to_string(DataSet);
  }
}

// ---- TImageInfo: list -------------------------------------------------------

void TImageInfo::Clear() {
  currentExifAttribute_ = nullptr;
  ExifOrientation = 1;
  Attributes.clear();
}

TImageAttribute& TImageInfo::AddAttribute(std::unique_ptr<TImageAttribute> Attribute) {
  // Before every attribute of the same name, so that the newest is found first.
  auto pos = std::lower_bound(Attributes.begin(), Attributes.end(), Attribute->Name,
                              [](const std::unique_ptr<TImageAttribute>& a, const std::string& name) {
                                return AnsiCompareText(a->Name, name) < 0;
                              });
  return **Attributes.insert(pos, std::move(Attribute));
}

TImageAttribute& TImageInfo::AttributeAt(int32_t Position) const {
  if (Position < 0 || static_cast<size_t>(Position) >= Attributes.size()) {
    throw ERangeError("List index out of bounds (" + std::to_string(Position) + ")");
  }
  return *Attributes[static_cast<size_t>(Position)];
}

bool TImageInfo::FindAttribute(const std::string& Name, TImageAttribute*& Attribute, int32_t TagId) const {
  Attribute = nullptr;
  const std::string upper = AnsiUpperCase(Name);
  if (TagId < 0) {
    auto pos = std::lower_bound(Attributes.begin(), Attributes.end(), upper,
                                [](const std::unique_ptr<TImageAttribute>& a, const std::string& name) {
                                  return AnsiCompareText(a->Name, name) < 0;
                                });
    if (pos == Attributes.end() || AnsiCompareText((*pos)->Name, upper) != 0) return false;
    Attribute = pos->get();
    return true;
  }
  for (const auto& a : Attributes) {
    if (a->TagId == TagId && a->Name == upper) {
      Attribute = a.get();
      return true;
    }
  }
  return false;
}

std::string TImageInfo::GetAttributeText(const std::string& Name, int32_t TagId, const std::string& Format,
                                         int32_t Index, const std::string& Default,
                                         const TFormatSettings& Settings) const {
  TImageAttribute* attribute = nullptr;
  if (!FindAttribute(Name, attribute, TagId)) return Default;
  return attribute->FormatValue(Format, Index, Settings);
}

void TImageInfo::AddError(const std::string& Kind, const std::string& Message) {
  auto attribute = std::make_unique<TImageAttributeString>(SanitizeAttributeName("ERROR-" + Kind), nullptr, 1, -1);
  attribute->SetString(0, Message);
  AddAttribute(std::move(attribute));
}

TImageAttribute* TImageInfo::FindFirst(std::initializer_list<const char*> Names) const {
  TImageAttribute* attribute = nullptr;
  for (const char* name : Names) {
    if (FindAttribute(name, attribute)) return attribute;
  }
  return nullptr;
}

// ---- Loading ----------------------------------------------------------------

void TImageInfo::LoadMetadata(const std::string& FileName) {
  try {
    Clear();
    TPictureMetadata metadata;
    if (ReadPictureMetadata(FileName, metadata)) {
      ExifOrientation = ExifOrientationOf(metadata.Exif);
      if (!metadata.Exif.empty() || !metadata.ExifError.empty()) {
        try {
          for (const TExifEntry& entry : DescribeExifEntries(metadata.Exif)) {
            const size_t size = ExifTypeSize(entry.Type);
            size_t n = 1;
            if (entry.Type != eftAscii && entry.Type != eftUndefined && entry.Routine == erNone && size > 0) {
              n = std::clamp<size_t>(entry.Raw.size() / size, 1, detail::kMaxComponents);
            }
            for (size_t k = 0; k < n; ++k) AddEXIFTag(entry, static_cast<int32_t>(n), static_cast<int32_t>(k));
          }
          if (!metadata.ExifError.empty()) throw EReadError(metadata.ExifError);
        } catch (const std::exception& e) {
          AddError("EXIF", detail::ErrorText(e));
        }
      }
      if (!metadata.Iptc.empty()) {
        try {
          for (const TIptcRawRecord& record : metadata.Iptc) {
            // Only the application record holds fields; its dataset 0 is
            // the record's version number, not a field.
            if (record.Record != 2 || record.DataSet == 0) continue;
            AddIptcValue(IptcFieldDescription(record.DataSet),
                         std::string(TrimBlanks(ExternalTextToUtf8(record.Value))));
          }
        } catch (const std::exception& e) {
          AddError("IPTC", detail::ErrorText(e));
        }
      }
    }
    AddCalculatedAttributes();
  } catch (const std::exception& e) {
    try {
      AddError("GENERAL", detail::ErrorText(e));
    } catch (...) {
      // Out of memory while recording the failure: the picture then simply
      // has fewer attributes.
    }
  }
  currentExifAttribute_ = nullptr;
}

void TImageInfo::AddEXIFTag(const TExifEntry& Entry, int32_t N, int32_t K) {
  if (Entry.TagId == 0) return;
  if (K == 0) currentExifAttribute_ = nullptr;
  const TEXIFFrmtDesc* row = FindFormatDescriptor(Entry.TagId, Entry.Name);
  if (row == nullptr) {
    // Recorded once per entry, not once per component.
    if (K == 0) AddError("TImageInfo.AddEXIFTag", "Format descriptor for tag " + AnsiUpperCase(Entry.Name) + " not found");
    return;
  }
  const std::string name =
      SanitizeAttributeName("EXIF-" + (row->Maker.empty() ? std::string() : std::string(row->Maker) + "-") +
                            AnsiUpperCase(Entry.Name));
  if (K > 0 && currentExifAttribute_ == nullptr) return;

  const size_t size = std::max<size_t>(ExifTypeSize(Entry.Type), 1);
  const std::string_view raw(Entry.Raw);
  const std::string_view part = Entry.Type == eftUndefined
                                    ? raw
                                    : raw.substr(std::min(raw.size(), static_cast<size_t>(K) * size), size);
  const int32_t tagId = Entry.TagId;

  // The attribute of this entry, created for component 0 with the class and
  // component count the rule asks for.
  auto attribute = [&](auto* typeTag, int32_t count) {
    using T = std::remove_pointer_t<decltype(typeTag)>;
    if (K == 0) {
      currentExifAttribute_ = &AddAttribute(std::make_unique<T>(name, row, count, tagId));
    }
    T* result = dynamic_cast<T*>(currentExifAttribute_);
    if (result == nullptr) throw EImageInfoException("TImageInfo.AddEXIFTag : Attribute " + name + " changed its kind");
    return result;
  };

  if (row->Kind == ekDateTime) {
    // One component: the date is read from the entry's whole text.
    attribute(static_cast<TImageAttributeDateTime*>(nullptr), 1)->SetDateTime(0, ParseExifDateTime(Entry.Data));
  } else if (name == "EXIF-APERTUREVALUE") {
    long double apex = 0;
    const long double v = detail::ApexValue(part, apex) ? detail::Finite(std::pow(std::sqrt(2.0L), apex)) : 0;
    attribute(static_cast<TImageAttributeNumber*>(nullptr), 1)->SetFloat(0, static_cast<double>(v));
  } else if (name == "EXIF-FOCALLENGTHIN35MMFILM" && part.empty()) {
    long double v = 0;
    if (!detail::TryTextToFloat(Entry.Data, v)) v = 0;
    attribute(static_cast<TImageAttributeNumber*>(nullptr), 1)->SetFloat(0, static_cast<double>(v));
  } else if (name == "EXIF-SHUTTERSPEEDVALUE") {
    long double apex = 0;
    const long double v = detail::ApexValue(part, apex) ? detail::Finite(1.0L / std::pow(2.0L, apex)) : 0;
    attribute(static_cast<TImageAttributeNumber*>(nullptr), 1)->SetFloat(0, static_cast<double>(v));
  } else if (Entry.Routine == erGpsCoordinate) {
    long double v = 0;
    for (size_t i = 0; i < 3; ++i) {
      const std::string_view rational = raw.substr(std::min(raw.size(), i * 8), 8);
      v += std::fabs(ExifPartNumber(Entry.Type, rational)) / (i == 0 ? 1 : i == 1 ? 60 : 3600);
    }
    attribute(static_cast<TImageAttributeNumber*>(nullptr), N)->SetFloat(K, static_cast<double>(v));
  } else if (detail::IsIntegerType(Entry.Type) && Entry.HasDecodeList) {
    const int64_t code = Round(ExifPartNumber(Entry.Type, part));
    attribute(static_cast<TImageAttributeCode*>(nullptr), N)
        ->SetCode(K, detail::Wrap32(code), ExifCodeText(Entry.Block, Entry.TagId, code));
  } else if (detail::IsIntegerType(Entry.Type) || Entry.Type == eftFloat || Entry.Type == eftDouble) {
    attribute(static_cast<TImageAttributeNumber*>(nullptr), N)
        ->SetFloat(K, static_cast<double>(ExifPartNumber(Entry.Type, part)));
  } else if (Entry.Type == eftRational || Entry.Type == eftSRational) {
    const int64_t numerator = Entry.Type == eftRational ? int64_t{ExifUInt32At(part, 0)} : int64_t{ExifInt32At(part, 0)};
    const int64_t denominator =
        Entry.Type == eftRational ? int64_t{ExifUInt32At(part, 4)} : int64_t{ExifInt32At(part, 4)};
    attribute(static_cast<TImageAttributeNumber*>(nullptr), N)->SetFraction(K, numerator, denominator);
  } else if (Entry.Type == eftUndefined &&
             (name == "EXIF-INTEROPERABILITYVERSION" || name == "EXIF-EXIFVERSION" ||
              name == "EXIF-FLASHPIXVERSION" || name == "EXIF-FUJI-VERSION")) {
    // "0220" is version 2.2.
    const double v = StrToIntDef(std::string(part), 0) / 100.0;
    attribute(static_cast<TImageAttributeNumber*>(nullptr), N)->SetFloat(K, v);
  } else {
    attribute(static_cast<TImageAttributeString*>(nullptr), N)->SetString(K, Entry.Data);
  }
}

void TImageInfo::AddIptcValue(const std::string& Description, const std::string& Text) {
  const std::string name = SanitizeAttributeName("IPTC-" + AnsiUpperCase(Description));
  TImageAttribute* existing = nullptr;
  if (FindAttribute(name, existing)) {
    // A repeated field collects its values as components.
    existing->SetCount(existing->Count() + 1);
    if (auto* text = dynamic_cast<TImageAttributeString*>(existing)) text->SetString(text->Count() - 1, Text);
    return;
  }
  if (name != "IPTC-DATE-CREATED") {
    auto attribute = std::make_unique<TImageAttributeString>(name, nullptr, 1, -1);
    attribute->SetString(0, Text);
    AddAttribute(std::move(attribute));
    return;
  }
  // IPTC dates are eight digits, YYYYMMDD; anything else raises.
  auto digits = [&Text](size_t from, size_t length) {
    return StrToInt(from < Text.size() ? Text.substr(from, length) : std::string());
  };
  const TDateTime date = EncodeDate(digits(0, 4), digits(4, 2), digits(6, 2));
  auto attribute = std::make_unique<TImageAttributeDateTime>(name, &IptcDateTimeDescriptor, 1, -1);
  attribute->SetDateTime(0, date);
  AddAttribute(std::move(attribute));
}

void TImageInfo::AddCalculatedAttributes() {
  // Each value is made on its own: a source of an unexpected kind (a damaged
  // file can store any tag with any type) records an error and the next
  // value is still made.
  auto guarded = [this](auto&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      AddError("GENERAL", detail::ErrorText(e));
    }
  };
  guarded([this] {
    if (TImageAttribute* source = FindFirst({"EXIF-EXPOSURETIME", "EXIF-SHUTTERSPEEDVALUE"})) {
      const double v = source->GetAsFloat(0);
      auto calc = std::make_unique<TImageAttributeNumber>("CALC-EXPOSURETIME", source->Descriptor, 1, 0);
      calc->SetFloat(0, v);
      AddAttribute(std::move(calc));
    }
  });
  guarded([this] {
    TImageAttribute* source = nullptr;
    if (FindAttribute("CALC-EXPOSURETIME", source)) {
      auto calc = std::make_unique<TImageAttributeNumber>("CALC-EXPOSURETIME-RAW", &CalcExposureTimeRawDescriptor, 1, 0);
      calc->SetFloat(0, source->GetAsFloat(0));
      AddAttribute(std::move(calc));
    }
  });
  guarded([this] {
    if (TImageAttribute* source = FindFirst({"EXIF-FNUMBER", "EXIF-APERTUREVALUE"})) {
      const double v = source->GetAsFloat(0);
      auto calc = std::make_unique<TImageAttributeNumber>("CALC-FNUMBER", source->Descriptor, 1, 1);
      calc->SetFloat(0, v);
      AddAttribute(std::move(calc));
    }
  });
  guarded([this] {
    if (TImageAttribute* source = FindFirst({"EXIF-DATETIMEORIGINAL", "EXIF-DATETIMEDIGITIZED", "EXIF-DATETIME",
                                             "EXIF-GPSTIMESTAMP", "IPTC-DATE-CREATED"})) {
      const TDateTime v = source->GetAsDateTime(0);
      auto calc = std::make_unique<TImageAttributeDateTime>("CALC-DATE-CREATED", source->Descriptor, 1, 0);
      calc->SetDateTime(0, v);
      AddAttribute(std::move(calc));
    }
  });
  guarded([this] {
    // The camera as one text, the maker named once: most models already
    // begin with the maker's name ("Canon" and "Canon PowerShot SX60 HS").
    TImageAttribute* make = nullptr;
    TImageAttribute* model = nullptr;
    const bool hasMake = FindAttribute("EXIF-MAKE", make);
    const bool hasModel = FindAttribute("EXIF-MODEL", model);
    if (!hasMake && !hasModel) return;
    const std::string camera = detail::CameraText(hasMake ? std::string(TrimBlanks(make->GetAsString(0))) : "",
                                                  hasModel ? std::string(TrimBlanks(model->GetAsString(0))) : "");
    if (camera.empty()) return;
    auto calc = std::make_unique<TImageAttributeString>("CALC-CAMERA", nullptr, 1, -1);
    calc->SetString(0, camera);
    AddAttribute(std::move(calc));
  });
  static constexpr const char* kGpsPairs[][2] = {{"EXIF-GPSLATITUDE", "EXIF-GPSLATITUDEREF"},
                                                 {"EXIF-GPSLONGITUDE", "EXIF-GPSLONGITUDEREF"},
                                                 {"EXIF-GPSDESTLATITUDE", "EXIF-GPSDESTLATITUDEREF"},
                                                 {"EXIF-GPSDESTLONGITUDE", "EXIF-GPSDESTLONGITUDEREF"}};
  for (const auto& pair : kGpsPairs) {
    guarded([this, &pair] {
      TImageAttribute* coordinate = nullptr;
      TImageAttribute* reference = nullptr;
      if (FindAttribute(pair[0], coordinate) && FindAttribute(pair[1], reference)) {
        SplitGpsCoordinate(*coordinate, *reference);
      }
    });
  }
}

void TImageInfo::SplitGpsCoordinate(const TImageAttribute& Coordinate, const TImageAttribute& Reference) {
  const long double x = detail::Finite(Coordinate.GetAsFloat(0));
  const std::string prefix = "CALC" + Coordinate.Name.substr(std::min<size_t>(4, Coordinate.Name.size()));
  const long double degrees = std::trunc(x);
  const long double m = std::fabs(x - degrees) * 60;
  const long double minutes = std::trunc(m);
  const long double seconds = (m - minutes) * 60;
  const std::string ref(TrimBlanks(Reference.GetAsString(0)));
  const long double signedValue = ref == "E" || ref == "N" ? x : -x;
  auto add = [this, &prefix](const char* suffix, const TEXIFFrmtDesc* descriptor, long double value) {
    auto calc = std::make_unique<TImageAttributeNumber>(prefix + suffix, descriptor, 1, 0);
    calc->SetFloat(0, static_cast<double>(value));
    AddAttribute(std::move(calc));
  };
  add("-DEG", &CalcGpsWholeDescriptor, degrees);
  add("-MIN", &CalcGpsWholeDescriptor, minutes);
  add("-SEC", &CalcGpsSecondsDescriptor, seconds);
  add("-SIG", &CalcGpsSignedDescriptor, signedValue);
}
