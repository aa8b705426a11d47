#include "base/profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "base/string_tools.h"
#include "platform/files.h"
#include "platform/sysutils.h"

std::unique_ptr<TProfile> GlobalProfile;

namespace {

struct KeyParts {
  std::string section, ident, def;
};

KeyParts SplitKey(const std::string& key) {
  return {GetStringPart(key, kKeyPartSeparator, 1), GetStringPart(key, kKeyPartSeparator, 2),
          GetStringPart(key, kKeyPartSeparator, 3)};
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True when a read would not return `v` as written: blanks at either end
// are trimmed and one pair of enclosing quotes is removed.
bool NeedsQuotes(const std::string& v) {
  if (v.empty()) return false;
  if (IsBlank(v.front()) || IsBlank(v.back())) return true;
  return v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0];
}

// A count read from a hand-edited file is bounded, so that a typing error
// cannot make the reader produce millions of lines.
constexpr int32_t kMaxListLines = 100000;

}  // namespace

TProfile::TProfile(std::string fileName) : TIniFile(std::move(fileName)) {}

void TProfile::Warn(const std::string& text) {
  if (warned_) return;
  warned_ = true;
  std::fprintf(stderr, "Warnung: %s\n", text.c_str());
}

void TProfile::CheckFileOnce() {
  if (checked_) return;
  checked_ = true;
  const std::string problem = Problem();
  if (!problem.empty()) Warn(problem + "; es gelten die Voreinstellungen");
}

template <class Write>
void TProfile::WriteBackDefault(Write write) {
  try {
    write();
  } catch (const EIniFileException& e) {
    // The value read is still good; a settings file the user keeps
    // read-only must not stop the program.
    Warn(e.Message());
  }
}

bool TProfile::ReadBoolDefault(const std::string& key) {
  CheckFileOnce();
  KeyParts k = SplitKey(key);
  const bool def = StrToIntDef(k.def, 0) != 0;
  const bool v = ReadBool(k.section, k.ident, def);
  if (WriteBack && v == def) WriteBackDefault([&] { WriteBoolKey(key, v); });
  return v;
}

int32_t TProfile::ReadIntegerDefault(const std::string& key) {
  CheckFileOnce();
  KeyParts k = SplitKey(key);
  const int32_t def = StrToIntDef(k.def, 0);
  const int32_t v = ReadInteger(k.section, k.ident, def);
  if (WriteBack && v == def) WriteBackDefault([&] { WriteIntegerKey(key, v); });
  return v;
}

std::string TProfile::ReadStringDefault(const std::string& key) {
  CheckFileOnce();
  KeyParts k = SplitKey(key);
  std::string v = ReadString(k.section, k.ident, k.def);
  if (WriteBack && v == k.def) WriteBackDefault([&] { WriteStringKey(key, v); });
  return v;
}

void TProfile::ReadListDefault(const std::string& Section, TStringList& List, const std::string& DefaultText) {
  CheckFileOnce();
  int32_t n = ReadInteger(Section, "Count", 0);
  if (n > kMaxListLines) n = kMaxListLines;
  // One look at the section instead of one file read per line.
  TStringList values;
  ReadSectionValues(Section, values);
  std::map<std::string, std::string> byKey;
  for (int i = 0; i < values.Count(); ++i) byKey.emplace(values.Names(i), values.ValueFromIndex(i));
  List.BeginUpdate();
  List.Clear();
  for (int32_t i = 1; i <= n; ++i) {
    auto it = byKey.find(IntToStr(i));
    List.Add(it == byKey.end() ? std::string() : it->second);
  }
  List.EndUpdate();
  if (!DefaultText.empty() && List.Count() == 0) List.SetText(DefaultText);
  if (WriteBack && !DefaultText.empty()) {
    std::string text;
    for (int i = 0; i < List.Count(); ++i) text += List[i] + "\r\n";
    if (text == DefaultText) WriteBackDefault([&] { WriteList(Section, List, true, false); });
  }
}

void TProfile::WriteBoolKey(const std::string& key, bool value) {
  KeyParts k = SplitKey(key);
  WriteBool(k.section, k.ident, value);
}

void TProfile::WriteIntegerKey(const std::string& key, int32_t value) {
  KeyParts k = SplitKey(key);
  WriteInteger(k.section, k.ident, value);
}

void TProfile::WriteStringKey(const std::string& key, const std::string& value) {
  KeyParts k = SplitKey(key);
  WriteString(k.section, k.ident, NeedsQuotes(value) ? "'" + value + "'" : value);
}

