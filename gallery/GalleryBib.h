// The gallery model: TGallery holds every gallery-wide setting and is the
// list of pictures (TImageNode). A new gallery takes its defaults from the
// settings file; the definition-file reader then overwrites what it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/link_list.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/files.h"

class TGallery;

enum NameMiddle : uint8_t { nmPosNo = 0, nmOriginal = 1 };
enum AfterLastMode : uint8_t { alOverview = 0, alFirstImage = 1 };
enum ImgSizeMode : uint8_t { ismLikeHeader = 0, ismUnchanged = 1, ismSpecify = 2 };
enum ImgJpegMode : uint8_t { ijmLikeHeader = 0, ijmOnlyCopy = 1, ijmSpecify = 2 };

// The definition file's texts of the enumerations, in value order.
const char* NameMiddleText(NameMiddle v);
const char* AfterLastText(AfterLastMode v);
const char* ImgSizeModeText(ImgSizeMode v);
const char* ImgJpegModeText(ImgJpegMode v);
// Characters up to code 32 are removed from both ends, then the text is
// compared with the enumeration's texts without regard to letter case; the
// first match wins, no match gives value 0.
NameMiddle ParseNameMiddle(std::string_view text);
AfterLastMode ParseAfterLast(std::string_view text);
ImgSizeMode ParseImgSizeMode(std::string_view text);
ImgJpegMode ParseImgJpegMode(std::string_view text);

// How a generated file name is built: Prefix + middle + Postfix + extension.
struct TNameConvention {
  std::string Prefix;
  NameMiddle Middle = nmPosNo;
  std::string Postfix;
  bool operator==(const TNameConvention&) const = default;
};

// A piece of the definition file that qrcl does not know (a misspelt
// element, another program's element, a comment, a processing instruction,
// a CDATA section or text between elements), kept as it was written so that
// writing the file back loses nothing.
struct TForeignXml {
  // The known element it followed within its parent; empty at the parent's
  // start. It is written back after that element (or, when that element is
  // not written, at the parent's end).
  std::string After;
  std::string Text;  // verbatim (a tag from its "<" to its ">")
  bool operator==(const TForeignXml&) const = default;
};
using TForeignXmlList = std::vector<TForeignXml>;

// Attributes written on elements qrcl knows that qrcl does not write itself
// (namespace declarations, another program's marks, a language): by element
// name, each as it was written (name="value"), in the order written. Not
// model values; carried through reading and writing.
using TKeptAttributes = std::map<std::string, std::vector<std::string>, std::less<>>;

// The content of a known element that holds markup among its text (an
// element of its own, such as <b> or <br/>, a comment, a CDATA section, a
// processing instruction), kept as it was written so that a rewrite gives
// it back as it stands. Not a model value: the value is the element's text
// with the markup of its elements in it.
struct TKeptContent {
  std::string Raw;        // as written between the start and the end tag
  bool Preserve = false;  // the start tag has xml:space="preserve"
  // What qrcl would write for the element when the file was read: while it
  // writes the same, the value is the one read, and Raw stands for it.
  std::string Written;
  bool operator==(const TKeptContent&) const = default;
};
// By element name.
using TKeptContents = std::map<std::string, TKeptContent, std::less<>>;

// One picture as the definition file records it. What a build works with
// beside it (output names, stale flags, the page name, the source file's
// metadata and EXIF orientation) is the build's own: TPictureWork.
class TImageNode : public TListNode {
 public:
  explicit TImageNode(TGallery* gallery);
  ~TImageNode() override;
  TImageNode(const TImageNode&) = delete;
  TImageNode& operator=(const TImageNode&) = delete;

  std::string Filename;
  TGallery* Gallery;  // not owned
  std::string Caption;
  std::string Description;
  std::string Date;
  std::string ImageId;
  std::string Technicals;
  std::string AltText;
  std::string Guid;
  int32_t Rotate = 0;  // degrees; -1 stands for "auto"
  ImgSizeMode ImgSizeType = ismLikeHeader;
  int32_t ImgMaxWidth = 0;
  int32_t ImgMaxHeight = 0;
  ImgJpegMode ImgJpegType = ijmLikeHeader;
  int32_t ImgJpegQuality = 0;
  std::string DestThumbFilename;
  std::string DestImgFilename;
  std::string DestPageFilename;
  std::unique_ptr<TBitmap> MiniThumbnail;
  int32_t OriginalWidth = 0;
  int32_t OriginalHeight = 0;
  std::string LastImageFilename;
  std::string LastThumbFilename;
  std::string LastPageFilename;
  int32_t LastThumbWidth = 0;
  int32_t LastThumbHeight = 0;
  int32_t LastImageWidth = 0;
  int32_t LastImageHeight = 0;
  int64_t LastImageFilesize = 0;
  // The source file as the outputs were last made from it: its size in
  // bytes and its modification time in nanoseconds since 1970 (both 0 when
  // not recorded). "/M" makes the outputs again when the file differs.
  int64_t LastSourceFilesize = 0;
  int64_t LastSourceModified = 0;
  // What the file held inside this picture's <image> that qrcl does not
  // know, and what followed the block in <data> before the next one.
  TForeignXmlList Foreign;
  TForeignXmlList ForeignAfter;
  // The attributes kept on <image>, on its elements and on its
  // <mini-thumbnail>.
  TKeptAttributes KeptAttributes;
  // The content kept of its elements that hold markup.
  TKeptContents KeptContent;

