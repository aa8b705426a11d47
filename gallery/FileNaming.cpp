#include "gallery/FileNaming.h"

#include <array>
#include <string_view>
#include <unordered_map>

#include "base/profile.h"
#include "base/string_tools.h"
#include "gallery/Bib.h"
#include "gallery/GalleryBib.h"
#include "gallery/SourceNames.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace {

// Extension of a file name: the text from its last "." on, empty without one.
std::string FileExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos && slash > dot) return {};
  return name.substr(dot);
}

std::string& NameOfKind(TImageNode& p, int kind) {
  switch (kind) {
    case 0: return p.DestThumbFilename;
    case 1: return p.DestImgFilename;
    default: return p.DestPageFilename;
  }
}

// Key under which two names are the same without regard to letter case; the
// same folding as AnsiCompareText, so set membership and that comparison agree.
std::string FoldKey(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) AppendUtf8(out, LowerCodePoint(NextCodePoint(s, pos)));
  return out;
}

// Running and page numbers in decimal, with leading zeros to 4 digits when
// asked; a sign goes before the zeros (the previous index page of a picture
// page is number -1).
std::string NumberText(const TGallery& g, int64_t n) {
  std::string digits = n < 0 ? IntToStr(n).substr(1) : IntToStr(n);
  if (g.NcLeadingZeros && digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return n < 0 ? "-" + digits : digits;
}

void SetIfChanged(std::string& name, const std::string& value, bool& changed) {
  if (name != value) {
    name = value;
    changed = true;
  }
}

// The name the output of a kind was last made under.
const std::string& LastNameOfKind(const TImageNode& p, int kind) {
  switch (kind) {
    case 0: return p.LastThumbFilename;
    case 1: return p.LastImageFilename;
    default: return p.LastPageFilename;
  }
}

// Forgets that the output of a kind was made, so that the next build makes
// it again (pages are made in every build).
void ForgetLastName(TImageNode& p, int kind, bool& changed) {
  if (kind == 0) SetIfChanged(p.LastThumbFilename, "", changed);
  else if (kind == 1) SetIfChanged(p.LastImageFilename, "", changed);
}

// Replaces every occurrence of each unallowed character (a UTF-8 code point)
// by "_".
std::string CleanName(const std::string& name) {
  std::string result = name;
  const std::string& chars = UnallowedFilenameChars;
  size_t pos = 0;
  while (pos < chars.size()) {
    const size_t start = pos;
    NextCodePoint(chars, pos);
    const std::string c = chars.substr(start, pos - start);
    for (size_t at = result.find(c); at != std::string::npos; at = result.find(c, at + 1))
      result.replace(at, c.size(), "_");
  }
  return result;
}

// The output that holds a name: a picture's output of a kind, or an index
// page (no picture).
struct NameOwner {
  TImageNode* Picture = nullptr;
  int Kind = -1;
};

// Names taken so far in one folder, with their outputs, and the next "-N"
// suffix to try per original-name candidate, so unique names cost constant
// time each.
struct TakenNames {
  std::unordered_map<std::string, NameOwner> names;
  std::unordered_map<std::string, int64_t> nextSuffix;
};

// A name made at its own kind's pass must not be one that an earlier
// picture, or another output in the same folder, holds already: "-2", "-3",
// ... goes before the extension.
std::string UniqueName(TakenNames& taken, const std::string& stem, const std::string& ext) {
  const std::string first = stem + ext;
  if (taken.names.count(FoldKey(first)) == 0) return first;
  const std::string stemKey = FoldKey(stem) + '\n' + FoldKey(ext);
  int64_t& next = taken.nextSuffix[stemKey];
  if (next < 2) next = 2;
  for (;; ++next) {
    std::string candidate = stem + "-" + IntToStr(next) + ext;
    if (taken.names.count(FoldKey(candidate)) == 0) {
      ++next;
      return candidate;
    }
  }
}

// True when two output folders are one: the same path, or the same
// folder reached by two paths (a link).
bool SameFolder(const std::string& a, const std::string& b) {
  return SameFileName(a, b) || (DirectoryExists(a) && DirectoryExists(b) && SameFile(a, b));
}

}  // namespace

