#include "gallery/RepeatedSettings.h"

#include <algorithm>

#include "gallery/DefinitionSettings.h"
#include "platform/encoding.h"
#include "platform/sysutils.h"

namespace {

// A value as the warning shows it: in quotes, a long one (an HTML cell) cut
// after its first characters.
std::string ShownValue(const std::string& value) {
  constexpr size_t kMaxShown = 60;
  if (value.empty()) return "leer";
  if (value.size() <= kMaxShown) return "\"" + value + "\"";
  size_t cut = kMaxShown;
  // Never inside a UTF-8 character.
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + value.substr(0, cut) + "...\"";
}

std::string LineList(const std::vector<int32_t>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += i + 1 == lines.size() ? " und " : ", ";
    text += IntToStr(lines[i]);
  }
  return text;
}

}  // namespace

void TRepeatedSettings::Seen(const std::string& element, int32_t line) { places_[element].Lines.push_back(line); }

void TRepeatedSettings::Taken(const std::string& element, int32_t line) { places_[element].TakenFrom = line; }

std::vector<std::string> TRepeatedSettings::Warnings(const TGallery& g) const {
  std::vector<std::pair<int32_t, std::string>> found;
  for (const auto& [element, places] : places_) {
    if (places.Lines.size() < 2) continue;
    const THeadSetting* setting = FindHeadSetting(element);
    const size_t n = places.Lines.size();
    std::string text = "die Einstellung <" + element + "> steht " +
                       (n == 2 ? std::string("zweimal") : IntToStr(static_cast<int64_t>(n)) + "-mal") +
                       " in der Datei (Zeilen " + LineList(places.Lines) + "); es gilt ";
    const std::string value = setting != nullptr && setting->Write ? ShownValue(setting->Write(g)) : std::string();
    if (places.TakenFrom > 0) text += "der Wert aus Zeile " + IntToStr(places.TakenFrom);
    else text += "keiner der Werte";
    if (!value.empty()) text += (places.TakenFrom > 0 ? ", " : ", sondern ") + value;
    text += "; beim Zurückschreiben bleibt nur dieser Wert stehen";
    found.emplace_back(places.Lines.front(), std::move(text));
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> texts;
  for (auto& f : found) texts.push_back(std::move(f.second));
  return texts;
}