  // A new source file (other than this one regardless of letter case) drops
  // the mini-thumbnail and the recorded sizes and made-file names.
  void SetFilename(const std::string& name);
  void FreeMiniThumbnail();
  // Creates a GUID when there is none (setting changed); returns Guid.
  const std::string& EnsureGuid(bool& changed);
  const std::string& AltOrCaption() const;
  // Neighbours in list order; past either end the other end when the gallery
  // continues after the last picture with the first one, else nullptr.
  TImageNode* NextPicture() const;
  TImageNode* PrevPicture() const;
  // 0-based place in the gallery (constant time).
  int32_t Position() const;

 private:
  friend class TGallery;
  mutable int32_t position_ = -1;
};

class TGallery : public TLinkList {
 public:
  // Every setting at its start value; the profile-backed ones from the
  // global settings file.
  TGallery();
  ~TGallery() override;
  TGallery(const TGallery&) = delete;
  TGallery& operator=(const TGallery&) = delete;

  bool HandleGridThumbs = true;
  std::string LastImgDir;
  std::string GalleryName;
  std::string GalleryDescription;
  std::string TemplateIndex;
  std::string TemplatePage;
  std::string DestDir;
  std::string ThumbsDestDir;
  std::string ThumbsUrlPrefix;
  std::string ImgDestDir;
  std::string ImgUrlPrefix;
  std::string DestIndexFilename;
  std::string CallingPage;
  AfterLastMode AfterLast = alOverview;
  int32_t ThumbsHorz = 0;
  int32_t ThumbWidth = 0;
  int32_t ThumbHeight = 0;
  int32_t ThumbBorder = 0;
  int32_t ThumbsPerPage = 0;
  bool KeepImageSize = false;
  int32_t ImgMaxWidth = 0;
  int32_t ImgMaxHeight = 0;
  int32_t ImgBorder = 0;
  int32_t JpegQuality = 0;
  int32_t ThumbsJpegQuality = 0;
  bool JpegOnlyCopy = false;
  bool SharpenThumbnails = false;
  bool SharpenImages = false;
  std::string ThumbTableStartTag;
  std::string ThumbTableEndTag;
  std::string ThumbRowStartTag;
  std::string ThumbRowEndTag;
  std::string ThumbCellHtml;
  TNameConvention NcIndexPages;
  TNameConvention NcThumbnails;
  TNameConvention NcImgPages;
  TNameConvention NcImages;
  bool NcLeadingZeros = false;
  bool NcAllLowercase = false;
  bool Xhtml = false;
  // The definition file the gallery was loaded from (set by LoadGallery);
  // no output may replace it. Not stored in the file.
  std::string DefinitionFileName;
  // The line end the definition file was written with ("\r\n" or "\n"); a
  // rewrite keeps it. A gallery not read from a file has "\r\n".
  std::string LineEnd = "\r\n";
  // What the file held outside the pictures that qrcl does not know: before
  // the root element (after the declaration), among the root's children, in
  // <head>, in <data> before the first picture, in <binary>, and after the
  // root element. Not model values; carried through reading and writing.
  TForeignXmlList ForeignProlog, ForeignRoot, ForeignHead, ForeignData, ForeignBinary, ForeignEpilog;
  // The attributes kept on <quillory>, <head>, <data>, <binary> and the
  // elements of <head>.
  TKeptAttributes KeptAttributes;
  // The content kept of the elements of <head> that hold markup.
  TKeptContents KeptContent;

  // Kind 0 thumbnails, 1 display images, 2 picture pages; any other kind
  // leaves `convention` as passed.
  void GetNameConvention(uint8_t kind, TNameConvention& convention) const;

  // Creates a picture node, appends it and returns it (owned by the list).
  TImageNode* AddPicture();
  int32_t PictureCount() const { return Count(); }
  // Constant-time access by 0-based position; nullptr when out of range.
  TImageNode* PictureAt(int32_t index) const;
  const std::vector<TImageNode*>& Pictures() const;

  // 1-based number of the index page that lists the picture.
  int32_t PageOfPicture(const TImageNode* picture) const;
  // Output folders, each ending in "/".
  std::string PageDir() const;
  std::string ThumbDir() const;
  std::string ImageDir() const;
  // URL prefixes, each ending in "/" unless empty.
  std::string ThumbUrlPrefix() const;
  std::string ImageUrlPrefix() const;

  void NodeInserted(TListNode* node, int32_t arg) override;

 private:
  void RebuildIndex() const;
  mutable std::vector<TImageNode*> index_;
  mutable bool indexValid_ = true;
};

// The text ":=THUMBS" in ImgDestDir: display images share the thumbnails'
// folder and URL prefix.
inline constexpr const char* kSameAsThumbs = ":=THUMBS";
