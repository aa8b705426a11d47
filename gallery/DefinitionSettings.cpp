#include "gallery/DefinitionSettings.h"

#include <unordered_map>

#include "base/string_tools.h"
#include "base/xml_scanner.h"
#include "gallery/GalleryBib.h"
#include "gallery/SourceNames.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace {

// ---- Value forms --------------------------------------------------------------

std::string Trim(std::string_view s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= 32) --last;
  return std::string(s.substr(first, last - first));
}

// Numbers are read by the program's integer reader, blanks around them
// ignored; what it cannot read is 0.
int32_t ReadInt(const std::string& text) { return StrToIntDef(Trim(text), 0); }
int64_t ReadInt64(const std::string& text) { return StrToInt64Def(Trim(text), 0); }

template <class Owner>
TSetting<Owner> Text(const char* element, std::string Owner::*field) {
  TSetting<Owner> s;
  s.Element = element;
  s.Write = [field](const Owner& o) { return o.*field; };
  s.Read = [field](Owner& o, const std::string& text) { o.*field = text; };
  return s;
}

template <class Owner>
TSetting<Owner> Int(const char* element, int32_t Owner::*field) {
  TSetting<Owner> s;
  s.Element = element;
  s.Form = TValueForm::Word;
  s.Write = [field](const Owner& o) { return IntToStr(o.*field); };
  s.Read = [field](Owner& o, const std::string& text) { o.*field = ReadInt(text); };
  return s;
}

template <class Owner>
TSetting<Owner> Int64(const char* element, int64_t Owner::*field) {
  TSetting<Owner> s;
  s.Element = element;
  s.Form = TValueForm::Word;
  s.Write = [field](const Owner& o) { return IntToStr(o.*field); };
  s.Read = [field](Owner& o, const std::string& text) { o.*field = ReadInt64(text); };
  return s;
}

// A switch written 1 or 0; any number but 0 reads as on.
THeadSetting Bool(const char* element, bool TGallery::*field) {
  THeadSetting s;
  s.Element = element;
  s.Form = TValueForm::Word;
  s.Write = [field](const TGallery& g) { return std::string(g.*field ? "1" : "0"); };
  s.Read = [field](TGallery& g, const std::string& text) { g.*field = ReadInt(text) != 0; };
  return s;
}

// A sharpening switch: written "RodEZ" when on and empty when off; any text
// at all reads as on.
THeadSetting Sharpen(const char* element, bool TGallery::*field) {
  THeadSetting s;
  s.Element = element;
  s.Form = TValueForm::Word;
  s.Write = [field](const TGallery& g) { return std::string(g.*field ? "RodEZ" : ""); };
  s.Read = [field](TGallery& g, const std::string&) { g.*field = true; };
  return s;
}

// A name of a file or folder, kept to the last character.
template <class Owner>
TSetting<Owner> FileName(TSetting<Owner> s) {
  s.NamesFile = true;
  return s;
}

// A folder: read with a path delimiter at its end.
THeadSetting Folder(const char* element, std::string TGallery::*field) {
  THeadSetting s = FileName(Text(element, field));
  s.Read = [field](TGallery& g, const std::string& text) { g.*field = IncludeTrailingPathDelimiter(text); };
  return s;
}

// A URL prefix: read with a "/" at its end.
THeadSetting UrlPrefix(const char* element, std::string TGallery::*field) {
  THeadSetting s = Text(element, field);
  s.Read = [field](TGallery& g, const std::string& text) { g.*field = IncludeTrailingSlash(text); };
  return s;
}

// The middle part of a naming convention: "posno" or "original".
THeadSetting Middle(const char* element, TNameConvention TGallery::*convention) {
  THeadSetting s;
  s.Element = element;
  s.Form = TValueForm::Word;
  s.Write = [convention](const TGallery& g) { return std::string(NameMiddleText((g.*convention).Middle)); };
  s.Read = [convention](TGallery& g, const std::string& text) { (g.*convention).Middle = ParseNameMiddle(text); };
  return s;
}

