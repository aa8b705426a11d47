#include "gallery/PictureFormats.h"

#include <cstdint>

#include "gallery/PictureReaders.h"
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

// How the gallery decodes a picture of an extension.
enum TDecoder : uint8_t {
  gdClassBitmap,    // the class library's bitmap
  gdClassIcon,      // the class library's icon
  gdClassMetafile,  // the class library's metafile
  gdClassJpeg,      // the class library's JPEG graphic
  gdClassPng,       // the class library's PNG graphic
  gdTiff,           // the library's TIFF reader, first page
  gdFax,            // the same, reporting its files as fax images
  gdEps,            // the TIFF preview of a binary EPS file
  gdPsd,            // the merged image of a PSD file
  gdPcd,            // the base image of a Photo-CD file
  gdPsp,            // the composite image of a Paint Shop Pro file
};

// The gallery's formats: each extension with the decoder that reads it, in
// the order the list is filled.
struct TGalleryFormat {
  const char* Extension;
  const char* Description;
  TDecoder Decoder;
};
constexpr TGalleryFormat kGalleryFormats[] = {
    {"tif", "TIFF Bitmap", gdTiff},
    {"tiff", "TIFF Bitmap", gdTiff},
    {"fax", "TIFF Bitmap", gdFax},
    {"jpg", "JPEG Bitmap", gdClassJpeg},
    {"jpeg", "JPEG Bitmap", gdClassJpeg},
    {"jpe", "JPEG Bitmap", gdClassJpeg},
    {"jfif", "JPEG Bitmap", gdClassJpeg},
    {"bmp", "Windows Bitmap", gdClassBitmap},
    {"dib", "Windows Bitmap", gdClassBitmap},
    {"rle", "Windows Bitmap", gdClassBitmap},
    {"ico", "Windows Icon", gdClassIcon},
    {"png", "Portable Network Graphics", gdClassPng},
    {"wmf", "Windows Metafile", gdClassMetafile},
    {"emf", "Enhanced Windows Metafile", gdClassMetafile},
    {"eps", "Encapsulated PostScript", gdEps},
    {"psd", "Photoshop PSD", gdPsd},
    {"pdd", "Photoshop PSD", gdPsd},
    {"pcd", "Photo-CD", gdPcd},
    {"psp", "Paint Shop Pro", gdPsp},
};

TGraphicFactory DecoderOf(TDecoder decoder) {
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
    for (const TGalleryFormat& f : kGalleryFormats) l.Register(f.Extension, f.Description, DecoderOf(f.Decoder));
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
