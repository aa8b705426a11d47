#include "gallery/PictureFormats.h"

#include "gallery/PictureReaders.h"
#include "platform/encoding.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/jpeg.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/pngimage.h"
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
    l.Register("bmp", "Bitmaps", Make<TBitmap>());
    l.Register("rle", "Run-length encoded bitmaps", Make<TBitmap>());
    l.Register("dib", "Device-independent bitmaps", Make<TBitmap>());
    l.Register("ico", "Icons", Make<TIcon>());
    l.Register("wmf", "Windows metafiles", Make<TMetafile>());
    l.Register("emf", "Enhanced metafiles", Make<TMetafile>());
    l.Register("jfif", "JPEG images", Make<TJPEGImage>());
    l.Register("jpg", "JPEG images", Make<TJPEGImage>());
    l.Register("jpe", "JPEG images", Make<TJPEGImage>());
    l.Register("jpeg", "JPEG images", Make<TJPEGImage>());
    const auto tiff = Library("TIFF", "TTiffPicture", &ReadTiffPicture);
    l.Register("tiff", "TIFF images", tiff);
    l.Register("tif", "TIFF images", tiff);
    l.Register("fax", "Fax images", Library("Fax", "TTiffPicture", &ReadTiffPicture));
    l.Register("eps", "Encapsulated PostScript images", Library("EPS", "TEpsPicture", &ReadEpsPicture));
    const auto psd = Library("PSD", "TPsdPicture", &ReadPsdPicture);
    l.Register("psd", "Photoshop images", psd);
    l.Register("pdd", "Photoshop images", psd);
    l.Register("pcd", "Kodak Photo-CD images", Library("Photo-CD", "TPcdPicture", &ReadPcdPicture));
    l.Register("psp", "Paint Shop Pro images", Library("Paint Shop Pro", "TPspPicture", &ReadPspPicture));
    l.Register("png", "Portable network graphics", Make<TPngImage>());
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
