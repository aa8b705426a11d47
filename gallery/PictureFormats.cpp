#include "gallery/PictureFormats.h"

#include "gallery/PictureReaders.h"
#include "imaging/io/wrappers/ioformats.h"
#include "platform/encoding.h"
#include "platform/gdi/canvas/icon.h"
#include "platform/gdi/canvas/jpeg.h"
#include "platform/gdi/metafile/metafile.h"
#include "platform/gdi/canvas/pngimage.h"
#include "platform/sysutils.h"

namespace {

template <class T>
TGraphicFactory Make() {
  return [] { return std::unique_ptr<TGraphic>(std::make_unique<T>()); };
}

// A format read by one of the imaging library's readers.
TGraphicFactory Library(const char* kind, const char* className, TLibraryReader reader) {
  return [=] { return std::unique_ptr<TGraphic>(std::make_unique<TLibraryPicture>(kind, className, reader)); };
}

// The graphic class the format table's column names.
TGraphicFactory DecoderOf(TGalleryDecoder decoder) {
  switch (decoder) {
    case gdClassBitmap: return Make<TBitmap>();
    case gdClassIcon: return Make<TIcon>();
    case gdClassMetafile: return Make<TMetafile>();
    case gdClassJpeg: return Make<TJPEGImage>();
    case gdClassPng: return Make<TPngImage>();
    case gdTiff: return Library("TIFF", "TTiffPicture", &ReadTiffPicture);
    case gdFax: return Library("Fax", "TTiffPicture", &ReadTiffPicture);
    case gdEps: return Library("EPS", "TEpsPicture", &ReadEpsPicture);
    case gdPsd: return Library("PSD", "TPsdPicture", &ReadPsdPicture);
    case gdPcd: return Library("Photo-CD", "TPcdPicture", &ReadPcdPicture);
    case gdPsp: return Library("Paint Shop Pro", "TPspPicture", &ReadPspPicture);
    case gdNone: break;
  }
  return Make<TJPEGImage>();
}

}  // namespace

void TPictureFormatList::Register(std::string_view extension, std::string description, TGraphicFactory create) {
  if (Find(extension)) return;
  entries_.push_back(TEntry{std::string(extension), std::move(description), std::move(create)});
}

const TGraphicFactory* TPictureFormatList::Find(std::string_view extension) const {
  for (const TEntry& e : entries_)
    if (AnsiSameText(e.Extension, extension)) return &e.Create;
  return nullptr;
}

std::vector<std::string> TPictureFormatList::Extensions() const {
  std::vector<std::string> result;
  for (const TEntry& e : entries_) result.push_back(e.Extension);
  return result;
}

const TPictureFormatList& TPictureFormatList::Default() {
  static const TPictureFormatList list = [] {
    TPictureFormatList l;
    for (const TIOFormatRow& row : FormatTable())
      for (const TIOExtension& e : row.Extensions)
        if (e.Gallery != gdNone) l.Register(e.Ext, row.Name != nullptr ? row.Name : e.Ext, DecoderOf(e.Gallery));
    return l;
  }();
  return list;
}

std::string PictureExtension(std::string_view fileName) {
  size_t slash = fileName.rfind('/');
  std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "";
  return std::string(name.substr(dot + 1));
}

std::unique_ptr<TGraphic> CreateGraphicForFile(std::string_view fileName, const TPictureFormatList& formats) {
  if (const TGraphicFactory* create = formats.Find(PictureExtension(fileName))) return (*create)();
  return std::make_unique<TJPEGImage>();
}
