// A picture's metadata as named attributes: its EXIF tags and IPTC fields,
// values calculated from them and records of what failed to be read. Build
// code loads it once per picture; templates print attributes by name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gallery/ExifTags.h"
#include "platform/datetime.h"
#include "platform/formatting.h"
#include "platform/sysutils.h"

struct TExifEntry;

QRCL_DECLARE_EXCEPTION(EImageInfoException, Exception)

// One named value of several components. Subclasses hold the components of
// one kind (text, number, code, date) and know how to print them.
class TImageAttribute {
 public:
  TImageAttribute(const TImageAttribute&) = delete;
  TImageAttribute& operator=(const TImageAttribute&) = delete;
  virtual ~TImageAttribute() = default;

  std::string Name;
  // EXIF tag number; -1 for IPTC and error attributes; 0 for calculated
  // attributes except CALC-FNUMBER, which has 1.
  int32_t TagId = -1;
  const TEXIFFrmtDesc* Descriptor = nullptr;  // not owned, may be nullptr

  int32_t Count() const { return count_; }
  // Resizes the components to Count (negative counts as 0), keeping the
  // existing ones.
  void SetCount(int32_t Count);

  // Component access by kind; the base forms raise EImageInfoException.
  virtual double GetAsFloat(int32_t Index) const;
  virtual int32_t GetAsInteger(int32_t Index) const;
  // All components with the default picture; Index is not used.
  virtual std::string GetAsString(int32_t Index) const;
  virtual TDateTime GetAsDateTime(int32_t Index) const;

  // Text of component Index, or of all components joined with ", " when
  // Index < 0. A blank Format means DefaultFormat. An Index at or beyond
  // Count gives the empty text. Line breaks (CR LF) inside a component
  // become ", ".
  std::string FormatValue(const std::string& Format, int32_t Index,
                          const TFormatSettings& Settings = FormatSettings) const;
  // The descriptor's picture, else "YYYY-MM-DD HH:NN:SS" for dates and
  // "XXX,XXX,XX0.XXX" for everything else; empty without a descriptor.
  virtual std::string DefaultFormat() const;
  // Format, or DefaultFormat when Format is blank, with every X or x outside
  // quoted text turned into "#".
  std::string PrepareFormat(const std::string& Format) const;
  // Text of component Index (0 <= Index < Count) with a prepared picture.
  virtual void FormatComponent(const std::string& Format, int32_t Index, std::string& Text,
                               const TFormatSettings& Settings) const = 0;

 protected:
  TImageAttribute(std::string Name, const TEXIFFrmtDesc* Descriptor, int32_t TagId);
  virtual void AllocateValues(int32_t Count) = 0;
  void CheckIndex(int32_t Index, size_t Size) const;  // raises ERangeError

 private:
  int32_t count_ = 0;
};

class TImageAttributeString : public TImageAttribute {
 public:
  TImageAttributeString(std::string Name, const TEXIFFrmtDesc* Descriptor, int32_t Count, int32_t TagId);
  std::vector<std::string> Values;
  // Stores UnquoteText (ImageInfoFormat.h) of Text.
  void SetString(int32_t Index, const std::string& Text);
  void FormatComponent(const std::string& Format, int32_t Index, std::string& Text,
                       const TFormatSettings& Settings) const override;

 protected:
  void AllocateValues(int32_t Count) override;
};

class TImageAttributeNumber : public TImageAttribute {
 public:
  TImageAttributeNumber(std::string Name, const TEXIFFrmtDesc* Descriptor, int32_t Count, int32_t TagId);
  std::vector<double> Values;
  std::vector<int64_t> Numerators;
  std::vector<int64_t> Denominators;
  std::vector<bool> IsFraction;
  double GetAsFloat(int32_t Index) const override;
  void SetFloat(int32_t Index, double Value);
  // Stores N/D (0 when D is 0). For fraction kinds the component prints as
  // N/D unless the denominator divides the numerator; reduced-fraction kinds
  // print it in lowest terms.
  void SetFraction(int32_t Index, int64_t Numerator, int64_t Denominator);
  void FormatComponent(const std::string& Format, int32_t Index, std::string& Text,
                       const TFormatSettings& Settings) const override;

 protected:
  void AllocateValues(int32_t Count) override;
};

