#include "platform/inifiles.h"

#include <cerrno>
#include <vector>

#include "platform/encoding.h"
#include "platform/files.h"

namespace {

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// What a read returns for the text after "=": blanks around it and one pair
// of enclosing quotes removed (not yet cut to the read limit).
std::string Unquote(std::string_view raw) {
  std::string v = Trim(raw);
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return v;
}

// Cuts to kIniMaxValueLength characters without splitting a UTF-8 sequence.
std::string CutToReadLimit(std::string v) {
  size_t pos = 0, count = 0;
  while (pos < v.size() && count < kIniMaxValueLength) {
    NextCodePoint(v, pos);
    ++count;
  }
  v.resize(pos);
  return v;
}

// A settings file is a few kilobytes; anything beyond this is no settings file.
constexpr size_t kMaxIniFileSize = size_t{16} << 20;

enum class LoadResult { kLoaded, kMissing, kUnreadable, kUnusable };

// The lines of one INI file, as loaded for one call.
struct IniDocument {
  std::vector<std::string> lines;
  std::string lineBreak = "\n";
  bool bom = false;

  LoadResult Load(const std::string& fileName) {
    std::string data;
    switch (ReadRegularFile(fileName, kMaxIniFileSize, data)) {
      case TReadResult::rrOk: break;
      case TReadResult::rrMissing: return LoadResult::kMissing;
      case TReadResult::rrNotRegular:
      case TReadResult::rrTooLarge: return LoadResult::kUnusable;
      case TReadResult::rrFailed: return LoadResult::kUnreadable;
    }
    if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      bom = true;
      data.erase(0, 3);
    }
    if (!IsValidUtf8(data)) data = Cp1252ToUtf8(data);
    if (data.find("\r\n") != std::string::npos) lineBreak = "\r\n";
    size_t i = 0;
    while (i < data.size()) {
      size_t j = data.find('\n', i);
      if (j == std::string::npos) j = data.size();
      std::string line = data.substr(i, j - i);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      i = j + 1;
    }
    return LoadResult::kLoaded;
  }

  std::string Text() const {
    std::string out = bom ? "\xEF\xBB\xBF" : "";
    for (const auto& l : lines) out += l + lineBreak;
    return out;
  }

  static bool SectionName(const std::string& line, std::string& name) {
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos || line[b] != '[') return false;
    size_t close = line.find(']', b + 1);
    name = Trim(std::string_view(line).substr(b + 1, close == std::string::npos ? std::string::npos : close - b - 1));
    return true;
  }

  static bool KeyLine(const std::string& line, std::string& key, size_t& eq) {
    std::string dummy;
    if (SectionName(line, dummy)) return false;
    eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(std::string_view(line).substr(0, eq));
    return true;
  }

  int FindSection(const std::string& section) const {
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i)
      if (SectionName(lines[i], name) && AnsiSameText(name, section)) return static_cast<int>(i);
    return -1;
  }

  // Index of the line after the section's last line.
  int SectionEnd(int header) const {
    std::string name;
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines.size() && !SectionName(lines[i], name)) ++i;
    return static_cast<int>(i);
  }

  int FindKey(int header, const std::string& ident, size_t& eq) const {
    int end = SectionEnd(header);
    std::string key;
    for (int i = header + 1; i < end; ++i)
      if (KeyLine(lines[static_cast<size_t>(i)], key, eq) && AnsiSameText(key, ident)) return i;
    return -1;
  }

  // The raw text after "=" of a key; false when the section or key is missing.
  bool RawValue(const std::string& section, const std::string& ident, std::string& raw) const {
    int h = FindSection(Trim(section));
    if (h < 0) return false;
    size_t eq = 0;
    int k = FindKey(h, Trim(ident), eq);
    if (k < 0) return false;
    raw = lines[static_cast<size_t>(k)].substr(eq + 1);
    return true;
  }
};

std::string WriteErrorMessage(const std::string& fileName) {
  return "In " + fileName + " kann nicht geschrieben werden";
}

std::string UnusableFileMessage(const std::string& fileName) {
  return fileName + " ist keine normale Datei oder größer als 16 MiB und wird weder gelesen noch geschrieben";
}

IniDocument LoadForWrite(const std::string& fileName) {
  IniDocument doc;
  // A file that exists but cannot be read must not be replaced by what
  // little this call knows of it; a device or FIFO must never be replaced.
  switch (doc.Load(fileName)) {
    case LoadResult::kUnreadable: throw EIniFileException(WriteErrorMessage(fileName));
    case LoadResult::kUnusable: throw EIniFileException(UnusableFileMessage(fileName));
    default: return doc;
  }
}

