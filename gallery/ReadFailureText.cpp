#include "gallery/ReadFailureText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// A new reason of a reader is one row here; the test of this table finds
// every tag the readers raise and wants a row for each.
const std::vector<TReadFailureRow> kRows = {
    // Tags of the readers' shared toolkit.
    {"truncated", {"Die Datei endet vorzeitig", "Die Datei endet vorzeitig: ab Byte {n1} fehlen Daten",
                   "Die Datei endet nach {n1} von {n2} Bytes der Bilddaten", nullptr}},
    {"overflow", {"Die Größenangaben der {F-}Datei sind unmöglich groß", nullptr, nullptr, nullptr}},
    {"bad-size", {"Das {F-}Bild hat keine Pixel", nullptr, "Das {F-}Bild hat keine Pixel (Größe {d1} x {d2})", nullptr}},
    {"budget", {"Das Bild ist größer, als qrcl liest (höchstens 2^28 Pixel)", nullptr,
                "Das Bild mit {d1} x {d2} Pixeln ist größer, als qrcl liest (höchstens 2^28 Pixel)", nullptr}},
    {"format-limit", {"Das {F-}Bild ist größer, als sein Format erlaubt", nullptr,
                      "Das {F-}Bild mit {d1} x {d2} Pixeln ist größer, als sein Format erlaubt", nullptr}},
    {"ratio", {"Die {F-}Datei ist zu klein für das Bild, das sie angibt; sie ist beschädigt", nullptr,
               "Die {F-}Datei hält nur {n1} Bytes Bilddaten für {n2} Bytes Bild; sie ist beschädigt", nullptr}},
    {"too-large", {"Die {F-}Datei ist zu groß", "Die {F-}Datei ist mit {n1} Bytes größer als die 1 GiB, die qrcl davon liest",
                   nullptr, nullptr}},
    {"alloc", {"Nicht genügend Hauptspeicher", "Nicht genügend Hauptspeicher für {n1} Bytes", nullptr, nullptr}},
    {"aborted", {"Das Lesen wurde abgebrochen", nullptr, nullptr, nullptr}},
    {"exception", {"Das {F-}Bild lässt sich nicht lesen{q}", nullptr, nullptr, nullptr}},

    // Tags of the single readers.
    {"bad-block", {"Ein Block der {F-}Datei ist beschädigt", nullptr, nullptr, nullptr}},
    {"bad-block-size", {"Ein Block der {F-}Datei hat eine ungültige Größe", nullptr, nullptr, nullptr}},
    {"bad-chunk", {"Ein Abschnitt der {F-}Datei ist beschädigt", nullptr, nullptr, nullptr}},
    {"bad-compression", {"Die {F-}Datei nennt eine unbekannte Kompression",
                         "Die {F-}Datei nennt die unbekannte Kompression {d1}", nullptr, nullptr}},
    {"bad-depth", {"Die Farbtiefe der {F-}Datei wird nicht unterstützt",
                   "Die Farbtiefe der {F-}Datei von {d1} Bit wird nicht unterstützt", nullptr, nullptr}},
    {"bad-fax-data", {"Die Faxdaten der {F-}Datei sind beschädigt; Zeilen können falsch oder leer sein", nullptr,
                      "Die Faxdaten sind nach Zeile {n1} von {n2} beschädigt; die Zeilen danach können falsch oder leer sein",
                      nullptr}},
    {"bad-header", {"Der Kopf der {F-}Datei ist ungültig", nullptr, nullptr, nullptr}},
    {"bad-item", {"Ein Eintrag der {F-}Datei ist ungültig", nullptr, nullptr, nullptr}},
    {"bad-layer-rect", {"Eine Ebene der {F-}Datei hat ungültige Maße", nullptr, nullptr, nullptr}},
    {"bad-layer-size", {"Eine Ebene ist zu groß für eine {F-}Datei", nullptr, nullptr, nullptr}},
    {"bad-layout", {"Der Aufbau der {F-}Datei wird nicht unterstützt", nullptr, nullptr, nullptr}},
    {"bad-lz77", {"Die komprimierten Daten der {F-}Datei sind beschädigt", nullptr, nullptr, nullptr}},
    {"bad-lzw", {"Die LZW-Daten der {F-}Datei sind beschädigt", nullptr, nullptr, nullptr}},
    {"bad-magic", {"Die Datei ist keine {F-}Datei: ihre Kennung fehlt", nullptr, nullptr, nullptr}},
    {"bad-maximum", {"Der Höchstwert der Farbwerte der {F-}Datei ist ungültig", nullptr, nullptr, nullptr}},
    {"bad-offset", {"Ein Verweis der {F-}Datei zeigt hinter ihr Ende", nullptr, nullptr, nullptr}},
    {"bad-png", {"Die PNG-Daten sind beschädigt{q}", nullptr, nullptr, nullptr}},
    {"bad-point-count", {"Eine Anmerkung der {F-}Datei hat eine ungültige Zahl von Punkten", nullptr, nullptr, nullptr}},
    {"bad-rle", {"Die lauflängenkodierten Daten der {F-}Datei sind beschädigt", nullptr, nullptr, nullptr}},
    {"bad-samples", {"Die Zahl der Farbkanäle der {F-}Datei wird nicht unterstützt", nullptr, nullptr, nullptr}},
    {"bad-section", {"Ein Abschnitt der {F-}Datei liegt außerhalb der Datei", nullptr, nullptr, nullptr}},
    {"bad-signature", {"Die Datei ist keine {F-}Datei: ihre Kennung fehlt", nullptr, nullptr, nullptr}},
    {"bad-type", {"Der Typ der {F-}Datei wird nicht unterstützt", nullptr, nullptr, nullptr}},
    {"bad-version", {"Die Version der {F-}Datei wird nicht unterstützt", nullptr, nullptr, nullptr}},
    {"bigtiff", {"BigTIFF wird nicht gelesen", nullptr, nullptr, nullptr}},
    {"bits-per-sample", {"Die Bits je Farbwert der {F-}Datei werden nicht unterstützt", nullptr, nullptr, nullptr}},
    {"colour-space", {"Der Farbraum des {F-}Bildes wird nicht unterstützt",
                      "Der Farbraum des {F-}Bildes ({d1} Komponenten) wird nicht unterstützt", nullptr, nullptr}},
    {"data-cut", {"Die Bilddaten werden vom Ende der Datei abgeschnitten; der Rest des Bildes bleibt leer", nullptr,
                  nullptr, nullptr}},
    {"data-outside", {"Bilddaten liegen außerhalb der Datei; ihre Zeilen bleiben leer", nullptr, nullptr, nullptr}},
    {"data-end-row", {"Die Bilddaten enden vorzeitig; der Rest des Bildes bleibt leer", nullptr,
                      "Die Bilddaten enden nach Zeile {n1} von {n2}; der Rest des Bildes bleibt leer", nullptr}},
    {"data-end-scan", {"Die Bilddaten enden vorzeitig; der Rest des Bildes bleibt leer",
                       "Die Bilddaten enden in Scan {d1}; das Bild bleibt unscharf oder leer", nullptr, nullptr}},
    {"data-end-pass", {"Die Bilddaten enden vorzeitig; der Rest des Bildes bleibt leer", nullptr,
                       "Die Bilddaten enden in Durchgang {d1} von {d2}; der Rest des Bildes bleibt leer", nullptr}},
    {"data-missing", {"Zu einem Teil des Bildes fehlen die Bilddaten; seine Zeilen bleiben leer", nullptr, nullptr, nullptr}},
    {"data-short", {"Die Bilddaten sind kürzer als das Bild; der Rest des Bildes bleibt leer", nullptr, nullptr, nullptr}},
    {"fragment-mismatch", {"Die Teile der Bilddaten der {F-}Datei passen nicht zusammen", nullptr, nullptr, nullptr}},
    {"header", {"Der Kopf der {F-}Datei ist ungültig", nullptr, nullptr, nullptr}},
    {"huge-frame", {"Ein Einzelbild der {F-}Datei ist größer als das ganze Bild", nullptr, nullptr, nullptr}},
    {"icon-index", {"Das gewünschte Symbol gibt es in der Datei nicht", nullptr, nullptr, nullptr}},
    {"j2k-components", {"Die Farbkanäle des {F-}Bildes werden nicht unterstützt", nullptr, nullptr, nullptr}},
    {"j2k-error", {"Die JPEG-2000-Daten sind beschädigt{q}", nullptr, nullptr, nullptr}},
    {"jpeg-12-bit", {"JPEG-Daten mit 12 Bit je Farbwert werden nicht gelesen", nullptr, nullptr, nullptr}},
    {"jpeg-error", {"Die JPEG-Daten des {F-}Bildes sind beschädigt{q}", nullptr, nullptr, nullptr}},
    {"jpeg-no-frame", {"Die JPEG-Daten haben keinen Bildkopf", nullptr, nullptr, nullptr}},
    {"jpeg-process", {"Diese Art der JPEG-Kodierung wird nicht gelesen{q}", nullptr, nullptr, nullptr}},
    {"lossless-jpeg", {"Die verlustfrei kodierten JPEG-Daten sind beschädigt", nullptr, nullptr, nullptr}},
    {"lzw-data", {"Die LZW-Daten der {F-}Datei sind beschädigt", nullptr, nullptr, nullptr}},
    {"nesting", {"Die JPEG-Daten sind zu tief verschachtelt", nullptr, nullptr, nullptr}},
    {"no-bit-count", {"Die Farbtiefe eines Symbols der Datei fehlt", nullptr, nullptr, nullptr}},
    {"no-colour-mode", {"Das Bild hat keinen Farbmodus, den eine {F-}Datei speichern kann", nullptr, nullptr, nullptr}},
    {"no-data", {"Die {F-}Datei enthält keine Bilddaten", nullptr, nullptr, nullptr}},
    {"no-image", {"Die {F-}Datei enthält kein Bild", nullptr, nullptr, nullptr}},
    {"no-jpeg", {"Die {F-}Datei enthält keine JPEG-Daten", nullptr, nullptr, nullptr}},
    {"no-lzw", {"Die LZW-Kodierung steht nicht zur Verfügung", nullptr, nullptr, nullptr}},
    {"no-pages", {"Die {F-}Datei enthält keine Seite", nullptr, nullptr, nullptr}},
    {"no-raster", {"Die {F-}Datei enthält kein Rasterbild", nullptr, nullptr, nullptr}},
    {"no-size", {"Die {F-}Datei gibt keine Bildgröße an", nullptr, nullptr, nullptr}},
    {"no-tiff-preview", {"Die EPS-Datei enthält keine TIFF-Vorschau, nur PostScript, das qrcl nicht zeichnet", nullptr,
                         nullptr, nullptr}},
    {"not-binary-eps", {"Die Datei ist keine binäre EPS-Datei: ihr fehlt der Vorschau-Kopf", nullptr, nullptr, nullptr}},
    {"not-raw", {"Die Datei ist kein Kamera-Rohbild", nullptr, nullptr, nullptr}},
    {"planar-tiles", {"Kacheln mit getrennten Farbebenen werden nicht gelesen", nullptr, nullptr, nullptr}},
    {"png-create", {"Der PNG-Decoder lässt sich nicht anlegen", nullptr, nullptr, nullptr}},
    {"raw-process", {"Das Kamera-Rohbild lässt sich nicht entwickeln{q}", nullptr, nullptr, nullptr}},
    {"raw-unpack", {"Die Daten des Kamera-Rohbildes lassen sich nicht entpacken{q}", nullptr, nullptr, nullptr}},
    {"row-size", {"Eine Bildzeile der {F-}Datei ist zu lang", nullptr, nullptr, nullptr}},
    {"sample-layout", {"Die Anordnung der Farbwerte der {F-}Datei wird nicht unterstützt", nullptr, nullptr, nullptr}},
    {"thumbnail-failed", {"Das Vorschaubild lässt sich nicht erzeugen", nullptr, nullptr, nullptr}},
    {"thumbnail-size", {"Das Vorschaubild der {F-}Datei hat eine ungültige Größe", nullptr, nullptr, nullptr}},
    {"tile-size", {"Die Kachelgröße der {F-}Datei ist ungültig", nullptr, nullptr, nullptr}},
    {"too-few-rows", {"Die JPEG-Daten enden vor der letzten Bildzeile", nullptr, nullptr, nullptr}},
    {"unsupported-transfer-syntax", {"Die Kodierung der Bilddaten wird nicht gelesen{q}", nullptr, nullptr, nullptr}},
    {"write-failed", {"Die Datei lässt sich nicht schreiben", nullptr, nullptr, nullptr}},

    // Tags of the class library's graphics (JPEG, PNG, BMP, ICO, WMF and EMF).
    {"empty-file", {"Die {F-}Datei ist leer", nullptr, nullptr, nullptr}},
    {"invalid", {"Die {F-}Datei ist ungültig", nullptr, nullptr, nullptr}},
    {"image-too-large", {"Das {F-}Bild ist zu groß", nullptr, nullptr, nullptr}},
    {"too-short", {"Die {F-}Datei ist zu kurz für ihr Bild", nullptr, nullptr,
                   "Die {F-}Datei hält mit {n1} Bytes zu wenig Bilddaten für ein Bild mit {d2} x {d3} Pixeln"}},
    {"no-progress", {"Der {F-}Decoder kommt nicht weiter; die Datei ist beschädigt", nullptr, nullptr, nullptr}},
    {"not-jpeg", {"Die Datei ist kein JPEG-Bild", nullptr, "Die Datei ist kein JPEG-Bild; sie beginnt mit den Bytes {x1} {x2}",
                  nullptr}},
    {"too-many-scans", {"Die JPEG-Datei hat zu viele Scans", "Die JPEG-Datei hat mehr als {n1} Scans; sie wird nicht gelesen",
                        nullptr, nullptr}},
    {"draw-budget", {"Das Bild ist zu groß, um gezeichnet zu werden", nullptr, nullptr,
                     "Das Bild mit {d1} x {d2} Pixeln ist zu groß, um gezeichnet zu werden (höchstens {n3} Pixel)"}},
    {"run-length-cut", {"Die lauflängenkodierten Daten enden vor dem Bild; der Rest des Bildes bleibt leer", nullptr,
                        nullptr, nullptr}},
    {"jpeg-eof", {"Die JPEG-Datei endet vorzeitig", nullptr, nullptr, nullptr}},
    {"jpeg-extraneous", {"Die JPEG-Daten sind beschädigt", nullptr,
                         "Die JPEG-Daten sind beschädigt: {n1} überzählige Bytes vor der Marke {x2}", nullptr}},
    {"jpeg-segment-end", {"Die JPEG-Daten sind beschädigt: ein Datenabschnitt endet vorzeitig", nullptr, nullptr, nullptr}},
    {"jpeg-huffman", {"Die JPEG-Daten sind beschädigt: ein ungültiger Huffman-Code", nullptr, nullptr, nullptr}},
    {"jpeg-arithmetic", {"Die JPEG-Daten sind beschädigt: ein ungültiger arithmetischer Code", nullptr, nullptr, nullptr}},
    {"jpeg-resync", {"Die JPEG-Daten sind beschädigt", nullptr,
                     "Die JPEG-Daten sind beschädigt: die Marke {x1} steht, wo RST{d2} stehen müsste", nullptr}},
    {"jpeg-progression", {"Die JPEG-Daten sind beschädigt: die progressive Folge ist widersprüchlich", nullptr,
                          "Die JPEG-Daten sind beschädigt: die progressive Folge von Komponente {d1}, Koeffizient {d2} "
                          "ist widersprüchlich",
                          nullptr}},
    {"jpeg-not-sequential", {"Die JPEG-Daten sind beschädigt: ungültige Scan-Angaben", nullptr, nullptr, nullptr}},
};

