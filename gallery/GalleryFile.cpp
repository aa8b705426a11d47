#include "gallery/GalleryFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/string_tools.h"
#include "base/xml_scanner.h"
#include "gallery/DefinitionSettings.h"
#include "gallery/GalleryBib.h"
#include "gallery/GermanMessages.h"
#include "gallery/LeftoverTemps.h"
#include "gallery/MiniThumbnail.h"
#include "gallery/RepeatedSettings.h"
#include "platform/files.h"
#include "platform/encoding.h"
#include "platform/sysutils.h"

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// ---- Writing -------------------------------------------------------------------

// The line end of the text being written: the gallery's own while
// GalleryXml runs, CR LF (the written layout) for the block helpers alone.
thread_local std::string_view eol = kCrLf;

class TLineEndScope {
 public:
  explicit TLineEndScope(std::string_view lineEnd) : saved_(eol) { eol = lineEnd; }
  ~TLineEndScope() { eol = saved_; }
  TLineEndScope(const TLineEndScope&) = delete;
  TLineEndScope& operator=(const TLineEndScope&) = delete;

 private:
  std::string_view saved_;
};

// Line breaks inside a value that are not the file's line end are written
// as character references, so the file has one line end throughout and the
// value still reads back as it was.
std::string WithFileLineBreaks(const std::string& escaped) {
  const bool crlf = eol == kCrLf;
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c == '\r' && crlf && i + 1 < escaped.size() && escaped[i + 1] == '\n') {
      out += kCrLf;
      ++i;
    } else if (c == '\r') {
      out += "&#13;";
    } else if (c == '\n') {
      out += crlf ? "&#10;" : "\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Text values: well-formed UTF-8 (stray bytes are read as Windows-1252), XML-escaped.
std::string Text(const std::string& value) { return WithFileLineBreaks(XmlEscape(AnsiToUtf8Text(value))); }

bool IsControlCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 32 && u != 9 && u != 10 && u != 13;
}

// The text of a name of a file or folder: as Text, but a control character
// (which XML escaping leaves out) is written as a character reference, which
// the reader takes back, so the name still finds its file.
std::string NameText(const std::string& value) {
  const std::string text = AnsiToUtf8Text(value);
  std::string escaped;
  size_t run = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsControlCharacter(text[i])) continue;
    escaped += XmlEscape(std::string_view(text).substr(run, i - run));
    if (i < text.size()) escaped += "&#" + IntToStr(static_cast<unsigned char>(text[i])) + ';';
    run = i + 1;
  }
  return WithFileLineBreaks(escaped);
}

// A text kept verbatim, its line breaks made the file's line end.
std::string WithFileLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += eol;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A piece kept verbatim, on a line of its own.
void ForeignLine(std::string& out, int indent, const std::string& text) {
  out.append(static_cast<size_t>(indent), ' ');
  out += WithFileLineEnds(text);
  out += eol;
}

// Writes the foreign pieces of one parent at their places: After(name)
// right after the known element `name` is written, Rest() at the parent's
// end for the pieces whose element was not written.
class TForeignWriter {
 public:
  TForeignWriter(const TForeignXmlList& list, int indent) : list_(list), done_(list.size(), false), indent_(indent) {}
  void After(std::string& out, std::string_view name) {
    for (size_t i = 0; i < list_.size(); ++i)
      if (!done_[i] && list_[i].After == name) Write(out, i);
  }
  void Rest(std::string& out) {
    for (size_t i = 0; i < list_.size(); ++i)
      if (!done_[i]) Write(out, i);
  }

 private:
  void Write(std::string& out, size_t i) {
    done_[i] = true;
    ForeignLine(out, indent_, list_[i].Text);
  }
  const TForeignXmlList& list_;
  std::vector<bool> done_;
  int indent_;
};

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One attribute as a tag holds it: its name, and its text as written
// (name="value", blanks around "=" left out, the value's quotes and
// references as they stand).
struct TRawAttribute {
  std::string Name;
  std::string Text;
};

// The attributes of a tag, from the text after its element name; reading
// stops at the tag's end or at anything that is no attribute.
std::vector<TRawAttribute> RawAttributes(std::string_view t) {
  std::vector<TRawAttribute> out;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < t.size() && IsXmlBlank(t[i])) ++i;
  };
  for (;;) {
    skipBlanks();
    const size_t nameStart = i;
    while (i < t.size() && !IsXmlBlank(t[i]) && t[i] != '=' && t[i] != '>' && t[i] != '/') ++i;
    if (i == nameStart) break;
    const std::string_view name = t.substr(nameStart, i - nameStart);
    skipBlanks();
    if (i >= t.size() || t[i] != '=') break;
    ++i;
    skipBlanks();
    if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) break;
    const size_t close = t.find(t[i], i + 1);
    if (close == std::string_view::npos) break;
    out.push_back({std::string(name), std::string(name) + '=' + std::string(t.substr(i, close - i + 1))});
    i = close + 1;
  }
  return out;
}

std::string_view NameOfKept(std::string_view text) { return text.substr(0, text.find('=')); }

// The attributes kept on `element`, each after a blank, their line breaks
// the file's line end; those that qrcl writes itself there (named in
// `own`, the attributes it writes) are left out.
std::string KeptAttributeText(const TKeptAttributes& kept, std::string_view element, std::string_view own = {}) {
  const auto it = kept.find(element);
  if (it == kept.end()) return {};
  const std::vector<TRawAttribute> ownAttributes = RawAttributes(own);
  std::string out;
  for (const std::string& a : it->second) {
    const std::string_view name = NameOfKept(a);
    if (std::any_of(ownAttributes.begin(), ownAttributes.end(), [&](const TRawAttribute& o) { return o.Name == name; }))
      continue;
    out += ' ';
    out += WithFileLineEnds(a);
  }
  return out;
}

// True when the reader's whitespace normalisation would change the value:
// blanks at either end, a run of two, or a tab or line break.
bool NeedsPreservedSpace(std::string_view value) {
  if (value.empty()) return false;
  if (IsXmlBlank(value.front()) || IsXmlBlank(value.back())) return true;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == ' ') {
      if (i + 1 < value.size() && IsXmlBlank(value[i + 1])) return true;
    } else if (IsXmlBlank(value[i])) {
      return true;
    }
  }
  return false;
}

// `<name>value</name>` on a line of its own. Only values that need it carry
// xml:space="preserve" (or every value of an element that always does), so
// every other line keeps the usual layout; with it the value reads back byte
// for byte.
void Element(std::string& out, int indent, const char* name, const std::string& value, bool preserveSpace = false,
             const std::string& attributes = {}) {
  out.append(static_cast<size_t>(indent), ' ');
  out += '<';
  out += name;
  if (preserveSpace || NeedsPreservedSpace(value)) out += " xml:space=\"preserve\"";
  out += attributes;
  out += '>';
  out += value;
  out += "</";
  out += name;
  out += '>';
  out += eol;
}