void Save(const std::string& fileName, const IniDocument& doc) {
  std::string folder = ExtractFileDir(fileName);
  if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
  if (!AtomicReplaceFile(fileName, doc.Text())) throw EIniFileException(WriteErrorMessage(fileName));
}

// Calls f(key, line, eq) for every key line of the section, in file order
// (eq: the position of its "="); nothing when the file cannot be read or
// has no such section.
template <class F>
void ForEachKeyLine(const std::string& fileName, const std::string& section, F f) {
  IniDocument doc;
  if (doc.Load(fileName) != LoadResult::kLoaded) return;
  int h = doc.FindSection(Trim(section));
  if (h < 0) return;
  int end = doc.SectionEnd(h);
  std::string key;
  size_t eq = 0;
  for (int i = h + 1; i < end; ++i) {
    const std::string& line = doc.lines[static_cast<size_t>(i)];
    if (IniDocument::KeyLine(line, key, eq)) f(key, line, eq);
  }
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::Problem() const {
  IniDocument doc;
  return doc.Load(fileName_) == LoadResult::kUnusable ? UnusableFileMessage(fileName_) : std::string();
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& def) const {
  IniDocument doc;
  std::string raw;
  if (doc.Load(fileName_) != LoadResult::kLoaded || !doc.RawValue(section, ident, raw)) return def;
  return CutToReadLimit(Unquote(raw));
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident, int32_t def) const {
  std::string s = ReadString(section, ident, std::string());
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
  return StrToIntDef(s, def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  std::string v = value;
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  const std::string sec = Trim(section);
  const std::string key = Trim(ident);
  IniDocument doc = LoadForWrite(fileName_);
  int h = doc.FindSection(sec);
  if (h < 0) {
    doc.lines.push_back("[" + sec + "]");
    doc.lines.push_back(key + "=" + v);
  } else {
    size_t eq = 0;
    int k = doc.FindKey(h, key, eq);
    if (k >= 0) {
      std::string& line = doc.lines[static_cast<size_t>(k)];
      if (Unquote(std::string_view(line).substr(eq + 1)) == Unquote(v)) return;  // reads the same: keep the file
      line = line.substr(0, eq + 1) + v;
    } else {
      // After the section's last non-blank line, so blank lines that
      // separate it from the next section stay where they are.
      int at = doc.SectionEnd(h);
      while (at > h + 1 && Trim(doc.lines[static_cast<size_t>(at - 1)]).empty()) --at;
      doc.lines.insert(doc.lines.begin() + at, key + "=" + v);
    }
  }
  Save(fileName_, doc);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  try {
    IniDocument doc;
    if (doc.Load(fileName_) != LoadResult::kLoaded) return;
    int h = doc.FindSection(Trim(section));
    if (h < 0) return;
    size_t eq = 0;
    int k = doc.FindKey(h, Trim(ident), eq);
    if (k < 0) return;
    doc.lines.erase(doc.lines.begin() + k);
    Save(fileName_, doc);
  } catch (const EIniFileException&) {
    // Deleting is best effort: a key that stays does no harm to readers.
  }
}

void TIniFile::EraseSection(const std::string& section) {
  IniDocument doc = LoadForWrite(fileName_);
  int h = doc.FindSection(Trim(section));
  if (h < 0) return;
  doc.lines.erase(doc.lines.begin() + h, doc.lines.begin() + doc.SectionEnd(h));
  Save(fileName_, doc);
}

bool TIniFile::SectionExists(const std::string& section) const {
  IniDocument doc;
  return doc.Load(fileName_) == LoadResult::kLoaded && doc.FindSection(Trim(section)) >= 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
  IniDocument doc;
  std::string raw;
  return doc.Load(fileName_) == LoadResult::kLoaded && doc.RawValue(section, ident, raw);
}

void TIniFile::ReadSection(const std::string& section, TStringList& idents) const {
  idents.Clear();
  ForEachKeyLine(fileName_, section, [&](const std::string& key, const std::string&, size_t) { idents.Add(key); });
}

void TIniFile::ReadSections(TStringList& sections) const {
  sections.Clear();
  IniDocument doc;
  if (doc.Load(fileName_) != LoadResult::kLoaded) return;
  std::string name;
  for (const auto& l : doc.lines)
    if (IniDocument::SectionName(l, name)) sections.Add(name);
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& values) const {
  values.Clear();
  ForEachKeyLine(fileName_, section, [&](const std::string& key, const std::string& line, size_t eq) {
    values.Add(key + "=" + CutToReadLimit(Unquote(line.substr(eq + 1))));
  });
}