// Decimal digits with a point every three places, as German writes large
// numbers ("240.000").
std::string Grouped(int64_t value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(value);
  if (negative) digits.erase(0, 1);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string HexByte(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(value));
  return text;
}

// Fills in the placeholders of a wording.
std::string Expand(std::string_view wording, const TGraphicReadFailure& f) {
  std::string out;
  size_t at = 0;
  while (at < wording.size()) {
    const size_t open = wording.find('{', at);
    const size_t close = open == std::string_view::npos ? open : wording.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(wording.substr(at, open - at));
    const std::string_view name = wording.substr(open + 1, close - open - 1);
    if (name == "F-") {
      if (!f.Format.empty()) out += f.Format + "-";
    } else if (name == "q") {
      if (!f.Detail.empty()) out += " (Meldung des Decoders: \"" + f.Detail + "\")";
    } else if (name.size() == 2 && name[1] >= '1' && name[1] <= '3') {
      const auto i = static_cast<size_t>(name[1] - '1');
      const int64_t v = i < f.Numbers.size() ? f.Numbers[i] : 0;
      out += name[0] == 'n' ? Grouped(v) : name[0] == 'x' ? HexByte(v) : std::to_string(v);
    }
    at = close + 1;
  }
  out.append(wording.substr(std::min(at, wording.size())));
  return out;
}

