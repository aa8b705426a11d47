// The metadata attribute classes: their components of each kind, and how
// they print through number, date and code pictures.
#include "gallery/ImageInfoFormat.h"

#include <algorithm>
#include <cmath>

#include "gallery/ImageInfo.h"

namespace detail {
namespace {

bool IsBlank(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) > ' ') return false;
  }
  return true;
}

bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace
}  // namespace detail

// ---- Free helpers -----------------------------------------------------------

std::string_view TrimBlanks(std::string_view Text) {
  while (!Text.empty() && detail::IsBlankChar(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && detail::IsBlankChar(Text.back())) Text.remove_suffix(1);
  return Text;
}

std::string UnquoteText(std::string_view Text) {
  std::string_view s = TrimBlanks(Text);
  if (s.size() >= 2 && detail::IsQuote(s.front()) && detail::IsQuote(s.back())) {
    const std::string_view inner = s.substr(1, s.size() - 2);
    if (inner.find_first_of("\"'") == std::string_view::npos) return std::string(TrimBlanks(inner));
  }
  return std::string(s);
}

void SplitAtChars(std::string_view Text, std::string_view Chars, std::vector<std::string>& List) {
  size_t start = 0;
  bool split = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Chars.find(Text[i]) != std::string_view::npos) {
      List.emplace_back(Text.substr(start, i - start));
      start = i + 1;
      split = true;
    }
  }
  if (split) List.emplace_back(Text.substr(start));
}

uint64_t Gcd(uint64_t A, uint64_t B) {
  while (B != 0) {
    const uint64_t r = A % B;
    A = B;
    B = r;
  }
  return A;
}

// ---- TImageAttribute --------------------------------------------------------

TImageAttribute::TImageAttribute(std::string Name, const TEXIFFrmtDesc* Descriptor, int32_t TagId)
    : Name(std::move(Name)), TagId(TagId), Descriptor(Descriptor) {}

void TImageAttribute::SetCount(int32_t Count) {
  Count = std::max<int32_t>(Count, 0);
  AllocateValues(Count);
  count_ = Count;
}

void TImageAttribute::CheckIndex(int32_t Index, size_t Size) const {
  if (Index < 0 || static_cast<size_t>(Index) >= Size) throw ERangeError("Range check error");
}

double TImageAttribute::GetAsFloat(int32_t) const {
  throw EImageInfoException("TImageAttribute.GetAsFloat : Value cannot be accessed as float");
}

int32_t TImageAttribute::GetAsInteger(int32_t) const {
  throw EImageInfoException("TImageAttribute.GetAsInteger : Value cannot be accessed as integer");
}

std::string TImageAttribute::GetAsString(int32_t) const { return FormatValue(std::string(), -1); }

TDateTime TImageAttribute::GetAsDateTime(int32_t) const {
  throw EImageInfoException("TImageAttribute.GetAsDateTime : Value cannot be accessed as datetime");
}

// ---- Subclasses ---------------------------------------------------------------

TImageAttributeString::TImageAttributeString(std::string Name, const TEXIFFrmtDesc* Descriptor, int32_t Count,
                                             int32_t TagId)
    : TImageAttribute(std::move(Name), Descriptor, TagId) {
  SetCount(Count);
}

void TImageAttributeString::AllocateValues(int32_t Count) { Values.resize(static_cast<size_t>(Count)); }

void TImageAttributeString::SetString(int32_t Index, const std::string& Text) {
  CheckIndex(Index, Values.size());
  Values[static_cast<size_t>(Index)] = UnquoteText(Text);
}

TImageAttributeNumber::TImageAttributeNumber(std::string Name, const TEXIFFrmtDesc* Descriptor, int32_t Count,
                                             int32_t TagId)
    : TImageAttribute(std::move(Name), Descriptor, TagId) {
  SetCount(Count);
}

void TImageAttributeNumber::AllocateValues(int32_t Count) {
  const auto n = static_cast<size_t>(Count);
  Values.resize(n);
  Numerators.resize(n);
  Denominators.resize(n);
  IsFraction.resize(n);
}

double TImageAttributeNumber::GetAsFloat(int32_t Index) const {
  CheckIndex(Index, Values.size());
  return Values[static_cast<size_t>(Index)];
}

