#include "gallery/GermanMessages.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <regex>
#include <string_view>
#include <utility>
#include <vector>

#include "gallery/ReadFailureText.h"
#include "platform/files.h"
#include "platform/gdi/canvas/readfailure.h"

namespace {

struct TErrnoText {
  int Code;
  const char* Text;
};

// The errno values a gallery build meets; the wording follows the German
// texts of the C library.
constexpr TErrnoText kErrnoTexts[] = {
    {EPERM, "Die Operation ist nicht erlaubt"},
    {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
    {EIO, "Eingabe-/Ausgabefehler"},
    {ENXIO, "Gerät oder Adresse nicht gefunden"},
    {EBADF, "Ungültiger Dateideskriptor"},
    {ENOMEM, "Nicht genügend Hauptspeicher verfügbar"},
    {EACCES, "Keine Berechtigung"},
    {EBUSY, "Das Gerät oder die Ressource ist belegt"},
    {EEXIST, "Die Datei existiert bereits"},
    {EXDEV, "Ungültiger Link über Gerätegrenzen hinweg"},
    {ENODEV, "Kein passendes Gerät gefunden"},
    {ENOTDIR, "Ist kein Verzeichnis"},
    {EISDIR, "Ist ein Verzeichnis"},
    {EINVAL, "Das Argument ist ungültig"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EMFILE, "Zu viele offene Dateien"},
    {ETXTBSY, "Das Programm ist noch geöffnet"},
    {EFBIG, "Die Datei ist zu groß"},
    {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
    {ESPIPE, "Ungültige Positionierung"},
    {EROFS, "Das Dateisystem ist nur lesbar"},
    {EMLINK, "Zu viele Links"},
    {ENAMETOOLONG, "Der Dateiname ist zu lang"},
    {ENOTEMPTY, "Das Verzeichnis ist nicht leer"},
    {ELOOP, "Zu viele Ebenen aus symbolischen Links"},
    {EDQUOT, "Der zugewiesene Plattenplatz (Quota) ist überschritten"},
    {ESTALE, "Veraltete Dateizugriffsnummer (file handle)"},
    {EINTR, "Unterbrechung während des Betriebssystemaufrufs"},
    {EAGAIN, "Die Ressource ist zur Zeit nicht verfügbar"},
};

// Replaces every English system-error text in `text` (as strerror words it
// in the C locale) by its German wording.
std::string WithGermanSystemTexts(std::string text) {
  for (const TErrnoText& e : kErrnoTexts) {
    const std::string english = SysErrorMessage(e.Code);
    if (english.empty()) continue;
    for (size_t at = text.find(english); at != std::string::npos; at = text.find(english, at + std::strlen(e.Text)))
      text.replace(at, english.size(), e.Text);
  }
  return text;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// What a library says in its own words, quoted after a German sentence.
std::string LibraryWords(const std::string& reason) {
  return reason.empty() ? std::string() : " (Meldung des Decoders: \"" + reason + "\")";
}

// The fixed messages of the class library that are no decoder's reason
// (those come typed, see ReadFailureText.h), worded in German.
const std::vector<std::pair<std::string_view, std::string_view>>& FixedMessages() {
  static const std::vector<std::pair<std::string_view, std::string_view>> table = {
      {"Out of memory", "Nicht genügend Hauptspeicher"},
      {"Picture has no pixels", "Das Bild hat keine Pixel"},
      {"Bitmap image is too large", "Das Bild ist zu groß"},
      {"Icon image is too large", "Das Symbolbild ist zu groß"},
      {"Cannot save an empty JPEG image", "Ein leeres Bild kann nicht als JPEG gespeichert werden"},
      {"Invalid pixel format", "Ungültiges Pixelformat"},
      {"Stream read error", "Lesefehler; die Datei ist kürzer als angegeben"},
      {"Stream write error", "Schreibfehler"},
  };
  return table;
}

// Messages that hold a file name, a number or a further reason.
std::string PatternMessage(const std::string& m, bool& matched) {
  matched = true;
  std::smatch g;
  static const std::regex openFile(R"re(Cannot open file "(.*)"\. (.*))re");
  static const std::regex createFile(R"re(Cannot create file "(.*)"\. (.*))re");
  static const std::regex ioError(R"re(I/O error (-?\d+): .* \((.*)\))re");
  static const std::regex cannotAssign(R"re(Cannot assign a (\w+) to a TBitmap)re");
  if (std::regex_match(m, g, openFile))
    return "Datei \"" + g[1].str() + "\" lässt sich nicht öffnen: " + WithGermanSystemTexts(g[2]);
  if (std::regex_match(m, g, createFile))
    return "Datei \"" + g[1].str() + "\" lässt sich nicht anlegen: " + WithGermanSystemTexts(g[2]);
  if (std::regex_match(m, g, ioError))
    return "Datei \"" + g[2].str() + "\" lässt sich nicht schreiben: " +
           SystemErrorText(StrToIntDef(g[1].str(), 0));
  if (std::regex_match(m, g, cannotAssign))
    return "Ein Bild der Klasse " + g[1].str() + " lässt sich nicht in eine Bitmap wandeln";
  matched = false;
  return {};
}

}  // namespace

std::string SystemErrorText(int error) {
  for (const TErrnoText& e : kErrnoTexts)
    if (e.Code == error) return e.Text;
  return "Systemfehler " + IntToStr(error);
}

std::string GermanReason(const std::string& message) {
  for (const auto& [english, german] : FixedMessages())
    if (message == english) return std::string(german);
  bool matched = false;
  std::string worded = PatternMessage(message, matched);
  if (matched) return worded;
  if (EndsWith(message, "Is a directory")) return "Ist ein Verzeichnis";
  // A library's message of no known form.
  return "Die Datei ist beschädigt oder hat ein Format, das qrcl nicht liest" + LibraryWords(message);
}

std::string GermanReason(const std::exception& error) {
  if (dynamic_cast<const EGalleryError*>(&error) != nullptr || dynamic_cast<const EGalleryIOError*>(&error) != nullptr)
    return error.what();
  // A decoder's reason comes typed: worded from its tag, never from its text.
  if (const auto* read = dynamic_cast<const EGraphicReadError*>(&error); read != nullptr && !read->Failure().Empty())
    return GermanReadFailure(read->Failure());
  if (dynamic_cast<const EOutOfMemory*>(&error) != nullptr || dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
    return "Nicht genügend Hauptspeicher";
  return GermanReason(std::string(error.what()));
}

std::string GermanXmlProblem(const std::string& m) {
  static const std::vector<std::pair<std::string_view, std::string_view>> fixed = {
      {"\"&\" that starts no reference, kept as it stands", "ein \"&\", das keinen Verweis beginnt, bleibt stehen"},
      {"\"<\" that starts no markup, kept as it stands", "ein \"<\", das kein Tag beginnt, bleibt stehen"},
      {"the text ends inside the XML declaration", "der Text endet in der XML-Deklaration"},
      {"the text ends inside a comment", "der Text endet in einem Kommentar"},
      {"the text ends inside a processing instruction", "der Text endet in einer Verarbeitungsanweisung"},
      {"the text ends inside a CDATA section", "der Text endet in einem CDATA-Abschnitt"},
      {"the text ends inside the DOCTYPE declaration", "der Text endet in der DOCTYPE-Deklaration"},
      {"a second DOCTYPE declaration", "eine zweite DOCTYPE-Deklaration"},
  };
  for (const auto& [english, german] : fixed)
    if (m == english) return std::string(german);
  struct TRule {
    std::regex Pattern;
    const char* German;  // $1, $2: the groups
  };
  static const std::vector<TRule> rules = [] {
    std::vector<TRule> r;
    auto add = [&r](const char* pattern, const char* german) { r.push_back({std::regex(pattern), german}); };
    add(R"re(the text ends inside the tag <(.*)>)re", "der Text endet im Tag <$1>");
    add(R"re(the attribute (.*) is given twice in the tag <(.*)>)re", "das Attribut $1 steht zweimal im Tag <$2>");
    add(R"re(the attribute (.*) in the tag <(.*)> has no value)re", "das Attribut $1 im Tag <$2> hat keinen Wert");
    add(R"re(the value of the attribute (.*) in the tag <(.*)> is not in quotes)re",
        "der Wert des Attributs $1 im Tag <$2> steht nicht in Anführungszeichen");
    add(R"re("<" in the value of the attribute (.*) in the tag <(.*)>, kept as it stands)re",
        "ein \"<\" im Wert des Attributs $1 im Tag <$2> bleibt stehen");
    add(R"re(the DOCTYPE declaration is not closed; it ends before the tag <(.*)>)re",
        "die DOCTYPE-Deklaration ist nicht geschlossen; sie endet vor dem Tag <$1>");
    add(R"re(character reference &(.*); stands for no character)re", "der Zeichenverweis &$1; steht für kein Zeichen");
    add(R"re(reference to the undeclared entity &(.*); read as its name)re",
        "der Verweis auf die nicht deklarierte Entität &$1; wird als ihr Name gelesen");
    add(R"re(recursive entity reference: (.*))re", "rekursiver Entitätsverweis: $1");
    add(R"re(entity references nested more than (\d+) deep: (.*))re",
        "Entitätsverweise sind tiefer als $1 Ebenen verschachtelt: $2");
    add(R"re(entity expansion limit of (\d+) bytes reached: (.*))re",
        "die Grenze von $1 Bytes für ersetzte Entitäten ist erreicht: $2");
    add(R"re(more than (\d+) DTD declarations; the rest are not recorded)re",
        "mehr als $1 DTD-Deklarationen; die übrigen werden nicht beachtet");
    add(R"re(external entity not read \(external entities are not allowed\): (.*))re",
        "externe Entität nicht gelesen (externe Entitäten sind nicht erlaubt): $1");
    add(R"re(external entity not read: (.*))re", "externe Entität nicht gelesen: $1");
    return r;
  }();
  for (const TRule& rule : rules)
    if (std::regex_match(m, rule.Pattern)) return std::regex_replace(m, rule.Pattern, rule.German);
  return m;
}