// The wording of the failure's tag for as many of its numbers as a
// wording names; nullptr when the tag has no row.
const char* WordingOf(const TGraphicReadFailure& f) {
  if (f.Tag.empty()) return nullptr;
  for (const TReadFailureRow& row : kRows) {
    if (f.Tag != row.Tag) continue;
    for (size_t n = std::min<size_t>(f.Numbers.size(), 3) + 1; n-- > 0;)
      if (row.Wording[n] != nullptr) return row.Wording[n];
    return nullptr;
  }
  return nullptr;
}

// The decoder's own words when no row covers the reason: its text, else
// its tag.
TGraphicReadFailure WithOwnWords(const TGraphicReadFailure& f) {
  TGraphicReadFailure quoted = f;
  if (quoted.Detail.empty()) quoted.Detail = f.Tag;
  return quoted;
}

// Formats known by the first two bytes of their files, for a file whose
// name promises a JPEG picture while its content is another kind (a PNG
// saved as ".jpg"): the reader is chosen by the extension.
struct TFileSignature {
  uint8_t First, Second;
  const char* Format;
};
constexpr TFileSignature kSignatures[] = {
    {0x89, 'P', "PNG"}, {'G', 'I', "GIF"}, {'B', 'M', "BMP"}, {'I', 'I', "TIFF"}, {'M', 'M', "TIFF"},
    {'8', 'B', "PSD"},  {'%', 'P', "PDF"}, {'%', '!', "PostScript"},
};