void TImageAttributeNumber::SetFloat(int32_t Index, double Value) {
  CheckIndex(Index, Values.size());
  Values[static_cast<size_t>(Index)] = Value;
}

void TImageAttributeNumber::SetFraction(int32_t Index, int64_t Numerator, int64_t Denominator) {
  CheckIndex(Index, Values.size());
  const auto i = static_cast<size_t>(Index);
  Numerators[i] = Numerator;
  Denominators[i] = Denominator;
  Values[i] = Denominator == 0 ? 0.0 : static_cast<double>(static_cast<long double>(Numerator) / Denominator);
  const uint8_t kind = Descriptor != nullptr ? Descriptor->Kind : uint8_t{ekUnclassified};
  if (kind != ekFraction && kind != ekReducedFraction) return;
  const uint64_t g = Gcd(detail::Magnitude(Numerator), detail::Magnitude(Denominator));
  if (detail::Magnitude(Denominator) == g) return;  // a whole number stays a plain number
  IsFraction[i] = true;
  if (kind == ekReducedFraction && g > 1) {
    // g divides both magnitudes exactly, so dividing the magnitudes keeps
    // the signs as they were and cannot overflow.
    const bool oneNegative = (Numerator < 0) != (Denominator < 0);
    const uint64_t n = detail::Magnitude(Numerator) / g;
    const uint64_t d = detail::Magnitude(Denominator) / g;
    // The divisor carries the minus sign when exactly one part is negative:
    // the numerator's sign flips unless it was the negative one, likewise
    // the denominator's.
    const bool numNegative = oneNegative ? Numerator >= 0 : Numerator < 0;
    const bool denNegative = oneNegative ? Denominator >= 0 : Denominator < 0;
    Numerators[i] = numNegative ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
    Denominators[i] = denNegative ? -static_cast<int64_t>(d) : static_cast<int64_t>(d);
  }
}

TImageAttributeCode::TImageAttributeCode(std::string Name, const TEXIFFrmtDesc* Descriptor, int32_t Count,
                                         int32_t TagId)
    : TImageAttribute(std::move(Name), Descriptor, TagId) {
  SetCount(Count);
}

void TImageAttributeCode::AllocateValues(int32_t Count) {
  Codes.resize(static_cast<size_t>(Count));
  Texts.resize(static_cast<size_t>(Count));
}

int32_t TImageAttributeCode::GetAsInteger(int32_t Index) const {
  CheckIndex(Index, Codes.size());
  return Codes[static_cast<size_t>(Index)];
}

void TImageAttributeCode::SetCode(int32_t Index, int32_t Code, const std::string& Text) {
  CheckIndex(Index, Codes.size());
  Codes[static_cast<size_t>(Index)] = Code;
  Texts[static_cast<size_t>(Index)] = Text;
}

TImageAttributeDateTime::TImageAttributeDateTime(std::string Name, const TEXIFFrmtDesc* Descriptor, int32_t Count,
                                                 int32_t TagId)
    : TImageAttribute(std::move(Name), Descriptor, TagId) {
  SetCount(Count);
}

void TImageAttributeDateTime::AllocateValues(int32_t Count) { Values.resize(static_cast<size_t>(Count)); }

TDateTime TImageAttributeDateTime::GetAsDateTime(int32_t Index) const {
  CheckIndex(Index, Values.size());
  return Values[static_cast<size_t>(Index)];
}

void TImageAttributeDateTime::SetDateTime(int32_t Index, TDateTime Value) {
  CheckIndex(Index, Values.size());
  Values[static_cast<size_t>(Index)] = Value;
}

// ---- Printing ---------------------------------------------------------------

std::string TImageAttribute::DefaultFormat() const {
  if (Descriptor == nullptr) return std::string();
  const std::string picture(Descriptor->FormatPicture);
  if (!detail::IsBlank(picture)) return picture;
  return Descriptor->Kind == ekDateTime ? "YYYY-MM-DD HH:NN:SS" : "XXX,XXX,XX0.XXX";
}

