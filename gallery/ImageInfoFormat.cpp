// Printing metadata attributes through number, date and code pictures.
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

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace
}  // namespace detail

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