// The content kept of the element, when its value is still the one read
// with it; nullptr otherwise.
const TKeptContent* KeptContentOf(const TKeptContents& kept, std::string_view element, const std::string& value) {
  const auto it = kept.find(element);
  return it != kept.end() && it->second.Written == value ? &it->second : nullptr;
}

// One setting's element, when it is written, and the foreign pieces that
// followed it.
template <class Owner>
void WriteSetting(std::string& out, int indent, const TSetting<Owner>& s, const Owner& owner,
                  TForeignWriter& foreign) {
  if (!s.Write) return;
  const std::string value = s.Write(owner);
  const TKeptContent* content = KeptContentOf(owner.KeptContent, s.Element, value);
  // An element that would be left out is still written when attributes
  // or content were kept on it; its value then reads back as if it were
  // not there.
  const bool kept = owner.KeptAttributes.find(std::string_view(s.Element)) != owner.KeptAttributes.end();
  if (s.Written && !s.Written(owner) && !kept && content == nullptr) return;
  if (content != nullptr) {
    // Written back as it stands, with the start tag it was read with.
    out.append(static_cast<size_t>(indent), ' ');
    out += '<';
    out += s.Element;
    if (content->Preserve) out += " xml:space=\"preserve\"";
    out += KeptAttributeText(owner.KeptAttributes, s.Element);
    out += '>';
    out += WithFileLineEnds(content->Raw);
    out += "</";
    out += s.Element;
    out += '>';
    out += eol;
    foreign.After(out, s.Element);
    return;
  }
  switch (s.Form) {
    case TValueForm::Text:
      Element(out, indent, s.Element, s.NamesFile ? NameText(value) : Text(value), s.PreservesSpace,
              KeptAttributeText(owner.KeptAttributes, s.Element));
      break;
    case TValueForm::Word:
      Element(out, indent, s.Element, value, false, KeptAttributeText(owner.KeptAttributes, s.Element));
      break;
    case TValueForm::Attributes:
      out.append(static_cast<size_t>(indent), ' ');
      out += '<';
      out += s.Element;
      out += ' ';
      out += value;
      out += KeptAttributeText(owner.KeptAttributes, s.Element, value);
      out += " />";
      out += eol;
      break;
  }
  foreign.After(out, s.Element);
}

// ---- Reading -------------------------------------------------------------------

// A text of lines as the reader normalises it: in each line blanks at both
// ends are dropped and every run of blanks and tabs becomes one blank, as in
// any other text; the line breaks stay as written, but empty lines at either
// end of the text are dropped.
std::string NormalizedLines(std::string_view text) {
  std::string out;
  std::string pendingBreaks;  // breaks after the last line that holds text
  size_t i = 0;
  while (i < text.size()) {
    // One line: its text up to the break, then the break itself.
    std::string line;
    bool gap = false;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') {
      const char c = text[i++];
      if (c == ' ' || c == '\t') {
        gap = !line.empty();
      } else {
        if (gap) line += ' ';
        gap = false;
        line += c;
      }
    }
    if (!line.empty()) {
      if (!out.empty()) out += pendingBreaks;
      pendingBreaks.clear();
      out += line;
    } else if (out.empty()) {
      pendingBreaks.clear();
    }
    if (i < text.size()) {
      const size_t breakLength = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      if (!out.empty()) pendingBreaks.append(text.substr(i, breakLength));
      i += breakLength;
    }
  }
  return out;
}

void SwitchNormalisation(TXmlParser& parser) {
  if (parser.PartAttributes.AttributeValue("xml:space") == "preserve") parser.NormalizeWhitespace = false;
}

// Fills in the target names an image block leaves out from the names it
// recorded last; called when the block ends (or the file ends inside it).
// True when it filled in one: the file lacks a name the picture has.
bool FinishImageNode(TImageNode& node) {
  bool filled = false;
  for (auto [name, last] : {std::pair{&node.DestThumbFilename, &node.LastThumbFilename},
                            std::pair{&node.DestImgFilename, &node.LastImageFilename},
                            std::pair{&node.DestPageFilename, &node.LastPageFilename}}) {
    if (!name->empty() || last->empty()) continue;
    *name = *last;
    filled = true;
  }
  return filled;
}

void ReadMiniThumbnail(TImageNode* node, int32_t index, const std::string& content, const TLoadWarningEvent& onWarning) {
  if (node == nullptr || !node->Gallery->HandleGridThumbs) return;
  std::string error;
  std::unique_ptr<TBitmap> bitmap = DecodeMiniThumbnail(content, error);
  node->FreeMiniThumbnail();
  if (bitmap) {
    node->MiniThumbnail = std::move(bitmap);
  } else if (onWarning) {
    onWarning("Warnung: Das Mini-Thumbnail von Bild " + IntToStr(index) + " ist fehlerhaft und wird verworfen (" +
              error + ").");
  }
}

// The element's text (or, for an empty element, its attributes) into the
// field its setting names; an element without a setting is passed over.
template <class Owner>
void AssignText(const TSetting<Owner>* setting, Owner& owner, const std::string& content) {
  if (setting != nullptr && setting->Read) setting->Read(owner, content);
}

template <class Owner>
void AssignAttributes(const TSetting<Owner>* setting, Owner& owner, const TAttrList& attrs) {
  if (setting != nullptr && setting->ReadAttributes) setting->ReadAttributes(owner, attrs);
}

}  // namespace

// ---- Writer ------------------------------------------------------------------------

std::string ImageNodeXml(const TImageNode& n, int32_t index) {
  std::string out;
  out += "    <image index=\"" + IntToStr(index) + '"' + KeptAttributeText(n.KeptAttributes, "image") + " >";
  out += eol;
  TForeignWriter foreign(n.Foreign, 6);
  foreign.After(out, "");
  for (const TImageSetting& s : ImageSettings()) WriteSetting(out, 6, s, n, foreign);
  foreign.Rest(out);
  out += "    </image>";
  out += eol;
  for (const TForeignXml& f : n.ForeignAfter) ForeignLine(out, 4, f.Text);
  return out;
}

std::string MiniThumbnailXml(const TImageNode& n, int32_t index) {
  if (!n.MiniThumbnail) return {};
  std::string out =
      "    <mini-thumbnail index=\"" + IntToStr(index) + '"' + KeptAttributeText(n.KeptAttributes, "mini-thumbnail") + " >";
  out += eol;
  // The encoder breaks its lines with CR LF.
  for (const char c : EncodeMiniThumbnail(*n.MiniThumbnail)) {
    if (c == '\r') continue;
    if (c == '\n') out += eol;
    else out += c;
  }
  out += eol;
  out += "      </mini-thumbnail>";
  out += eol;
  return out;
}