// The three elements of a naming convention, "<stem>-prefix", "-middle" and
// "-postfix"; the prefix is emptied at its start tag.
void AddConvention(std::vector<THeadSetting>& table, const char* prefix, const char* middle, const char* postfix,
                   TNameConvention TGallery::*convention) {
  THeadSetting p;
  p.Element = prefix;
  p.Write = [convention](const TGallery& g) { return (g.*convention).Prefix; };
  p.Read = [convention](TGallery& g, const std::string& text) { (g.*convention).Prefix = text; };
  p.ClearedAtStart = true;
  p.NamesFile = true;
  table.push_back(std::move(p));
  table.push_back(Middle(middle, convention));
  THeadSetting q;
  q.Element = postfix;
  q.Write = [convention](const TGallery& g) { return (g.*convention).Postfix; };
  q.Read = [convention](TGallery& g, const std::string& text) { (g.*convention).Postfix = text; };
  q.NamesFile = true;
  table.push_back(std::move(q));
}

template <class Owner>
TSetting<Owner> Preserved(TSetting<Owner> s) {
  s.PreservesSpace = true;
  return s;
}

// A text of lines: always written with xml:space="preserve", and read with
// its line breaks.
template <class Owner>
TSetting<Owner> Lines(TSetting<Owner> s) {
  s.PreservesSpace = true;
  s.KeepsLineBreaks = true;
  return s;
}

template <class Owner>
TSetting<Owner> Cleared(TSetting<Owner> s) {
  s.ClearedAtStart = true;
  return s;
}


// Written only when the field holds text.
TImageSetting Optional(TImageSetting s, std::string TImageNode::*field) {
  s.Written = [field](const TImageNode& n) { return !(n.*field).empty(); };
  return s;
}

// ---- The tables ---------------------------------------------------------------

std::vector<THeadSetting> MakeHeadSettings() {
  using G = TGallery;
  std::vector<THeadSetting> t;
  t.push_back(Text("gallery-name", &G::GalleryName));
  t.push_back(Lines(Text("gallery-description", &G::GalleryDescription)));
  t.push_back(FileName(Text("html-template-index", &G::TemplateIndex)));
  t.push_back(FileName(Text("html-template-page", &G::TemplatePage)));
  t.push_back(Folder("dest-dir", &G::DestDir));
  t.push_back(Folder("thumbs-dest-dir", &G::ThumbsDestDir));
  t.push_back(UrlPrefix("thumbs-url-prefix", &G::ThumbsUrlPrefix));
  THeadSetting imgDestDir = Folder("img-dest-dir", &G::ImgDestDir);
  // ":=THUMBS" (in any letter case) shares the thumbnails' folder.
  imgDestDir.Read = [](G& g, const std::string& text) {
    g.ImgDestDir = AnsiSameText(text, kSameAsThumbs) ? std::string(kSameAsThumbs) : IncludeTrailingPathDelimiter(text);
  };
  t.push_back(std::move(imgDestDir));
  t.push_back(UrlPrefix("img-url-prefix", &G::ImgUrlPrefix));
  t.push_back(FileName(Text("dest-index-filename", &G::DestIndexFilename)));
  t.push_back(Text("calling-page", &G::CallingPage));
  THeadSetting afterLast;
  afterLast.Element = "afterlast";
  afterLast.Form = TValueForm::Word;
  afterLast.Write = [](const G& g) { return std::string(AfterLastText(g.AfterLast)); };
  afterLast.Read = [](G& g, const std::string& text) { g.AfterLast = ParseAfterLast(text); };
  t.push_back(std::move(afterLast));
  t.push_back(Int("thumbs-horz", &G::ThumbsHorz));
  t.push_back(Int("thumb-width", &G::ThumbWidth));
  t.push_back(Int("thumb-height", &G::ThumbHeight));
  t.push_back(Int("thumb-border", &G::ThumbBorder));
  t.push_back(Int("thumbs-per-page", &G::ThumbsPerPage));
  t.push_back(Bool("keepimagesize", &G::KeepImageSize));
  t.push_back(Int("img-max-width", &G::ImgMaxWidth));
  t.push_back(Int("img-max-height", &G::ImgMaxHeight));
  t.push_back(Int("img-border", &G::ImgBorder));
  t.push_back(Int("jpeg-quality", &G::JpegQuality));
  t.push_back(Int("thumbs-jpeg-quality", &G::ThumbsJpegQuality));
  t.push_back(Bool("jpeg-onlycopy", &G::JpegOnlyCopy));
  t.push_back(Sharpen("sharpen-thumbnails", &G::SharpenThumbnails));
  t.push_back(Sharpen("sharpen-images", &G::SharpenImages));
  t.push_back(Cleared(Text("thumbtable-starttag", &G::ThumbTableStartTag)));
  t.push_back(Cleared(Text("thumbtable-endtag", &G::ThumbTableEndTag)));
  t.push_back(Cleared(Text("thumbrow-starttag", &G::ThumbRowStartTag)));
  t.push_back(Cleared(Text("thumbrow-endtag", &G::ThumbRowEndTag)));
  t.push_back(Cleared(Preserved(Text("thumb-cell-html", &G::ThumbCellHtml))));
  t.push_back(Bool("handle-gridthumbs", &G::HandleGridThumbs));
  AddConvention(t, "nc-indexpages-prefix", "nc-indexpages-middle", "nc-indexpages-postfix", &G::NcIndexPages);
  AddConvention(t, "nc-thumbnails-prefix", "nc-thumbnails-middle", "nc-thumbnails-postfix", &G::NcThumbnails);
  AddConvention(t, "nc-imgpages-prefix", "nc-imgpages-middle", "nc-imgpages-postfix", &G::NcImgPages);
  AddConvention(t, "nc-images-prefix", "nc-images-middle", "nc-images-postfix", &G::NcImages);
  t.push_back(Bool("nc-leadingzeros", &G::NcLeadingZeros));
  t.push_back(Bool("nc-alllowercase", &G::NcAllLowercase));
  t.push_back(FileName(Text("last-img-dir", &G::LastImgDir)));
  THeadSetting xhtml = Bool("xhtml", &G::Xhtml);
  xhtml.Written = [](const G& g) { return g.Xhtml; };
  t.push_back(std::move(xhtml));
  // Older names of the middle parts, only read.
  THeadSetting destFilename;
  destFilename.Element = "dest-filename";
  destFilename.Form = TValueForm::Word;
  destFilename.Read = [](G& g, const std::string& text) { g.NcImages.Middle = ParseNameMiddle(text); };
  t.push_back(std::move(destFilename));
  THeadSetting destPagename;
  destPagename.Element = "dest-pagename";
  destPagename.Form = TValueForm::Word;
  destPagename.Read = [](G& g, const std::string& text) {
    g.NcImgPages.Middle = text == "posno" ? nmPosNo : g.NcImages.Middle;
  };
  t.push_back(std::move(destPagename));
  return t;
}

