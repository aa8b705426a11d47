#include "gallery/GalleryBib.h"

#include "base/profile.h"
#include "base/string_tools.h"
#include "platform/classes.h"
#include "platform/encoding.h"
#include "platform/guid.h"

namespace {

template <typename E, size_t N>
E ParseEnum(std::string_view text, const char* const (&names)[N]) {
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  const std::string_view trimmed = text.substr(first, last - first);
  for (size_t i = 0; i < N; ++i)
    if (AnsiSameText(trimmed, names[i])) return static_cast<E>(i);
  return static_cast<E>(0);
}

const char* const kNameMiddleTexts[] = {"posno", "original"};
const char* const kAfterLastTexts[] = {"overview", "firstimg"};
const char* const kImgSizeTexts[] = {"likeheader", "unchanged", "specify"};
const char* const kImgJpegTexts[] = {"likeheader", "onlycopy", "specify"};

template <size_t N>
const char* EnumText(unsigned v, const char* const (&names)[N]) {
  return v < N ? names[v] : names[0];
}

// The five lines of the default thumbnail cell, each ended by CR LF.
constexpr const char* kDefaultThumbCellHtml =
    "<td align=\"left\" valign=\"top\">\r\n"
    "  <a href=\"##IMGURL##\">\r\n"
    "    <img src=\"##THUMBURL##\" alt=\"##CAPTION##\" border=\"##THUMBBORDER##\"\r\n"
    "     width=\"##THUMBWIDTH##\" height=\"##THUMBHEIGHT##\"></a>\r\n"
    "</td>\r\n";

std::string Key(const char* section, const char* key, const std::string& def) {
  return std::string(section) + '\r' + key + '\r' + def;
}

void ReadConvention(TProfile& p, TNameConvention& nc, const char* what, const char* prefix) {
  const char* s = "Naming Convention Defaults";
  nc.Prefix = p.ReadStringDefault(Key(s, (std::string("Default ") + what + " Prefix").c_str(), prefix));
  nc.Middle = ParseNameMiddle(p.ReadStringDefault(Key(s, (std::string("Default ") + what + " Middle").c_str(), "posno")));
  nc.Postfix = p.ReadStringDefault(Key(s, (std::string("Default ") + what + " Postfix").c_str(), ""));
}

}  // namespace

const char* NameMiddleText(NameMiddle v) { return EnumText(v, kNameMiddleTexts); }
const char* AfterLastText(AfterLastMode v) { return EnumText(v, kAfterLastTexts); }
const char* ImgSizeModeText(ImgSizeMode v) { return EnumText(v, kImgSizeTexts); }
const char* ImgJpegModeText(ImgJpegMode v) { return EnumText(v, kImgJpegTexts); }
NameMiddle ParseNameMiddle(std::string_view t) { return ParseEnum<NameMiddle>(t, kNameMiddleTexts); }
AfterLastMode ParseAfterLast(std::string_view t) { return ParseEnum<AfterLastMode>(t, kAfterLastTexts); }
ImgSizeMode ParseImgSizeMode(std::string_view t) { return ParseEnum<ImgSizeMode>(t, kImgSizeTexts); }
ImgJpegMode ParseImgJpegMode(std::string_view t) { return ParseEnum<ImgJpegMode>(t, kImgJpegTexts); }

// ---- TImageNode --------------------------------------------------------------

TImageNode::TImageNode(TGallery* gallery) : Gallery(gallery) {}
TImageNode::~TImageNode() = default;

void TImageNode::SetFilename(const std::string& name) {
  if (AnsiSameText(name, Filename)) return;
  Filename = name;
  FreeMiniThumbnail();
  OriginalWidth = OriginalHeight = 0;
  LastThumbWidth = LastThumbHeight = 0;
  LastImageWidth = LastImageHeight = 0;
  LastImageFilename.clear();
  LastThumbFilename.clear();
  LastSourceFilesize = LastSourceModified = 0;
}

void TImageNode::FreeMiniThumbnail() { MiniThumbnail.reset(); }

const std::string& TImageNode::EnsureGuid(bool& changed) {
  if (Guid.empty()) {
    Guid = CreateGuidString();
    changed = true;
  }
  return Guid;
}

const std::string& TImageNode::AltOrCaption() const { return AltText.empty() ? Caption : AltText; }

TImageNode* TImageNode::NextPicture() const {
  if (Next != nullptr) return static_cast<TImageNode*>(Next);
  if (Gallery != nullptr && Gallery->AfterLast == alFirstImage) return static_cast<TImageNode*>(Gallery->First);
  return nullptr;
}

TImageNode* TImageNode::PrevPicture() const {
  if (Prev != nullptr) return static_cast<TImageNode*>(Prev);
  if (Gallery != nullptr && Gallery->AfterLast == alFirstImage) return static_cast<TImageNode*>(Gallery->Last);
  return nullptr;
}

int32_t TImageNode::Position() const {
  if (Gallery == nullptr) return -1;
  Gallery->Pictures();  // brings every node's position up to date
  return position_;
}

// ---- TGallery ----------------------------------------------------------------