std::string GalleryXml(const TGallery& g) {
  TLineEndScope lineEnd(g.LineEnd == "\n" ? std::string_view("\n") : std::string_view(kCrLf));
  std::string out;
  auto line = [&out](const std::string& text) {
    out += text;
    out += eol;
  };
  // A container's start tag with the attributes kept on it.
  auto start = [&g](int indent, const char* name) {
    return std::string(static_cast<size_t>(indent), ' ') + '<' + name + KeptAttributeText(g.KeptAttributes, name) + '>';
  };
  line("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
  for (const TForeignXml& f : g.ForeignProlog) ForeignLine(out, 0, f.Text);
  line(start(0, "quillory"));
  TForeignWriter root(g.ForeignRoot, 2);
  root.After(out, "");
  line(start(2, "head"));
  TForeignWriter foreign(g.ForeignHead, 4);
  foreign.After(out, "");
  for (const THeadSetting& s : HeadSettings()) WriteSetting(out, 4, s, g, foreign);
  foreign.Rest(out);
  line("  </head>");
  out += eol;
  root.After(out, "head");
  line(start(2, "data"));
  for (const TForeignXml& f : g.ForeignData) ForeignLine(out, 4, f.Text);
  const auto& pictures = g.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i) out += ImageNodeXml(*pictures[i], static_cast<int32_t>(i));
  line("  </data>");
  root.After(out, "data");
  line(start(2, "binary"));
  TForeignWriter binary(g.ForeignBinary, 4);
  binary.After(out, "");
  for (size_t i = 0; i < pictures.size(); ++i) out += MiniThumbnailXml(*pictures[i], static_cast<int32_t>(i));
  binary.Rest(out);
  line("  </binary>");
  root.After(out, "binary");
  root.Rest(out);
  line("</quillory>");
  for (const TForeignXml& f : g.ForeignEpilog) ForeignLine(out, 0, f.Text);
  return out;
}

namespace {

[[noreturn]] void RaiseSaveError(const std::string& fileName) {
  const int code = errno;
  throw EGalleryIOError("Galerie-Datei \"" + fileName + "\" lässt sich nicht schreiben: " + SystemErrorText(code));
}

}  // namespace

void SaveGallery(const TGallery& g, const std::string& fileName) {
  TReplaceHooks hooks;
  hooks.TempMarker = kOutputTempMarker;
  if (!AtomicReplaceFile(fileName, GalleryXml(g), hooks)) RaiseSaveError(fileName);
}

bool SaveGalleryOver(const TGallery& g, const std::string& fileName, TFileStamp& stamp,
                     const std::function<void()>& afterRename) {
  bool replaced = false;
  TFileStamp written;
  TReplaceHooks hooks;
  hooks.BeforeRename = [&] {
    // Asked right before the rename, when the new text is already on disk,
    // so the window for a change that would be lost is as small as it gets.
    TFileStamp now;
    replaced = !GetFileStamp(fileName, now) || !(now == stamp);
    return !replaced;
  };
  // The new file's stamp comes from the temporary file, so a save by
  // someone else right after the rename is never taken for this one.
  hooks.Written = &written;
  hooks.AfterRename = afterRename;
  hooks.TempMarker = kOutputTempMarker;
  const bool ok = AtomicReplaceFile(fileName, GalleryXml(g), hooks);
  if (replaced) return false;
  if (!ok) RaiseSaveError(fileName);
  stamp = written;
  return true;
}

// ---- Reader ------------------------------------------------------------------------

