#include "gallery/FolderLinks.h"

#include <string_view>

#include "gallery/FileNaming.h"
#include "gallery/GalleryBib.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace {

// True for a URL that does not count from the page's own folder: one from
// the server's root ("/x", "//host/x") or with a scheme ("https:", "file:").
bool IsAbsoluteUrl(std::string_view url) {
  if (!url.empty() && url[0] == '/') return true;
  for (size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') return i > 0;
    const bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') ||
                                                                                           c == '+' || c == '-' || c == '.'));
    if (!schemeChar) return false;
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path a relative URL names: "%XX" decoded, the rest as it stands.
std::string UrlPath(std::string_view url) {
  std::string path;
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size() && HexValue(url[i + 1]) >= 0 && HexValue(url[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
      i += 2;
    } else {
      path += url[i];
    }
  }
  return path;
}

// `folder` relative to `base` (both absolute, without a final "/"), with
// "../" for each step up; "" for the same folder.
std::string RelativePath(const std::string& base, const std::string& folder) {
  const auto parts = [](const std::string& path) {
    std::vector<std::string> out;
    size_t from = 1;
    while (from <= path.size()) {
      size_t to = path.find('/', from);
      if (to == std::string::npos) to = path.size();
      if (to > from) out.push_back(path.substr(from, to - from));
      from = to + 1;
    }
    return out;
  };
  const std::vector<std::string> b = parts(base), f = parts(folder);
  size_t common = 0;
  while (common < b.size() && common < f.size() && b[common] == f[common]) ++common;
  std::string rel;
  for (size_t i = common; i < b.size(); ++i) rel += "../";
  for (size_t i = common; i < f.size(); ++i) rel += f[i] + "/";
  return ExcludeTrailingPathDelimiter(rel);
}

// Whether `prefix`, taken from the pages' folder `pages`, leads to `target`
// (the same folder by another road, a symbolic link, counts too).
bool Reaches(const std::string& pages, const std::string& prefix, const std::string& target) {
  std::string reached = pages;
  if (const std::string path = UrlPath(prefix); !path.empty())
    reached = ExcludeTrailingPathDelimiter(ExpandFileName(IncludeTrailingPathDelimiter(pages) + path));
  return reached == target || SameFile(reached, target);
}

// A relative folder path as a URL prefix, which is used as written: a "%"
// in a folder's name ("my%20thumbs") must be "%25" there, or it is read as
// the start of an escape. Other characters are encoded when the prefix is
// used.
std::string PrefixOf(const std::string& path) {
  std::string prefix;
  for (const char c : path) prefix += c == '%' ? std::string("%25") : std::string(1, c);
  return prefix;
}

// The warning for one folder; empty when its prefix reaches it.
std::string FolderWarning(const TGallery& g, const char* folderSetting, const std::string& folder,
                          const char* prefixSetting, const std::string& prefix, const std::string& fileName) {
  if (IsAbsoluteUrl(prefix)) return {};
  const std::string pages = ExcludeTrailingPathDelimiter(ExpandFileName(g.PageDir()));
  const std::string target = ExcludeTrailingPathDelimiter(ExpandFileName(folder));
  if (Reaches(pages, prefix, target)) return {};
  std::string warning = std::string(folderSetting) + " \"" + folder + "\" ist von den Seiten in \"" + g.DestDir +
                        "\" aus nicht erreichbar: mit " + prefixSetting + " \"" + prefix +
                        "\" verweisen sie auf \"" + MakeUrl(g, prefix, fileName) + "\"";
  // Only a prefix that leads there is suggested, and never the one set.
  const std::string fitting = PrefixOf(RelativePath(pages, target));
  if (!Reaches(pages, fitting, target) || ExcludeTrailingPathDelimiter(prefix) == fitting) return warning;
  return warning + (fitting.empty() ? std::string("; passend wäre ein leerer ") + prefixSetting
                                    : std::string("; passend wäre ") + prefixSetting + " \"" + fitting + "\"");
}

}  // namespace

std::vector<std::string> UnreachableFolderWarnings(const TGallery& g) {
  std::vector<std::string> warnings;
  if (g.PictureCount() == 0) return warnings;
  const TImageNode& first = *g.PictureAt(0);
  if (!g.ThumbsDestDir.empty()) {
    std::string w = FolderWarning(g, "thumbs-dest-dir", g.ThumbsDestDir, "thumbs-url-prefix", g.ThumbsUrlPrefix,
                                  first.DestThumbFilename);
    if (!w.empty()) warnings.push_back(std::move(w));
  }
  // ":=thumbs" shares the thumbnails' folder and prefix, judged above.
  if (!g.ImgDestDir.empty() && !AnsiSameText(g.ImgDestDir, kSameAsThumbs)) {
    std::string w =
        FolderWarning(g, "img-dest-dir", g.ImgDestDir, "img-url-prefix", g.ImgUrlPrefix, first.DestImgFilename);
    if (!w.empty()) warnings.push_back(std::move(w));
  }
  return warnings;
}