// The format whose file starts with the failure's two bytes; nullptr when
// no known one does.
const char* FormatOfStart(const TGraphicReadFailure& f) {
  if (f.Numbers.size() < 2) return nullptr;
  for (const TFileSignature& s : kSignatures)
    if (f.Numbers[0] == s.First && f.Numbers[1] == s.Second) return s.Format;
  return nullptr;
}

}  // namespace

const std::vector<TReadFailureRow>& ReadFailureRows() { return kRows; }

std::string GermanReadFailure(const TGraphicReadFailure& failure) {
  if (failure.Tag == kReadTagNotJpeg) {
    if (const char* format = FormatOfStart(failure))
      return std::string("Die Datei ist kein JPEG-Bild, sondern eine ") + format +
             "-Datei (qrcl wählt den Leser nach der Endung)";
  }
  if (const char* wording = WordingOf(failure)) return Expand(wording, failure);
  return Expand("Das {F-}Bild lässt sich nicht lesen{q}", WithOwnWords(failure));
}

std::string GermanReadDamage(const TGraphicReadFailure& damage) {
  if (const char* wording = WordingOf(damage)) return Expand(wording, damage);
  return Expand("Das {F-}Bild ist beschädigt; der lesbare Teil wird gezeigt{q}", WithOwnWords(damage));
}