namespace {

// The elements that hold other elements; any other known element holds text.
bool IsContainer(std::string_view name) {
  return name == "quillory" || name == "head" || name == "data" || name == "image" || name == "binary";
}

// Whether `name` is known as a child of `parent`. The reader has always
// taken settings and pictures where they stand in the root as well.
bool IsKnownChild(std::string_view parent, std::string_view name) {
  if (parent == "quillory")
    return name == "head" || name == "data" || name == "binary" || name == "image" || name == "mini-thumbnail" ||
           HeadElementNames().count(name) != 0;
  if (parent == "head") return HeadElementNames().count(name) != 0;
  if (parent == "data") return name == "image" || name == "mini-thumbnail";
  if (parent == "image") return ImageElementNames().count(name) != 0;
  if (parent == "binary") return name == "mini-thumbnail";
  return false;
}

size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known element of `parent` whose name is closest to `name` (a typing
// slip away), empty when none is.
std::string CloseKnownName(std::string_view parent, std::string_view name) {
  std::vector<std::string_view> known;
  if (parent == "head" || parent == "quillory")
    for (const std::string& n : HeadElementNames()) known.push_back(n);
  if (parent == "image")
    for (const std::string& n : ImageElementNames()) known.push_back(n);
  for (std::string_view n : {"head", "data", "binary", "image", "mini-thumbnail"})
    if (IsKnownChild(parent, n)) known.push_back(n);
  const size_t limit = name.size() <= 4 ? 1 : 2;
  std::string best;
  size_t bestDistance = limit + 1;
  for (std::string_view n : known) {
    const size_t d = EditDistance(name, n);
    if (d < bestDistance) {
      bestDistance = d;
      best = n;
    }
  }
  return best;
}

// What a place in an entity's text adds to the place of its reference.
std::string EntityNote(const std::string& entity) {
  return entity.empty() ? std::string() : " (im Text der Entität " + entity + ")";
}

// The place of a warning after the file's name: ", Zeile 3, Spalte 7" (and
// the entity), or nothing for a place that is not known.
std::string FilePlace(int32_t line, int32_t column, const std::string& entity) {
  if (line <= 0) return {};
  return ", Zeile " + IntToStr(line) + ", Spalte " + IntToStr(column) + EntityNote(entity);
}

// Reads the parts of a loaded definition file into a gallery, keeping track
// of which elements are open. The scanner already records where the text is
// not well-formed; this adds what only the nesting shows: an element closed
// by force (by the end tag of an element around it, or an <image> begun
// inside another), an end tag that matches no open element, and the end of
// the file inside an element. Texts go where they always went (to the
// element named last), so a well-formed file reads as it always did.
// Elements it does not know, comments and processing instructions are kept
// verbatim with their place (TForeignXml), each unknown element with one
// warning.
class TDefinitionReader {
 public:
  // `cutAtNul`: the file holds a NUL byte, where its text was cut off.
  // `interrupted` (when given) stops the reading at the next part once set.
  TDefinitionReader(TGallery& g, TXmlParser& parser, const TLoadWarningEvent& onWarning, std::string fileName,
                    bool cutAtNul, const std::atomic<bool>* interrupted)
      : g_(g),
        parser_(parser),
        onWarning_(onWarning),
        fileName_(std::move(fileName)),
        cutAtNul_(cutAtNul),
        interrupted_(interrupted) {}

  // False when the first element is not "quillory", or there is none, or
  // the reading was interrupted (Interrupted()).
  bool Read() {
    bool first = true;
    while (parser_.NextPart()) {
      if (interrupted_ != nullptr && interrupted_->load(std::memory_order_relaxed)) {
        stopped_ = true;
        return false;
      }
      switch (parser_.PartKind) {
        case xpStartTag:
        case xpEmptyTag:
          if (first) {
            firstElement_ = parser_.PartName;
            if (parser_.PartName != "quillory") return false;
            first = false;
            KeepAttributes(g_.KeptAttributes, false, false);
            if (parser_.PartKind == xpEmptyTag) break;  // a gallery of defaults
          }
          if (IsContent(parser_.PartName))
            ContentTag();
          else if (parser_.PartKind == xpEmptyTag)
            EmptyTag();
          else
            StartTag();
          break;
        case xpEndTag:
          parser_.NormalizeWhitespace = true;
          if (IsContent(parser_.PartName)) {
            ContentTag();
          } else {
            if (value_.Active && OpenIndex(parser_.PartName) == value_.Depth) FinishValue(parser_.PartStart);
            EndTag();
          }
          // The text of a value is read as it stands up to its end tag.
          if (value_.Active) parser_.NormalizeWhitespace = false;
          break;
        case xpText:
          if (skipFrom_ == 0) Text();
          break;
        case xpCData:
          if (value_.Active) {
            value_.Text += parser_.PartContent;
            value_.HasText = true;
            value_.Markup = true;
          } else if (skipFrom_ == 0) {
            KeepForeign(parser_.PartStart, parser_.PartEnd);
          }
          break;
        case xpDoctype:
          // The scanner names a second one; the first belongs before the
          // first element.
          if (!first && parser_.PartEnd == parser_.DoctypeEnd)
            parser_.AddRecovery(parser_.PartStart, "eine DOCTYPE-Deklaration steht erst nach dem ersten Element");
          [[fallthrough]];
        case xpComment:
        case xpProcessingInstruction:
          if (value_.Active) value_.Markup = true;
          else if (skipFrom_ == 0) KeepForeign(parser_.PartStart, parser_.PartEnd);
          break;
        case xpError:
          parser_.AddRecovery(nullptr, parser_.PartContent);
          break;
        default:
          break;
      }
    }
    if (first) return false;
    // The text ends here: at the end of the file, or at a NUL byte, after
    // which nothing is read.
    const std::string end = cutAtNul_ ? "ein NUL-Byte beendet den Text" : "die Datei endet";
    const std::string rest = cutAtNul_ ? "; was danach steht, wird nicht gelesen" : "";
    FinishValue(nullptr);
    if (!open_.empty()) {
      const OpenElement& inner = open_.back();
      parser_.AddRecovery(parser_.PartStart,
                          end + " im Element <" + inner.Name + ">, das " + inner.Place + " beginnt" + rest);
      if (image_ != nullptr) namesFromRecord_ = FinishImageNode(*image_) || namesFromRecord_;
    } else if (cutAtNul_) {
      parser_.AddRecovery(parser_.PartStart, end + rest);
    }
    return true;
  }

  // The unknown elements met and the text that stands between elements,
  // each with its place, for one warning each.
  struct TUnknownElement {
    int32_t Line = 0;
    int32_t Column = 0;
    std::string Entity;  // the reference whose text holds it; "" in the file itself
    std::string Text;
  };
  const std::vector<TUnknownElement>& UnknownElements() const { return unknown_; }
  // One warning text (its place, then what it is) per element text that
  // holds a control character the file cannot keep (XML allows none but tab
  // and line breaks; a rewrite leaves them out).
  const std::vector<std::string>& ControlCharacters() const { return controls_; }
  // The name of the document's first element; "" when it has none.
  const std::string& FirstElement() const { return firstElement_; }
  // Whether a picture took a name it lacks from the name it recorded last.
  bool NamesFromRecord() const { return namesFromRecord_; }
  // Where the settings stand that the file gives more than once.
  const TRepeatedSettings& Repeated() const { return repeated_; }
  // Whether Read stopped because the run was interrupted.
  bool Interrupted() const { return stopped_; }

 private:
  struct OpenElement {
    std::string Name;
    std::string Place;      // where its start tag stands, as PlaceText says it
    std::string LastKnown;  // the known child closed last
  };

  // "in Zeile 3, Spalte 7" for a place in the file; for one in an entity's
  // text the place of its reference, and the reference.
  std::string PlaceText(const char* pos) const {
    int32_t line = 0, column = 0;
    std::string entity;
    if (!parser_.PlaceOf(pos, line, column, &entity)) return "im Text einer Entität";
    return "in Zeile " + IntToStr(line) + ", Spalte " + IntToStr(column) + EntityNote(entity);
  }

  // The innermost open element that holds elements ("" before and after
  // the root) and the place within it of what comes now: the known child
  // closed last, or the open text element it stands in.
  std::string Container(std::string& after) const {
    after.clear();
    for (size_t i = open_.size(); i > 0; --i) {
      const OpenElement& e = open_[i - 1];
      if (IsContainer(e.Name)) {
        if (after.empty()) after = e.LastKnown;
        return e.Name;
      }
      after = e.Name;
    }
    return {};
  }


  // Keeps the document's text from `from` through `to` where it stands.
  void KeepForeign(const char* from, const char* to) {
    int32_t line = 0, column = 0;
    if (from == nullptr || to == nullptr || to < from || !parser_.LineAndColumn(from, line, column) ||
        !parser_.LineAndColumn(to, line, column))
      return;
    std::string after;
    const std::string parent = Container(after);
    TForeignXml piece{after, std::string(from, static_cast<size_t>(to - from) + 1)};
    if (parent.empty()) {
      (rootSeen_ ? g_.ForeignEpilog : g_.ForeignProlog).push_back(std::move(piece));
    } else if (parent == "head") {
      g_.ForeignHead.push_back(std::move(piece));
    } else if (parent == "image" && image_ != nullptr) {
      image_->Foreign.push_back(std::move(piece));
    } else if (parent == "data") {
      if (after == "image" && lastImage_ != nullptr) {
        piece.After.clear();
        lastImage_->ForeignAfter.push_back(std::move(piece));
      } else {
        g_.ForeignData.push_back(std::move(piece));
      }
    } else if (parent == "binary") {
      if (!piece.After.empty()) piece.After = "mini-thumbnail";
      g_.ForeignBinary.push_back(std::move(piece));
    } else {
      g_.ForeignRoot.push_back(std::move(piece));
    }
  }

  // An element that is not known where it stands: one warning, and it is
  // kept whole.
  bool Unknown(const std::string& name) {
    std::string after;
    const std::string parent = Container(after);
    if (parent.empty() || IsKnownChild(parent, name)) return false;
    TUnknownElement u;
    parser_.PlaceOf(parser_.PartStart, u.Line, u.Column, &u.Entity);
    u.Text = "unbekanntes Element <" + name + "> " + PlaceText(parser_.PartStart);
    if (const std::string close = CloseKnownName(parent, name); !close.empty()) u.Text += "; gemeint: <" + close + ">?";
    unknown_.push_back(std::move(u));
    return true;
  }

  void EmptyTag() {
    if (skipFrom_ != 0) return;
    // A known element in a value ends the value (a forgotten end tag).
    FinishValue(nullptr);
    const std::string& name = parser_.PartName;
    if (Unknown(name)) {
      KeepForeign(parser_.PartStart, parser_.PartEnd);
      return;
    }
    if (image_ != nullptr) {
      const TImageSetting* setting = FindImageSetting(name);
      AssignAttributes(setting, *image_, parser_.PartAttributes);
      if (setting != nullptr) KeepAttributes(image_->KeptAttributes, OwnsSpace(*setting), false);
    } else if (!inMini_) {
      if (const THeadSetting* setting = FindHeadSetting(name); setting != nullptr) {
        KeepAttributes(g_.KeptAttributes, OwnsSpace(*setting), false);
        repeated_.Seen(name, PartLine());
      }
      else if (name == "head" || name == "data" || name == "binary")
        KeepAttributes(g_.KeptAttributes, false, false);
    }
    if (!open_.empty()) open_.back().LastKnown = name;
  }

  // The attributes of the tag just read that qrcl does not write itself,
  // kept in `kept` under the tag's name: all but xml:space on an element
  // whose value qrcl writes (`ownSpace`, it writes its own xml:space) and
  // but index on <image> and <mini-thumbnail> (`ownIndex`, renumbered).
  // An element met twice keeps the attributes of both, the first of a name.
  void KeepAttributes(TKeptAttributes& kept, bool ownSpace, bool ownIndex) {
    int32_t line = 0, column = 0;
    const char* from = parser_.PartStart;
    const char* to = parser_.PartEnd;
    if (from == nullptr || to == nullptr || to < from || *from != '<' || !parser_.LineAndColumn(from, line, column) ||
        !parser_.LineAndColumn(to, line, column))
      return;
    std::string_view tag(from + 1, static_cast<size_t>(to - from));
    // Past the element's name.
    size_t nameEnd = 0;
    while (nameEnd < tag.size() && !IsXmlBlank(tag[nameEnd]) && tag[nameEnd] != '>' && tag[nameEnd] != '/') ++nameEnd;
    std::vector<TRawAttribute> attributes = RawAttributes(tag.substr(nameEnd));
    std::erase_if(attributes, [&](const TRawAttribute& a) {
      return (ownSpace && a.Name == "xml:space") || (ownIndex && a.Name == "index");
    });
    if (attributes.empty()) return;
    std::vector<std::string>& list = kept[parser_.PartName];
    // The names a list holds, looked up in one step each: a tag of many
    // attributes, or an element given many times, costs what it holds.
    auto [names, fresh] = keptNames_.try_emplace(&list);
    if (fresh)
      for (const std::string& k : list) names->second.emplace(NameOfKept(k));
    for (TRawAttribute& a : attributes) {
      if (!names->second.insert(a.Name).second) continue;
      list.push_back(std::move(a.Text));
    }
  }

  // Whether qrcl writes the element's xml:space itself (every element that
  // holds a value does).
  template <class Owner>
  static bool OwnsSpace(const TSetting<Owner>& setting) {
    return setting.Form != TValueForm::Attributes;
  }

  // How the text of a value is made from what stands between its tags.
  enum class TSpacing : uint8_t {
    Collapsed,  // every run of blanks one blank, the ends trimmed (the scanner's rule)
    Lines,      // a text of lines (see TSetting::KeepsLineBreaks)
    Kept,       // as it stands (xml:space="preserve")
  };

  // The known element whose value is being read, from its start tag to its
  // end tag. Its content is read as it stands: text parts, the text of
  // CDATA sections, and the tags of the elements in it as written; a
  // comment or processing instruction in it is no text.
  struct TValueRead {
    bool Active = false;
    std::string Name;
    size_t Depth = 0;     // its place in open_
    bool Image = false;   // an element of a picture (else of the gallery)
    TSpacing Spacing = TSpacing::Collapsed;
    bool PreserveTag = false;  // its own start tag says xml:space="preserve"
    bool NamesFile = false;    // its text names a file, which keeps every character
    std::string Text;
    bool HasText = false;  // a text part or CDATA section was read
    bool Markup = false;   // something other than text stood in it
    const char* ContentStart = nullptr;  // after its start tag, in the file; nullptr in an entity's text
    int32_t Line = 0;                    // where its start tag begins
  };

  // Starts reading the value of the known element whose start tag was just
  // read (with its setting's rules for blanks and line breaks).
  template <class Owner>
  void BeginValue(const TSetting<Owner>& setting, bool image) {
    if (!setting.Read) return;
    value_ = TValueRead();
    value_.Active = true;
    value_.Name = parser_.PartName;
    value_.Depth = open_.size() - 1;
    value_.Image = image;
    value_.Line = PartLine();
    value_.PreserveTag = parser_.PartAttributes.AttributeValue("xml:space") == "preserve";
    value_.NamesFile = setting.NamesFile;
    // The scanner's state says how the text would have been read as one part.
    value_.Spacing = !parser_.NormalizeWhitespace ? TSpacing::Kept
                     : setting.KeepsLineBreaks   ? TSpacing::Lines
                                                 : TSpacing::Collapsed;
    int32_t line = 0, column = 0;
    if (parser_.LineAndColumn(parser_.PartEnd, line, column)) value_.ContentStart = parser_.PartEnd + 1;
    parser_.NormalizeWhitespace = false;
  }

  // Ends the value being read and gives it to its setting; `contentEnd` is
  // its end tag in the file (nullptr when it ended otherwise: closed by
  // force, or by a known element begun inside it). Content that held markup
  // is kept as written, so that the rewrite gives it back as it stands.
  void FinishValue(const char* contentEnd) {
    if (!value_.Active) return;
    value_.Active = false;
    parser_.NormalizeWhitespace = true;
    std::string text = std::move(value_.Text);
    switch (value_.Spacing) {
      case TSpacing::Collapsed: text = NormalizedXmlText(text); break;
      case TSpacing::Lines: text = NormalizedLines(text); break;
      case TSpacing::Kept: break;
    }
    // Blanks alone make no value, unless they are kept.
    const bool assign = value_.Spacing == TSpacing::Kept ? value_.HasText : !text.empty();
    TKeptContents* kept = nullptr;
    if (value_.Image && image_ != nullptr) {
      if (assign) AssignText(FindImageSetting(value_.Name), *image_, text);
      kept = &image_->KeptContent;
    } else if (!value_.Image) {
      if (assign) {
        AssignText(FindHeadSetting(value_.Name), g_, text);
        repeated_.Taken(value_.Name, value_.Line);
      }
      kept = &g_.KeptContent;
    }
    if (kept == nullptr) return;
    int32_t line = 0, column = 0;
    if (value_.Markup && value_.ContentStart != nullptr && contentEnd != nullptr &&
        parser_.LineAndColumn(contentEnd, line, column) && !(contentEnd < value_.ContentStart)) {
      TKeptContent& c = (*kept)[value_.Name];
      c.Raw.assign(value_.ContentStart, contentEnd);
      c.Preserve = value_.PreserveTag;
    } else {
      // The element met last gives the value, and its content is plain.
      kept->erase(value_.Name);
    }
  }

  // Whether the tag just read is part of the value being read: any tag
  // inside an element of that value, and directly in it any element but a
  // known one of its parent (which ends the value) and <image> (a forgotten
  // </image>, read as a new picture).
  bool IsContent(const std::string& name) const {
    if (!value_.Active || skipFrom_ != 0) return false;
    // An end tag that matches no open element is passed over as anywhere.
    if (parser_.PartKind == xpEndTag) return OpenIndex(name) > value_.Depth && OpenIndex(name) < open_.size();
    if (open_.size() > value_.Depth + 1) return true;
    if (name == "image") return false;
    std::string after;
    return !IsKnownChild(Container(after), name);
  }

  // A tag of the value being read: kept in its text as written. An element
  // begun directly in it whose name is a typing slip away from a known one
  // is named as an unknown element would be.
  void ContentTag() {
    value_.Text.append(parser_.PartStart, static_cast<size_t>(parser_.PartEnd - parser_.PartStart) + 1);
    value_.Markup = true;
    const std::string name = parser_.PartName;
    if (parser_.PartKind == xpEndTag) {
      EndTag();
      return;
    }
    if (open_.size() == value_.Depth + 1) {
      std::string after;
      if (const std::string close = CloseKnownName(Container(after), name); !close.empty()) {
        TUnknownElement u;
        parser_.PlaceOf(parser_.PartStart, u.Line, u.Column, &u.Entity);
        u.Text = "unbekanntes Element <" + name + "> " + PlaceText(parser_.PartStart) + "; gemeint: <" + close + ">?";
        unknown_.push_back(std::move(u));
      }
    }
    if (parser_.PartKind == xpStartTag) Open(name);
  }

  void StartTag() {
    const std::string& name = parser_.PartName;
    // An <image> inside an open one is a forgotten </image> (below).
    const bool nestedImage = name == "image" && image_ != nullptr;
    if (skipFrom_ == 0 && rootSeen_ && !nestedImage && Unknown(name)) {
      Open(name);
      skipFrom_ = open_.size();
      foreignStart_ = parser_.PartStart;
      return;
    }
    if (skipFrom_ != 0) {
      Open(name);
      return;
    }
    rootSeen_ = true;
    if (name == "image" && image_ != nullptr) {
      // Images do not nest: the open one ended where this one begins, which
      // keeps both pictures (the usual slip is a forgotten </image>).
      const size_t at = OpenIndex("image");
      CloseDownTo(at, "<image>");
      CloseFrom(at);
    }
    // A known element begun in a value ends the value (a forgotten end tag).
    FinishValue(nullptr);
    Open(name);
    SwitchNormalisation(parser_);
    if (name == "image") {
      image_ = g_.AddPicture();
      KeepAttributes(image_->KeptAttributes, false, true);
    } else if (name == "mini-thumbnail") {
      miniIndex_ = StrToIntDef(parser_.PartAttributes.AttributeValue("index"), -1);
      inMini_ = miniIndex_ >= 0;
      if (TImageNode* node = g_.PictureAt(miniIndex_); node != nullptr) KeepAttributes(node->KeptAttributes, false, true);
    } else if (image_ != nullptr) {
      if (const TImageSetting* s = FindImageSetting(name); s != nullptr) {
        KeepAttributes(image_->KeptAttributes, OwnsSpace(*s), false);
        BeginValue(*s, true);
      }
    } else if (!inMini_) {
      if (const THeadSetting* s = FindHeadSetting(name); s != nullptr) {
        repeated_.Seen(name, PartLine());
        // An element written empty reads back empty instead of keeping the
        // profile default.
        if (s->ClearedAtStart) {
          s->Read(g_, "");
          repeated_.Taken(name, PartLine());
        }
        KeepAttributes(g_.KeptAttributes, OwnsSpace(*s), false);
        BeginValue(*s, false);
      } else if (name == "head" || name == "data" || name == "binary") {
        KeepAttributes(g_.KeptAttributes, false, false);
      }
    }
  }

  void Open(const std::string& name) {
    OpenElement e;
    e.Name = name;
    e.Place = PlaceText(parser_.PartStart);
    openAt_[name].push_back(open_.size());
    open_.push_back(std::move(e));
  }

  // Closes the open elements from position `at` of the open list on.
  void CloseFrom(size_t at) {
    while (open_.size() > at) {
      const auto it = openAt_.find(open_.back().Name);
      it->second.pop_back();
      if (it->second.empty()) openAt_.erase(it);
      open_.pop_back();
    }
  }

  void EndTag() {
    const std::string& name = parser_.PartName;
    const size_t at = OpenIndex(name);
    if (at == open_.size()) {
      parser_.AddRecovery(parser_.PartStart,
                          "das End-Tag </" + name + "> schließt kein offenes Element und wird übergangen");
      return;
    }
    if (skipFrom_ != 0 && at + 1 >= skipFrom_) {
      // Inside an element that is kept whole: only its own end counts.
      CloseDownTo(at + 1, "</" + name + ">");
      CloseFrom(at);
      if (at + 1 == skipFrom_) {
        skipFrom_ = 0;
        KeepForeign(foreignStart_, parser_.PartEnd);
      }
      return;
    }
    // An element around the kept one ends before it does: the file is not
    // well-formed (and so is not written back); the kept text is given up.
    skipFrom_ = 0;
    CloseDownTo(at + 1, "</" + name + ">");
    Closed(name);
    CloseFrom(at);
    if (!open_.empty()) open_.back().LastKnown = name;
  }

  // Closes the elements above position `keep` of the open list, each as a
  // recovery, because `by` ended them.
  void CloseDownTo(size_t keep, const std::string& by) {
    for (size_t i = open_.size(); i > keep; --i) {
      const OpenElement& e = open_[i - 1];
      if (value_.Active && i - 1 == value_.Depth) FinishValue(nullptr);
      parser_.AddRecovery(parser_.PartStart, "das Element <" + e.Name + ">, das " + e.Place +
                                                 " beginnt, ist nicht geschlossen; " + by + " schließt es");
      if (skipFrom_ == 0 || i < skipFrom_) Closed(e.Name);
    }
  }

  void Closed(const std::string& name) {
    if (name == "image" && image_ != nullptr) {
      namesFromRecord_ = FinishImageNode(*image_) || namesFromRecord_;
      lastImage_ = image_;
      image_ = nullptr;
    } else if (name == "mini-thumbnail") {
      inMini_ = false;
    }
  }

  // The innermost open element of that name; open_.size() when none is open.
  // Looked up, not searched for: an end tag that matches none of thousands
  // of open elements costs no more than one that matches the innermost.
  size_t OpenIndex(const std::string& name) const {
    const auto it = openAt_.find(name);
    return it == openAt_.end() ? open_.size() : it->second.back();
  }

  void Text() {
    if (value_.Active) {
      if (!value_.NamesFile) NoteControlCharacter(value_.Name);
      value_.Text += parser_.PartContent;
      value_.HasText = true;
    } else if (inMini_) {
      if (parser_.PartName == "mini-thumbnail")
        ReadMiniThumbnail(g_.PictureAt(miniIndex_), miniIndex_, parser_.PartContent, onWarning_);
    } else if (open_.empty() || IsContainer(open_.back().Name)) {
      StrayText();
    }
  }

  // Text that stands between elements, in an element that holds elements or
  // outside the root (no element reads it as its value): kept where it
  // stands, with a warning that names it.
  void StrayText() {
    const char* from = parser_.PartStart;
    const char* to = parser_.PartEnd;
    if (from == nullptr || to == nullptr) return;
    while (from < to && IsXmlBlank(*from)) ++from;
    while (to > from && IsXmlBlank(*to)) --to;
    KeepForeign(from, to);
    TUnknownElement u;
    parser_.PlaceOf(from, u.Line, u.Column, &u.Entity);
    std::string shown = parser_.PartContent;
    if (shown.size() > 40) {
      size_t cut = 40;
      while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
      shown = shown.substr(0, cut) + "...";
    }
    u.Text = "Text zwischen den Elementen " + PlaceText(from) + " ist kein Wert: \"" + shown + "\"";
    unknown_.push_back(std::move(u));
  }

  // The line where the part just read begins.
  int32_t PartLine() const {
    int32_t line = 0, column = 0;
    parser_.LineAndColumn(parser_.PartStart, line, column);
    return line;
  }

  TGallery& g_;
  TXmlParser& parser_;
  const TLoadWarningEvent& onWarning_;
  std::string fileName_;
  bool cutAtNul_ = false;
  const std::atomic<bool>* interrupted_ = nullptr;
  bool stopped_ = false;
  std::vector<OpenElement> open_;
  // The positions in open_ of the elements open under each name, innermost last.
  std::unordered_map<std::string, std::vector<size_t>> openAt_;
  TImageNode* image_ = nullptr;
  TImageNode* lastImage_ = nullptr;
  bool inMini_ = false;
  int32_t miniIndex_ = -1;
  TValueRead value_;
  bool rootSeen_ = false;
  // While an unknown element is read past: its depth in open_ (1-based) and
  // where it began; 0 otherwise.
  size_t skipFrom_ = 0;
  const char* foreignStart_ = nullptr;
  void NoteControlCharacter(const std::string& element) {
    const std::string& text = parser_.PartContent;
    const auto bad = std::find_if(text.begin(), text.end(), IsControlCharacter);
    if (bad == text.end()) return;
    int32_t line = 0, column = 0;
    std::string entity;
    parser_.PlaceOf(parser_.PartStart, line, column, &entity);
    controls_.push_back(FilePlace(line, column, entity) + ": " +
                        "das Element <" + element + "> enthält ein Steuerzeichen (&#" +
                        IntToStr(static_cast<unsigned char>(*bad)) +
                        ";), das XML nicht erlaubt; beim Zurückschreiben fällt es weg");
  }

  std::vector<TUnknownElement> unknown_;
  std::vector<std::string> controls_;
  // The attribute names of each list of kept attributes filled so far.
  std::unordered_map<const std::vector<std::string>*, std::unordered_set<std::string>> keptNames_;
  TRepeatedSettings repeated_;
  std::string firstElement_;
  bool namesFromRecord_ = false;
};

}  // namespace

namespace {

// The encoding a text's first bytes show when it is UTF-16 or UTF-32 (by
// its byte-order mark, or by the zero bytes around the "<" it starts with);
// "" for anything else.
std::string WideEncodingOf(std::string_view t) {
  auto starts = [&](std::string_view p) { return t.substr(0, p.size()) == p; };
  using namespace std::string_view_literals;
  if (starts("\xFF\xFE\0\0"sv) || starts("\0\0\xFE\xFF"sv) || starts("<\0\0\0"sv) || starts("\0\0\0<"sv))
    return "UTF-32";
  if (starts("\xFF\xFE"sv) || starts("\xFE\xFF"sv) || starts("<\0"sv) || starts("\0<"sv)) return "UTF-16";
  return {};
}

// Reads the definition file whole into `bytes`; false with the reason (the
// rest of the sentence after the file's name) when it cannot be one.
bool ReadDefinitionBytes(const std::string& fileName, std::string& bytes, std::string& why) {
  switch (ReadRegularFile(fileName, static_cast<size_t>(kMaxDocumentSize), bytes)) {
    case TReadResult::rrOk:
      break;
    case TReadResult::rrMissing:
      why = "wurde nicht gefunden";
      return false;
    case TReadResult::rrNotRegular:
      why = "ist keine normale Datei";
      return false;
    case TReadResult::rrTooLarge:
      why = "ist größer als die " + IntToStr(kMaxDocumentSize >> 20) +
            " MB, die qrcl von einer Galerie-Datei liest";
      return false;
    case TReadResult::rrFailed:
      why = "lässt sich nicht lesen: " + SystemErrorText(errno);
      return false;
  }
  if (const std::string wide = WideEncodingOf(bytes); !wide.empty()) {
    why = "ist in " + wide + " gespeichert; qrcl liest Galerie-Dateien in UTF-8 (im Editor als UTF-8 speichern)";
    return false;
  }
  if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
    why = "ist leer";
    return false;
  }
  return true;
}

// Why a document whose first element is `first` ("" for none) is no
// definition file.
std::string NotAGalleryReason(const std::string& first) {
  // A name of plain characters is shown; the bytes of a picture taken for
  // a definition file are not.
  bool plain = !first.empty() && first.size() <= 40;
  for (const char c : first)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.');
  if (plain)
    return "ist keine Galerie-Datei: ihr erstes Element ist <" + first + ">, nicht <quillory>";
  return "ist keine Galerie-Datei: sie enthält kein Element <quillory>";
}

// Notes what each element whose content was kept would be written as, now
// that the file is read: as long as that stays, the content is written
// back as it was read. Content no element writes back is dropped.
template <class Owner, class Find>
void SealKeptContent(Owner& owner, Find find) {
  for (auto it = owner.KeptContent.begin(); it != owner.KeptContent.end();) {
    const auto* setting = find(it->first);
    if (setting == nullptr || !setting->Write) {
      it = owner.KeptContent.erase(it);
      continue;
    }
    it->second.Written = setting->Write(owner);
    ++it;
  }
}

// The line end of a document: that of its first line, "\n" when it has none.
std::string LineEndOf(std::string_view text) {
  const size_t lf = text.find('\n');
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

bool LoadGallery(TGallery& g, const std::string& fileName, const TLoadWarningEvent& onWarning, int64_t* recoveries,
                 std::string* failure, bool* namesFromRecord, const std::atomic<bool>* interrupted) {
  if (recoveries != nullptr) *recoveries = 0;
  if (namesFromRecord != nullptr) *namesFromRecord = false;
  std::string dummy;
  std::string& why = failure != nullptr ? *failure : dummy;
  why.clear();
  // A stop request is acted on between the steps of reading too (each a
  // pass over the text, a fraction of a second for the largest file).
  const std::string interruptedWhy = "wurde nicht zu Ende gelesen: der Lauf wurde abgebrochen";
  const auto stopped = [&] {
    if (interrupted == nullptr || !interrupted->load(std::memory_order_relaxed)) return false;
    why = interruptedWhy;
    return true;
  };
  std::string bytes;
  if (!ReadDefinitionBytes(fileName, bytes, why)) return false;
  if (stopped()) return false;
  // Editors may start a UTF-8 file with a byte-order mark; it is no content.
  if (std::string_view(bytes).substr(0, 3) == kUtf8Bom) bytes.erase(0, 3);
  // A NUL byte ends the text the scanner reads.
  const bool cutAtNul = bytes.find('\0') != std::string::npos;
  TXmlParser parser;
  if (!parser.LoadFromText(bytes, fileName)) {
    why = "lässt sich nicht lesen: " + SystemErrorText(ENOMEM);
    return false;
  }
  std::string().swap(bytes);
  if (stopped()) return false;
  if (!IsValidUtf8(parser.DocumentText())) {
    // Bytes that are no UTF-8 (Latin-1 text saved by an editor, say) would
    // come out as "¿" and be written back so, lost for good. Read as the
    // Windows-1252 characters they stand for, they survive.
    if (!parser.LoadFromText(AnsiToUtf8Text(parser.DocumentText()), fileName)) return false;
    if (onWarning)
      onWarning("Warnung: " + fileName + " enthält Bytes, die kein UTF-8 sind; sie werden als Windows-1252 gelesen.");
  }
  if (stopped()) return false;
  g.DefinitionFileName = fileName;
  parser.RewindScan();
  const std::string lineEnd = LineEndOf(parser.DocumentText());
  const TForeignXmlList prolog = g.ForeignProlog;
  TDefinitionReader reader(g, parser, onWarning, fileName, cutAtNul, interrupted);
  if (!reader.Read()) {
    if (reader.Interrupted()) {
      why = interruptedWhy;
      return false;
    }
    g.ForeignProlog = prolog;
    why = NotAGalleryReason(reader.FirstElement());
    // A NUL byte ends what is read: the root may stand after it.
    const char* end = parser.DocumentText() + std::strlen(parser.DocumentText());
    if (int32_t line = 0, column = 0; cutAtNul && reader.FirstElement().empty() && parser.LineAndColumn(end, line, column))
      why = "ist keine Galerie-Datei: sie enthält in Zeile " + IntToStr(line) + ", Spalte " + IntToStr(column) +
            " ein NUL-Byte, und davor steht kein Element <quillory>";
    return false;
  }
  g.LineEnd = lineEnd;
  SealKeptContent(g, FindHeadSetting);
  for (TImageNode* p : g.Pictures()) SealKeptContent(*p, FindImageSetting);
  if (onWarning) {
    for (const TXmlRecovery& r : parser.Recoveries)
      onWarning("Warnung: " + fileName + FilePlace(r.Line, r.Column, r.Entity) + ": " + GermanXmlProblem(r.Message));
    if (const int64_t more = parser.RecoveryCount - static_cast<int64_t>(parser.Recoveries.size()); more > 0)
      onWarning("Warnung: " + fileName + ": " + IntToStr(more) + " weitere solche Stellen");
    // A tag the scanner could only guess at (the file ends inside it) is
    // no element of its own.
    for (const auto& u : reader.UnknownElements()) {
      bool guessed = false;
      for (const TXmlRecovery& r : parser.Recoveries)
        guessed = guessed || (r.Line == u.Line && r.Column == u.Column && r.Entity.empty() && u.Entity.empty());
      if (!guessed) onWarning("Warnung: " + fileName + ": " + u.Text);
    }
    for (const std::string& c : reader.ControlCharacters()) onWarning("Warnung: " + fileName + c);
    for (const std::string& r : reader.Repeated().Warnings(g)) onWarning("Warnung: " + fileName + ": " + r);
  }
  if (recoveries != nullptr) *recoveries = parser.RecoveryCount;
  if (namesFromRecord != nullptr) *namesFromRecord = reader.NamesFromRecord();
  return true;
}

namespace {

// What the picture lacks for the HTML-only build, empty when nothing.
std::string LackOf(const TImageNode& p, const std::string& imageDir, const std::string& thumbDir) {
  if (p.LastImageFilename.empty()) return "es wurde noch kein Anzeigebild erzeugt";
  if (!FileExists(imageDir + p.LastImageFilename))
    return "das Anzeigebild \"" + imageDir + p.LastImageFilename + "\" fehlt";
  if (p.LastThumbFilename.empty()) return "es wurde noch kein Thumbnail erzeugt";
  if (!FileExists(thumbDir + p.LastThumbFilename))
    return "das Thumbnail \"" + thumbDir + p.LastThumbFilename + "\" fehlt";
  if (p.LastThumbWidth <= 0 || p.LastThumbHeight <= 0)
    return "die Größe des Thumbnails ist nicht verzeichnet (es wurde zuletzt nicht erzeugt)";
  if (p.LastImageWidth <= 0 || p.LastImageHeight <= 0 || p.LastImageFilesize <= 0)
    return "die Größe des Anzeigebildes ist nicht verzeichnet (es wurde zuletzt nicht erzeugt)";
  return {};
}

}  // namespace

bool HasPictureInfo(const TGallery& g) {
  const std::string imageDir = g.ImageDir();
  const std::string thumbDir = g.ThumbDir();
  for (const TImageNode* p : g.Pictures())
    if (!LackOf(*p, imageDir, thumbDir).empty()) return false;
  return true;
}

std::vector<TMissingPictureInfo> MissingPictureInfo(const TGallery& g) {
  const std::string imageDir = g.ImageDir();
  const std::string thumbDir = g.ThumbDir();
  std::vector<TMissingPictureInfo> result;
  const auto& pictures = g.Pictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    std::string reason = LackOf(*pictures[i], imageDir, thumbDir);
    if (!reason.empty()) result.push_back({static_cast<int32_t>(i), pictures[i]->Filename, std::move(reason)});
  }
  return result;
}
