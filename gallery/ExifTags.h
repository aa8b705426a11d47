// The table of EXIF tags the gallery accepts: each row names a tag of one
// directory (standard, GPS or a camera maker's note) and says how values of
// that tag are kept and printed by default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TImageAttribute;
struct TFormatSettings;

// The directory an EXIF entry comes from. A tag number means something only
// within its directory (GPS tag 1 is not interoperability tag 1), so reader
// entries are named by directory and tag number. Nikon wrote two note layouts
// with different numbering.
enum TExifTagBlock : uint8_t {
  etbStandard,  // image directory, EXIF directory, interoperability directory
  etbGps,
  etbNikonOld,  // early Nikon notes ("Nikon" header, version 1)
  etbNikon,     // later Nikon notes and the headerless D1 layout
  etbOlympus,
  etbCasio,
  etbFuji,
  etbCanon,
  etbEpson,
  etbSanyo,
  etbMinolta,
};

// Value kinds. Only three change behaviour: fractions (2) and reduced
// fractions (3) keep rationals as numerator/denominator, dates (5) become
// date attributes with a date picture as default.
enum : uint8_t {
  ekUnclassified = 0,
  ekText = 1,
  ekFraction = 2,
  ekReducedFraction = 3,
  ekNumber = 4,
  ekDateTime = 5,
  ekCoded = 6,
};

// Formats component Index of a number attribute instead of the picture rules.
using TExifFormatRoutine = void (*)(const TImageAttribute& Attribute, int32_t Index,
                                    const std::string& Picture, std::string& Text,
                                    const TFormatSettings& Settings);

struct TEXIFFrmtDesc {
  uint16_t TagId;
  std::string_view Maker;          // maker key of a note row, empty for standard and GPS tags
  std::string_view Name;           // tag name; becomes part of the attribute name
  uint8_t Kind;
  std::string_view FormatPicture;  // default picture, may be empty
  TExifFormatRoutine FormatRoutine;
  TExifTagBlock Block;             // directory the row belongs to
};

// Number of rows of ExifFormatTable.
constexpr size_t kExifFormatTableSize = 434;
extern const TEXIFFrmtDesc ExifFormatTable[kExifFormatTableSize];

// Descriptors of values that are not tags of a file.
extern const TEXIFFrmtDesc IptcDateTimeDescriptor;       // "DateTime": IPTC-DATE-CREATED
extern const TEXIFFrmtDesc CalcExposureTimeRawDescriptor;  // exposure time without " s"
extern const TEXIFFrmtDesc CalcGpsWholeDescriptor;       // CALC-...-DEG and -MIN
extern const TEXIFFrmtDesc CalcGpsSecondsDescriptor;     // CALC-...-SEC
extern const TEXIFFrmtDesc CalcGpsSignedDescriptor;      // CALC-...-SIG

// First row in table order whose tag number equals TagId and whose name equals
// Name without regard to letter case; nullptr when there is none. The maker
// key takes no part, so a tag number and name that several makers share get
// the first such row's key.
const TEXIFFrmtDesc* FindFormatDescriptor(uint16_t TagId, std::string_view Name);

// First row of directory Block with tag number TagId; nullptr when the table
// does not know the tag.
const TEXIFFrmtDesc* FindTagInBlock(TExifTagBlock Block, uint16_t TagId);