std::vector<TImageSetting> MakeImageSettings() {
  using N = TImageNode;
  std::vector<TImageSetting> t;
  // A source whose name on disk is no UTF-8 is found by its bytes, and the
  // file keeps the text it was read from.
  TImageSetting filename = FileName(Preserved(Text("filename", &N::Filename)));
  filename.Read = [](N& n, const std::string& text) { n.SetFilename(DiskNameOfSource(text)); };
  filename.Write = [](const N& n) { return TextOfSourceName(n.Filename); };
  t.push_back(std::move(filename));
  t.push_back(Optional(Text("caption", &N::Caption), &N::Caption));
  t.push_back(Optional(Lines(Text("description", &N::Description)), &N::Description));
  t.push_back(Optional(Text("date", &N::Date), &N::Date));
  t.push_back(Optional(Text("image-id", &N::ImageId), &N::ImageId));
  t.push_back(Optional(Lines(Text("technicals", &N::Technicals)), &N::Technicals));
  t.push_back(Optional(Text("alt-text", &N::AltText), &N::AltText));
  t.push_back(Optional(Text("guid", &N::Guid), &N::Guid));
  // Degrees; a negative rotation is written "auto", and "auto" reads as -1.
  // No rotation is written only for the attributes kept on the element.
  TImageSetting rotate = Int("rotate", &N::Rotate);
  rotate.Write = [](const N& n) { return n.Rotate >= 0 ? IntToStr(n.Rotate) : std::string("auto"); };
  rotate.Written = [](const N& n) { return n.Rotate != 0; };
  rotate.Read = [](N& n, const std::string& text) { n.Rotate = AnsiSameText(Trim(text), "auto") ? -1 : ReadInt(text); };
  t.push_back(std::move(rotate));
  TImageSetting size;
  size.Element = "img-size";
  size.Form = TValueForm::Attributes;
  size.Write = [](const N& n) {
    std::string a = "type=\"" + std::string(ImgSizeModeText(n.ImgSizeType)) + '"';
    if (n.ImgSizeType == ismSpecify)
      a += " maxwidth=\"" + IntToStr(n.ImgMaxWidth) + "\" maxheight=\"" + IntToStr(n.ImgMaxHeight) + '"';
    return a;
  };
  size.Written = [](const N& n) { return n.ImgSizeType != ismLikeHeader; };
  size.ReadAttributes = [](N& n, const TAttrList& attrs) {
    n.ImgSizeType = ParseImgSizeMode(attrs.AttributeValue("type"));
    n.ImgMaxWidth = StrToIntDef(attrs.AttributeValue("maxwidth"), 0);
    n.ImgMaxHeight = StrToIntDef(attrs.AttributeValue("maxheight"), 0);
  };
  t.push_back(std::move(size));
  TImageSetting jpeg;
  jpeg.Element = "img-jpeg";
  jpeg.Form = TValueForm::Attributes;
  jpeg.Write = [](const N& n) {
    std::string a = "type=\"" + std::string(ImgJpegModeText(n.ImgJpegType)) + '"';
    if (n.ImgJpegType == ijmSpecify) a += " quality=\"" + IntToStr(n.ImgJpegQuality) + '"';
    return a;
  };
  jpeg.Written = [](const N& n) { return n.ImgJpegType != ijmLikeHeader; };
  jpeg.ReadAttributes = [](N& n, const TAttrList& attrs) {
    n.ImgJpegType = ParseImgJpegMode(attrs.AttributeValue("type"));
    n.ImgJpegQuality = StrToIntDef(attrs.AttributeValue("quality"), 80);
  };
  t.push_back(std::move(jpeg));
  t.push_back(FileName(Text("dest-thumb-filename", &N::DestThumbFilename)));
  t.push_back(FileName(Text("dest-img-filename", &N::DestImgFilename)));
  t.push_back(FileName(Text("dest-page-filename", &N::DestPageFilename)));
  t.push_back(Int("original-width", &N::OriginalWidth));
  t.push_back(Int("original-height", &N::OriginalHeight));
  t.push_back(FileName(Text("last-image-filename", &N::LastImageFilename)));
  t.push_back(Int("last-image-width", &N::LastImageWidth));
  t.push_back(Int("last-image-height", &N::LastImageHeight));
  t.push_back(Int64("last-image-filesize", &N::LastImageFilesize));
  // The source's size and time go together, and only once recorded.
  const auto sourceRecorded = [](const N& n) { return n.LastSourceFilesize != 0 || n.LastSourceModified != 0; };
  TImageSetting sourceSize = Int64("last-source-filesize", &N::LastSourceFilesize);
  sourceSize.Written = sourceRecorded;
  t.push_back(std::move(sourceSize));
  TImageSetting sourceTime = Int64("last-source-modified", &N::LastSourceModified);
  sourceTime.Written = sourceRecorded;
  t.push_back(std::move(sourceTime));
  t.push_back(FileName(Text("last-thumb-filename", &N::LastThumbFilename)));
  t.push_back(Int("last-thumb-width", &N::LastThumbWidth));
  t.push_back(Int("last-thumb-height", &N::LastThumbHeight));
  t.push_back(FileName(Text("last-page-filename", &N::LastPageFilename)));
  return t;
}