int32_t IndexPageCount(const TGallery& g) {
  const int32_t count = g.PictureCount();
  const int32_t perPage = g.ThumbsPerPage;
  if (perPage <= 0) return 1;
  return count / perPage + (count % perPage > 0 ? 1 : 0);
}

int32_t IndexPageClash(const TGallery& g) {
  // Pages 2 and up are numbered apart; only the first one's name is free.
  const std::string first = FoldKey(IndexPageName(g, 1));
  const int32_t pages = IndexPageCount(g);
  for (int32_t n = 2; n <= pages; ++n)
    if (FoldKey(IndexPageName(g, n)) == first) return n;
  return 0;
}

std::string IndexPageName(const TGallery& g, int32_t n) {
  // Cleaned as every other generated name is: a "/" in the setting never
  // leads out of the page folder.
  std::string name;
  if (n == 1) {
    name = CleanName(g.DestIndexFilename);
  } else {
    name = CleanName(g.NcIndexPages.Prefix + NumberText(g, n) + g.NcIndexPages.Postfix +
                     FileExtension(g.DestIndexFilename));
  }
  return g.NcAllLowercase ? AnsiLowerCase(name) : name;
}

bool IsNoFileName(const std::string& name) { return name.empty() || name == "." || name == ".."; }

int32_t MaxUsedNumber(const TGallery& g) {
  int32_t result = 0;
  for (int kind = 0; kind < 3; ++kind) {
    TNameConvention nc;
    g.GetNameConvention(static_cast<uint8_t>(kind), nc);
    if (nc.Middle != nmPosNo) continue;
    const int64_t fixedLength = static_cast<int64_t>(nc.Prefix.size() + nc.Postfix.size());
    for (TImageNode* p : g.Pictures()) {
      const std::string s = ExtractFileNameOnly(NameOfKind(*p, kind));
      const int64_t count = static_cast<int64_t>(s.size()) - fixedLength;
      if (count <= 0) continue;
      const int32_t number = StrToIntDef(s.substr(nc.Prefix.size(), static_cast<size_t>(count)), 0);
      if (number > result) result = number;
    }
  }
  return result;
}