void TProfile::WriteList(const std::string& Section, const TStringList& List, bool Quote, bool SkipEmpty) {
  const int32_t old = ReadInteger(Section, "Count", 0);
  int32_t k = 0;
  for (int i = 0; i < List.Count(); ++i) {
    const std::string& line = List[i];
    if (SkipEmpty && line.empty()) continue;
    ++k;
    WriteString(Section, IntToStr(k), Quote ? "'" + line + "'" : line);
  }
  WriteInteger(Section, "Count", k);
  // Numbered keys above the new count go; only keys that are there are
  // looked at, whatever the old count claimed.
  TStringList keys;
  ReadSection(Section, keys);
  for (int i = 0; i < keys.Count(); ++i) {
    int32_t number;
    if (!TryStrToInt(keys[i], number) || keys[i] != IntToStr(number)) continue;
    if (number > k && number <= old) DeleteKey(Section, keys[i]);
  }
}

// ---- Settings file and start-up ----------------------------------------------

std::string SettingsFileLocation() { return SettingsFileLocation(GetExecutablePath()); }

std::string SettingsFileLocation(const std::string& exe) {
  const char* env = std::getenv("QRCL_INI");
  if (env && *env) return env;
  if (!exe.empty()) {
    const std::string ini = GetDiskCasePath(ChangeFileExt(exe, ".ini"));
    const std::string folder = ExtractFileDir(ini);
    if ((DirectoryExists(folder) && access(folder.c_str(), W_OK) == 0) || (FileExists(ini) && !IsReadOnlyFile(ini)))
      return ini;
  }
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty()) {
      if (const passwd* pw = getpwuid(getuid())) h = pw->pw_dir ? pw->pw_dir : "";
    }
    base = IncludeTrailingPathDelimiter(h) + ".config";
  }
  return IncludeTrailingPathDelimiter(base) + "qrcl/qrcl.ini";
}

namespace {
std::vector<int16_t> cursorStack;
int16_t currentCursor = crDefault;
}  // namespace

void StartupProfile() {
  cursorStack.clear();
  currentCursor = crDefault;
  GlobalProfile = std::make_unique<TProfile>(SettingsFileLocation());
}

void ShutdownProfile() {
  GlobalProfile.reset();
  cursorStack.clear();
  cursorStack.shrink_to_fit();
}

// ---- File and geometry helpers -----------------------------------------------

std::string ExtractFileNameOnly(const std::string& path) {
  std::string name = ExtractFileName(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

int64_t GetFileSize64(const std::string& path) {
  // A folder is an entry without a size of its own: 0, not the size of its
  // directory table.
  if (DirectoryExists(path)) return 0;
  return FileSize64(path);
}

std::string GetDiskCasePath(const std::string& path) {
  if (path.empty()) return path;
  std::vector<std::string> comps;
  size_t i = 0;
  for (;;) {
    size_t j = path.find('/', i);
    comps.push_back(path.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  std::string result;
  for (size_t c = 0; c < comps.size(); ++c) {
    const std::string& comp = comps[c];
    if (comp.empty() || comp == "." || comp == "..") {
      result += comp;
    } else {
      std::string stored = FindDiskCaseName(result, comp);
      if (stored.empty()) return path;
      result += stored;
    }
    if (c + 1 < comps.size()) result += '/';
  }
  return result;
}

void FitIntoBox(int32_t Width, int32_t Height, int32_t MaxWidth, int32_t MaxHeight, int32_t& NewWidth,
                int32_t& NewHeight) {
  NewWidth = Width;
  NewHeight = Height;
  if (Width == 0 || Height == 0) return;
  const double r = static_cast<double>(Width) / static_cast<double>(Height);
  const long double ratio = r;
  if (MaxWidth <= 0 && MaxHeight <= 0) return;
  if (MaxWidth <= 0) {
    if (Height <= MaxHeight) return;
    NewHeight = MaxHeight;
    NewWidth = TruncClamp32(MaxHeight * ratio);
    return;
  }
  if (MaxHeight <= 0) {
    if (Width <= MaxWidth) return;
    NewWidth = MaxWidth;
    NewHeight = TruncClamp32(MaxWidth / ratio);
    return;
  }
  NewWidth = MaxWidth;
  NewHeight = TruncClamp32(MaxWidth / ratio);
  if (NewHeight > MaxHeight) {
    NewHeight = MaxHeight;
    NewWidth = TruncClamp32(MaxHeight * ratio);
  }
}

// ---- Busy cursor -------------------------------------------------------------

void PushCursor(int16_t cursor) {
  cursorStack.push_back(currentCursor);
  currentCursor = cursor;
}

void PopCursor() {
  if (cursorStack.empty()) {
    currentCursor = crDefault;
    return;
  }
  currentCursor = cursorStack.back();
  cursorStack.pop_back();
}

int16_t CurrentCursor() { return currentCursor; }
size_t CursorStackDepth() { return cursorStack.size(); }