template <class Owner>
std::unordered_map<std::string_view, const TSetting<Owner>*> IndexOf(const std::vector<TSetting<Owner>>& table) {
  std::unordered_map<std::string_view, const TSetting<Owner>*> index;
  for (const TSetting<Owner>& s : table) index.emplace(s.Element, &s);
  return index;
}

template <class Owner>
std::set<std::string, std::less<>> NamesOf(const std::vector<TSetting<Owner>>& table) {
  std::set<std::string, std::less<>> names;
  for (const TSetting<Owner>& s : table) names.insert(s.Element);
  return names;
}

}  // namespace

const std::vector<THeadSetting>& HeadSettings() {
  static const std::vector<THeadSetting> table = MakeHeadSettings();
  return table;
}

const std::vector<TImageSetting>& ImageSettings() {
  static const std::vector<TImageSetting> table = MakeImageSettings();
  return table;
}

const THeadSetting* FindHeadSetting(std::string_view element) {
  static const auto index = IndexOf(HeadSettings());
  const auto it = index.find(element);
  return it == index.end() ? nullptr : it->second;
}

const TImageSetting* FindImageSetting(std::string_view element) {
  static const auto index = IndexOf(ImageSettings());
  const auto it = index.find(element);
  return it == index.end() ? nullptr : it->second;
}

const std::set<std::string, std::less<>>& HeadElementNames() {
  static const auto names = NamesOf(HeadSettings());
  return names;
}

const std::set<std::string, std::less<>>& ImageElementNames() {
  static const auto names = NamesOf(ImageSettings());
  return names;
}