void AssignFileNames(TGallery& g, bool& changed, bool reset) {
  changed = false;
  const auto& pictures = g.Pictures();
  if (reset) {
    for (TImageNode* p : pictures) {
      p->LastImageFilename.clear();
      p->LastThumbFilename.clear();
      p->LastPageFilename.clear();
    }
    for (TImageNode* p : pictures)
      for (int kind = 0; kind < 3; ++kind) SetIfChanged(NameOfKind(*p, kind), "", changed);
  }
  std::string pageExt = AnsiLowerCase(FileExtension(IndexPageName(g, 1)));
  if (pageExt.empty()) pageExt = ".htm";
  const std::array<std::string, 3> extensions = {".jpg", ".jpg", pageExt};
  // "." and ".." name the folder itself and its parent, never a file that
  // could be written: such a name is given anew, as a removed one is (before
  // any is given, so that a picture's new names share one number).
  for (TImageNode* p : pictures)
    for (int kind = 0; kind < 3; ++kind)
      if (std::string& name = NameOfKind(*p, kind); !name.empty() && IsNoFileName(name)) SetIfChanged(name, "", changed);
  int64_t counter = static_cast<int64_t>(MaxUsedNumber(g)) + 1;
  // Two outputs never share a file: kinds whose folders are one take their
  // names from one pool (the thumbnail and the display image of a picture
  // named after its source, say), and the page folder's pool holds the
  // index pages, whose names are fixed. The first kind keeps a name; a later
  // one is given another, as a repeated name is.
  const std::array<std::string, 3> folders = {g.ThumbDir(), g.ImageDir(), g.PageDir()};
  std::array<size_t, 3> pool = {0, 1, 2};
  for (size_t k = 1; k < 3; ++k)
    for (size_t j = 0; j < k; ++j)
      if (SameFolder(folders[j], folders[k])) {
        pool[k] = pool[j];
        break;
      }
  std::array<TakenNames, 3> taken;
  const int32_t indexPages = IndexPageCount(g);
  for (int32_t n = 1; n <= indexPages; ++n) taken[pool[2]].names.emplace(FoldKey(IndexPageName(g, n)), NameOwner{});

  for (int kind = 0; kind < 3; ++kind) {
    for (TImageNode* p : pictures) {
      std::string& name = NameOfKind(*p, kind);
      TakenNames& names = taken[pool[kind]];
      SetIfChanged(name, CleanName(name), changed);
      if (const auto owner = name.empty() ? names.names.end() : names.names.find(FoldKey(name));
          owner != names.names.end()) {
        // Made under this name before (by an earlier version, which let
        // two outputs share a file), it may have replaced the output that
        // keeps the name: that one is made again.
        if (owner->second.Picture != nullptr && name == LastNameOfKind(*p, kind))
          ForgetLastName(*owner->second.Picture, owner->second.Kind, changed);
        name.clear();
        changed = true;
      }
      const std::string number = NumberText(g, counter);
      // Output names are text, also for a source named in other bytes.
      const std::string base = ExtractFileNameOnly(TextOfSourceName(p->Filename));
      bool usedNumber = false;
      for (int i = kind; i < 3; ++i) {
        std::string& target = NameOfKind(*p, i);
        if (!target.empty()) continue;
        TNameConvention nc;
        g.GetNameConvention(static_cast<uint8_t>(i), nc);
        // New names are cleaned at once, so the next run finds nothing to
        // change and the files keep the names they were written under.
        if (nc.Middle == nmPosNo && i != kind) {
          target = CleanName(nc.Prefix + number + nc.Postfix + extensions[i]);
          usedNumber = true;
        } else if (i == kind) {
          // A running number is new, but may still be an index page's.
          const std::string middle = nc.Middle == nmPosNo ? number : base;
          usedNumber = usedNumber || nc.Middle == nmPosNo;
          target = UniqueName(names, CleanName(nc.Prefix + middle + nc.Postfix), extensions[i]);
        } else {
          // Checked against the earlier pictures at its own kind's pass.
          target = CleanName(nc.Prefix + base + nc.Postfix + extensions[i]);
        }
        changed = true;
      }
      if (usedNumber) ++counter;
      if (g.NcAllLowercase) SetIfChanged(name, AnsiLowerCase(name), changed);
      names.names.emplace(FoldKey(name), NameOwner{p, kind});
    }
  }
}

namespace {

// Appends `text` to `url` with the bytes 00-20, '"', '#', '&', '\'', '+',
// '<', '>', '?' and 7F-FF percent-encoded, and '%' too when `encodePercent`:
// a URL put into a page as text never opens a tag there.
void AppendUrlText(std::string& url, std::string_view text, bool encodePercent) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    const bool encode = b <= 0x20 || b >= 0x7F || c == '"' || c == '#' || (c == '%' && encodePercent) || c == '&' ||
                        c == '\'' || c == '+' || c == '<' || c == '>' || c == '?';
    if (encode) {
      url += '%';
      url += kHex[b >> 4];
      url += kHex[b & 15];
    } else {
      url += c;
    }
  }
}

}  // namespace

std::string MakeUrl(const TGallery& g, const std::string& prefixIn, const std::string& name, char quote) {
  std::string_view prefix = prefixIn;
  while (prefix.size() >= 2 && prefix[0] == '.' && prefix[1] == '/') prefix.remove_prefix(2);
  const std::string file = g.NcAllLowercase ? AnsiLowerCase(name) : name;
  std::string url;
  url.reserve(prefix.size() + file.size() + file.size() / 4 + 1);
  // The prefix is a URL as the user wrote it: a "%" there already encodes
  // something ("my%20thumbs"). A file name is a name: its "%" is a character.
  if (!prefix.empty()) AppendUrlText(url, IncludeTrailingSlash(std::string(prefix)), false);
  AppendUrlText(url, file, true);
  if (quote == 0) return url;
  std::string quoted(1, quote);
  for (char c : url) {
    quoted += c;
    if (c == quote) quoted += quote;
  }
  quoted += quote;
  return quoted;
}