TGallery::TGallery() {
  TProfile& p = *GlobalProfile;
  ThumbsHorz = p.ReadIntegerDefault(Key("Defaults", "Default Thumbs Horizontal", "3"));
  ThumbWidth = p.ReadIntegerDefault(Key("Defaults", "Default Thumb Width", "150"));
  ThumbHeight = p.ReadIntegerDefault(Key("Defaults", "Default Thumb Height", "150"));
  ThumbsPerPage = p.ReadIntegerDefault(Key("Defaults", "Default Thumbs per Page", "0"));
  KeepImageSize = p.ReadBoolDefault(Key("Defaults", "Default Keep Image Size", "0"));
  ImgMaxWidth = p.ReadIntegerDefault(Key("Defaults", "Default Image max Width", "700"));
  ImgMaxHeight = p.ReadIntegerDefault(Key("Defaults", "Default Image max Height", "550"));
  JpegQuality = p.ReadIntegerDefault(Key("Defaults", "Default JPEG Quality", "80"));
  ThumbsJpegQuality = p.ReadIntegerDefault(Key("Defaults", "Default Thumbs JPEG Quality", "-1"));
  DestIndexFilename = p.ReadStringDefault(Key("Defaults", "Default Index Filename", "index.htm"));
  Xhtml = p.ReadBoolDefault(Key("Defaults", "XHTML", "0"));
  ThumbTableStartTag = p.ReadStringDefault(Key("Thumbs", "Default Table Start Tag", "<table>"));
  ThumbTableEndTag = p.ReadStringDefault(Key("Thumbs", "Default Table End Tag", "</table>"));
  ThumbRowStartTag = p.ReadStringDefault(Key("Thumbs", "Default Row Start Tag", "<tr>"));
  ThumbRowEndTag = p.ReadStringDefault(Key("Thumbs", "Default Row End Tag", "</tr>"));
  {
    TStringList cell;
    p.ReadListDefault("Thumbs", cell, kDefaultThumbCellHtml);
    std::string text;
    for (const std::string& line : cell.Items()) text += line + "\r\n";
    ThumbCellHtml = text;
  }
  ReadConvention(p, NcIndexPages, "Indexpage", "index-");
  ReadConvention(p, NcThumbnails, "Thumbnail", "thumbnail-");
  ReadConvention(p, NcImgPages, "Imagepage", "page-");
  ReadConvention(p, NcImages, "Image", "picture-");
  NcLeadingZeros = p.ReadBoolDefault(Key("Naming Convention Defaults", "Default Leading Zeros", "1"));
  NcAllLowercase = p.ReadBoolDefault(Key("Naming Convention Defaults", "Default All Lowercase", "1"));
}

TGallery::~TGallery() { Clear(); }

void TGallery::GetNameConvention(uint8_t kind, TNameConvention& convention) const {
  switch (kind) {
    case 0: convention = NcThumbnails; break;
    case 1: convention = NcImages; break;
    case 2: convention = NcImgPages; break;
    default: break;
  }
}

TImageNode* TGallery::AddPicture() {
  auto node = std::make_unique<TImageNode>(this);
  TImageNode* raw = node.get();
  Append(std::move(node));
  return raw;
}

void TGallery::NodeInserted(TListNode* node, int32_t arg) {
  TLinkList::NodeInserted(node, arg);
  // Appending keeps the index valid in constant time; any other insertion
  // shifts positions, so the index is rebuilt on its next use.
  if (indexValid_ && node == Last && index_.size() + 1 == static_cast<size_t>(Count())) {
    auto* picture = static_cast<TImageNode*>(node);
    picture->position_ = static_cast<int32_t>(index_.size());
    index_.push_back(picture);
  } else {
    indexValid_ = false;
  }
}

void TGallery::RebuildIndex() const {
  index_.clear();
  index_.reserve(static_cast<size_t>(Count()));
  for (TListNode* n = First; n != nullptr; n = n->Next) {
    auto* picture = static_cast<TImageNode*>(n);
    picture->position_ = static_cast<int32_t>(index_.size());
    index_.push_back(picture);
  }
  indexValid_ = true;
}

const std::vector<TImageNode*>& TGallery::Pictures() const {
  if (!indexValid_ || index_.size() != static_cast<size_t>(Count())) RebuildIndex();
  return index_;
}

TImageNode* TGallery::PictureAt(int32_t index) const {
  const auto& all = Pictures();
  if (index < 0 || static_cast<size_t>(index) >= all.size()) return nullptr;
  return all[static_cast<size_t>(index)];
}

int32_t TGallery::PageOfPicture(const TImageNode* picture) const {
  if (ThumbsPerPage <= 0) return 1;
  return picture->Position() / ThumbsPerPage + 1;
}

std::string TGallery::PageDir() const { return IncludeTrailingPathDelimiter(DestDir); }

std::string TGallery::ThumbDir() const {
  return IncludeTrailingPathDelimiter(ThumbsDestDir.empty() ? DestDir : ThumbsDestDir);
}

std::string TGallery::ImageDir() const {
  if (AnsiSameText(ImgDestDir, kSameAsThumbs)) return ThumbDir();
  return IncludeTrailingPathDelimiter(ImgDestDir.empty() ? DestDir : ImgDestDir);
}

std::string TGallery::ThumbUrlPrefix() const {
  if (ThumbsDestDir.empty()) return {};
  return IncludeTrailingSlash(ThumbsUrlPrefix);
}

std::string TGallery::ImageUrlPrefix() const {
  if (ImgDestDir.empty()) return {};
  if (AnsiSameText(ImgDestDir, kSameAsThumbs)) return ThumbUrlPrefix();
  return IncludeTrailingSlash(ImgUrlPrefix);
}