std::string TImageAttribute::PrepareFormat(const std::string& Format) const {
  std::string picture = detail::IsBlank(Format) ? DefaultFormat() : Format;
  bool quoted = false;
  for (char& c : picture) {
    if (c == '"' || c == '\'') {
      quoted = !quoted;
    } else if (!quoted && (c == 'X' || c == 'x')) {
      c = '#';
    }
  }
  return picture;
}

std::string TImageAttribute::FormatValue(const std::string& Format, int32_t Index,
                                         const TFormatSettings& Settings) const {
  std::string result;
  const std::string picture = PrepareFormat(Format);
  int32_t first = 0;
  int32_t last = Count() - 1;
  if (Index >= 0) {
    if (Index >= Count()) return result;
    first = last = Index;
  }
  for (int32_t i = first; i <= last; ++i) {
    std::string text;
    FormatComponent(picture, i, text, Settings);
    detail::ReplaceAll(text, "\r\n", ", ");
    if (i > first) result += ", ";
    result += text;
  }
  return result;
}

void TImageAttributeString::FormatComponent(const std::string&, int32_t Index, std::string& Text,
                                            const TFormatSettings&) const {
  CheckIndex(Index, Values.size());
  Text = Values[static_cast<size_t>(Index)];
}

void TImageAttributeNumber::FormatComponent(const std::string& Format, int32_t Index, std::string& Text,
                                            const TFormatSettings& Settings) const {
  CheckIndex(Index, Values.size());
  const auto i = static_cast<size_t>(Index);
  if (Descriptor != nullptr && Descriptor->FormatRoutine != nullptr) {
    Descriptor->FormatRoutine(*this, Index, Format, Text, Settings);
  } else if (IsFraction[i]) {
    Text = FormatFloat(Format, Numerators[i], Settings) + "/" + FormatFloat(Format, Denominators[i], Settings);
  } else {
    Text = FormatFloat(Format, Values[i], Settings);
  }
}

std::string TImageAttributeCode::DefaultFormat() const {
  // Without a picture of the template's own, a code prints its text: the
  // general number picture must not be read as a code list (its "###" would
  // stand for the code -1).
  return std::string();
}

void TImageAttributeCode::FormatComponent(const std::string& Format, int32_t Index, std::string& Text,
                                          const TFormatSettings&) const {
  CheckIndex(Index, Codes.size());
  const auto i = static_cast<size_t>(Index);
  if (detail::IsBlank(Format)) {
    Text = Texts[i];
    return;
  }
  std::vector<std::string> list;
  SplitAtChars(Format, ",:", list);
  Text = CodeListLookup(Codes[i], Texts[i], list);
}

void TImageAttributeDateTime::FormatComponent(const std::string& Format, int32_t Index, std::string& Text,
                                              const TFormatSettings& Settings) const {
  CheckIndex(Index, Values.size());
  const TDateTime value = Values[static_cast<size_t>(Index)];
  Text = value != 0 ? FormatDateTime(Format, value, Settings) : std::string();
}

std::string CodeListLookup(int32_t Code, const std::string& Fallback, const std::vector<std::string>& List) {
  std::string text;
  for (size_t i = 0; i + 1 < List.size(); i += 2) {
    if (StrToIntDef(List[i], -1) == Code) {
      text = List[i + 1];
      break;
    }
  }
  return detail::IsBlank(text) ? Fallback : text;
}

void FormatExposureFraction(const TImageAttribute& Attribute, int32_t Index, const std::string& Picture,
                            std::string& Text, const TFormatSettings& Settings) {
  const double v = Attribute.GetAsFloat(Index);
  if (!std::isfinite(v) || v == 0) {
    // No exposure time recorded: it has no reciprocal.
    Text = FormatFloat(Picture, 0, Settings);
  } else if (v >= 1) {
    Text = FormatFloat(Picture, v, Settings);
  } else {
    Text = "1/" + FormatFloat(Picture, 1.0L / v, Settings);
  }
}

void FormatExposureSeconds(const TImageAttribute& Attribute, int32_t Index, const std::string& Picture,
                           std::string& Text, const TFormatSettings& Settings) {
  FormatExposureFraction(Attribute, Index, Picture, Text, Settings);
  Text += " s";
}