class TImageAttributeCode : public TImageAttribute {
 public:
  TImageAttributeCode(std::string Name, const TEXIFFrmtDesc* Descriptor, int32_t Count, int32_t TagId);
  std::vector<int32_t> Codes;
  std::vector<std::string> Texts;
  int32_t GetAsInteger(int32_t Index) const override;
  void SetCode(int32_t Index, int32_t Code, const std::string& Text);
  // Codes print their own texts unless a picture maps them ("0:Auto,1:Manual").
  std::string DefaultFormat() const override;
  void FormatComponent(const std::string& Format, int32_t Index, std::string& Text,
                       const TFormatSettings& Settings) const override;

 protected:
  void AllocateValues(int32_t Count) override;
};

class TImageAttributeDateTime : public TImageAttribute {
 public:
  TImageAttributeDateTime(std::string Name, const TEXIFFrmtDesc* Descriptor, int32_t Count, int32_t TagId);
  std::vector<TDateTime> Values;  // 0 means unset and prints as the empty text
  TDateTime GetAsDateTime(int32_t Index) const override;
  void SetDateTime(int32_t Index, TDateTime Value);
  void FormatComponent(const std::string& Format, int32_t Index, std::string& Text,
                       const TFormatSettings& Settings) const override;

 protected:
  void AllocateValues(int32_t Count) override;
};

// The attributes of one picture, sorted by name without regard to letter
// case. Several attributes may share a name; the one added last comes first
// and is the one a look-up by name finds.
class TImageInfo {
 public:
  TImageInfo() = default;
  TImageInfo(const TImageInfo&) = delete;
  TImageInfo& operator=(const TImageInfo&) = delete;

  void Clear();
  // Replaces all attributes by those of the picture file. Never raises:
  // failures become ERROR- attributes.
  void LoadMetadata(const std::string& FileName);
  // The EXIF orientation LoadMetadata found (1 to 8); 1 when none.
  int32_t ExifOrientation = 1;

  // With TagId < 0, the attribute named Name (letter case ignored); with
  // TagId >= 0, the first attribute of that tag number whose name is the
  // upper-cased Name exactly.
  bool FindAttribute(const std::string& Name, TImageAttribute*& Attribute, int32_t TagId = -1) const;
  // What a template prints for a metadata placeholder: Default when the
  // attribute does not exist, else FormatValue (Format, Index).
  std::string GetAttributeText(const std::string& Name, int32_t TagId, const std::string& Format, int32_t Index,
                               const std::string& Default,
                               const TFormatSettings& Settings = FormatSettings) const;

  // Adds a text attribute "ERROR-" + Kind (sanitized) holding Message.
  void AddError(const std::string& Kind, const std::string& Message);
  TImageAttribute& AddAttribute(std::unique_ptr<TImageAttribute> Attribute);
  TImageAttribute& AttributeAt(int32_t Position) const;  // 0-based, raises ERangeError
  int32_t AttributeCount() const { return static_cast<int32_t>(Attributes.size()); }

  // Steps of LoadMetadata, public so that they can be driven directly.
  // Component K of N of an EXIF entry.
  void AddEXIFTag(const TExifEntry& Entry, int32_t N, int32_t K);
  void AddIptcValue(const std::string& Description, const std::string& Text);
  void AddCalculatedAttributes();

 private:
  void SplitGpsCoordinate(const TImageAttribute& Coordinate, const TImageAttribute& Reference);
  TImageAttribute* FindFirst(std::initializer_list<const char*> Names) const;

  std::vector<std::unique_ptr<TImageAttribute>> Attributes;
  // Attribute made for component 0 of the EXIF entry being added.
  TImageAttribute* currentExifAttribute_ = nullptr;
};

// Replaces every character that is not an ASCII letter or digit by "-".
std::string SanitizeAttributeName(std::string_view Name);
// "YYYY:MM:DD HH:MM:SS" (any spaces and colons between six numbers) to a
// date; 0 for any other form or a date the calendar does not have.
TDateTime ParseExifDateTime(std::string_view Text);
// Description of an IPTC dataset of the application record ("Keywords",
// "Date created", ...; "Custom_n" for datasets without one).
std::string IptcFieldDescription(uint16_t DataSet);
