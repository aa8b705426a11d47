#include "gallery/HtmlText.h"

#include <cerrno>
#include <cstring>

#include "base/html_tables.h"
#include "gallery/GermanMessages.h"
#include "gallery/LeftoverTemps.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace {

[[noreturn]] void RaiseIoError(int code, const std::string& fileName, const char* doing) {
  throw EGalleryIOError("Datei \"" + fileName + "\" lässt sich nicht " + doing + ": " + SystemErrorText(code));
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

// A non-ASCII code point at text[i] (advancing i) as its entity.
void AppendCharacterEntity(std::string& out, std::string_view text, size_t& i) {
  const size_t start = i;
  char32_t cp = NextCodePoint(text, i);
  // A byte that starts no well-formed sequence is legacy 8-bit text: it
  // stands for its Windows-1252 character, as in the definition file.
  if (cp == 0xFFFD && i == start + 1) cp = Cp1252ToCodePoint(static_cast<unsigned char>(text[start]));
  if (cp >= 0xA0 && cp <= 0xFF) {
    out += '&';
    out += HtmlEntityNames[cp - 0xA0];
    out += ';';
  } else {
    out += "&#";
    out += IntToStr(static_cast<int64_t>(cp));
    out += ';';
  }
}

}  // namespace

std::string LoadFileToString(const std::string& fileName) {
  std::string data;
  switch (ReadRegularFile(fileName, kMaxTemplateFileSize, data)) {
    case TReadResult::rrOk: return data;
    case TReadResult::rrFailed: RaiseIoError(errno, fileName, "lesen");
    default: return {};
  }
}

std::string TryLoadTemplate(const std::string& fileName, std::string& text) {
  switch (ReadRegularFile(fileName, kMaxTemplateFileSize, text)) {
    case TReadResult::rrOk: return {};
    case TReadResult::rrMissing: return "nicht gefunden";
    case TReadResult::rrNotRegular: return DirectoryExists(fileName) ? "ist ein Verzeichnis" : "ist keine normale Datei";
    case TReadResult::rrTooLarge: return "ist zu groß";
    case TReadResult::rrFailed: break;
  }
  return "lässt sich nicht lesen: " + SystemErrorText(errno);
}

void SaveStringToFile(const std::string& text, const std::string& fileName, TFolderSpellings* spellings) {
  // A page whose bytes are on disk already is left as it is: no write, no
  // sync, and its modification time stays, so that uploads and rsync see
  // only the pages that changed.
  // Otherwise it is written whole to a temporary file and renamed over the
  // old page, so a full disk or a stopped run never leaves a page cut in half.
  // A symbolic link at the page's name is replaced by the page, never
  // written through (nor taken for the page, whatever it names).
  TReplaceHooks hooks;
  hooks.Link = TLinkAtName::Replace;
  hooks.TempMarker = kOutputTempMarker;
  if ((IsSymbolicLink(fileName) || !FileHoldsExactly(fileName, text)) && !AtomicReplaceFile(fileName, text, hooks))
    RaiseIoError(errno, fileName, "schreiben");
  // On a file system that ignores letter case the page may have kept an
  // older spelling of its name.
  if (spellings != nullptr) spellings->RenameToOwnSpelling(fileName);
  else RenameToOwnSpelling(fileName);
}

bool IsWellFormedReference(std::string_view rest) {
  size_t body = 0;
  if (!rest.empty() && rest[0] == '#') {
    body = 1;
    if (rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X')) body = 2;
  }
  if (rest.size() <= body) return true;
  for (size_t i = body; i < rest.size(); ++i) {
    char c = rest[i];
    if (IsAsciiAlnum(c)) continue;
    return c == ';';
  }
  return true;
}

std::string HtmlEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  bool inTag = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      AppendCharacterEntity(out, text, i);
      continue;
    }
    switch (c) {
      case '"':
        out += inTag ? "\"" : "&quot;";
        break;
      case '&':
        out += IsWellFormedReference(text.substr(i + 1)) ? "&" : "&amp;";
        break;
      case '<':
        if (i + 1 < text.size() && (text[i + 1] == '!' || text[i + 1] == '/' || IsAsciiLetter(text[i + 1]))) {
          out += '<';
          inTag = true;
        } else {
          out += "&lt;";
          inTag = false;
        }
        break;
      case '>':
        out += inTag ? ">" : "&gt;";
        inTag = false;
        break;
      default:
        out += c;
    }
    ++i;
  }
  return out;
}


std::string HtmlEscapeAll(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      AppendCharacterEntity(out, text, i);
      continue;
    }
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&#39;"; break;
      // The template engine scans inserted values again: a "##" from a
      // picture file must not become a placeholder.
      case '#': out += "&#35;"; break;
      default: out += c;
    }
    ++i;
  }
  return out;
}

std::string HtmlEncodeMultiline(std::string_view text, bool xhtml) {
  const std::string encoded = HtmlEncode(text);
  size_t first = 0, last = encoded.size();
  while (first < last && static_cast<unsigned char>(encoded[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(encoded[last - 1]) <= 32) --last;
  const char* br = xhtml ? "<br />\r\n" : "<br>\r\n";
  std::string out;
  out.reserve(last - first + 16);
  for (size_t i = first; i < last; ++i) {
    const char c = encoded[i];
    if (c == '\r') {
      out += br;
      if (i + 1 < last && encoded[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += br;
    } else {
      out += c;
    }
  }
  return out;
}
