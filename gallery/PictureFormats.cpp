#include "gallery/PictureFormats.h"

#include <cstdint>

#include "gallery/PictureReaders.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iofilekinds.h"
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

// How the gallery decodes a picture of an extension.
enum TDecoder : uint8_t {
  gdNone,           // not a picture format of the list (its metadata only)
  gdClassBitmap,    // the class library's bitmap
  gdClassIcon,      // the class library's icon
  gdClassMetafile,  // the class library's metafile
  gdClassJpeg,      // the class library's JPEG graphic
  gdClassPng,       // the class library's PNG graphic
  gdTable,          // the reader of the imaging library's format table row
  gdEps,            // the TIFF preview of a binary EPS file
  gdPsdMerged,      // the merged image of a PSD file, without the layers
};

// The gallery's formats: each extension with the decoder that reads it, in
// the order the list is filled. A format the imaging library reads is a row
// naming its file kind (the first page of a TIFF, the base image of a
// Photo-CD, the composite of a Paint Shop Pro file),
// with the name that messages give it and the class name its graphic
// reports. Metadata: the gallery reads the file's EXIF and IPTC metadata.
struct TGalleryFormat {
  const char* Extension;
  const char* Description;
  TDecoder Decoder;
  bool Metadata = false;
  int32_t Kind = ioUnknown;
  const char* Label = nullptr;
  const char* ClassName = nullptr;
};
constexpr TGalleryFormat kGalleryFormats[] = {
    {"tif", "TIFF Bitmap", gdTable, true, ioTIFF, "TIFF", "TTiffPicture"},
    {"tiff", "TIFF Bitmap", gdTable, true, ioTIFF, "TIFF", "TTiffPicture"},
    {"fax", "TIFF Bitmap", gdTable, false, ioTIFF, "Fax", "TTiffPicture"},
    {"jpg", "JPEG Bitmap", gdClassJpeg, true},
    {"jpeg", "JPEG Bitmap", gdClassJpeg, true},
    {"jpe", "JPEG Bitmap", gdClassJpeg, true},
    {"jfif", "JPEG Bitmap", gdClassJpeg},
    {"bmp", "Windows Bitmap", gdClassBitmap},
    {"dib", "Windows Bitmap", gdClassBitmap},
    {"rle", "Windows Bitmap", gdClassBitmap},
    {"ico", "Windows Icon", gdClassIcon},
    {"png", "Portable Network Graphics", gdClassPng},
    {"wmf", "Windows Metafile", gdClassMetafile},
    {"emf", "Enhanced Windows Metafile", gdClassMetafile},
    {"eps", "Encapsulated PostScript", gdEps, false, ioUnknown, "EPS", "TEpsPicture"},
    // The merged image alone: the library's PSD load also takes a lone
    // layer's transparency, which the gallery's pictures never had.
    {"psd", "Photoshop PSD", gdPsdMerged, false, ioUnknown, "PSD", "TPsdPicture"},
    {"pdd", "Photoshop PSD", gdPsdMerged, false, ioUnknown, "PSD", "TPsdPicture"},
    {"pcd", "Photo-CD", gdTable, false, ioPCD, "Photo-CD", "TPcdPicture"},
    {"psp", "Paint Shop Pro", gdTable, false, ioPSP, "Paint Shop Pro", "TPspPicture"},
    // Nikon raw files are read as JPEG, as every extension the list does not
    // hold; their metadata are read.
    {"nef", nullptr, gdNone, true},
};

const TGalleryFormat* FindFormat(std::string_view extension) {
  for (const TGalleryFormat& f : kGalleryFormats)
    if (AnsiSameText(f.Extension, extension)) return &f;
  return nullptr;
}

// A graphic that reads through one of the gallery's own readers.
TGraphicFactory Own(const TGalleryFormat& f, TLibraryReader reader) {
  const std::string label = f.Label;
  const char* className = f.ClassName;
  return [=] { return std::unique_ptr<TGraphic>(std::make_unique<TLibraryPicture>(label, className, reader)); };
}

// A graphic that reads through the reader of the format table's row.
TGraphicFactory TableReader(const TGalleryFormat& f) {
  const TIOFormatRow* row = FindFormatRow(f.Kind);
  const TIOHookReader read = row != nullptr ? row->Reader : nullptr;
  TLibraryReader reader = [read](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                                 std::unique_ptr<TIMMask>& m) {
    if (read == nullptr) {
      SetAborting(pr);
      return;
    }
    read(s, b, p, pr, m, false);
  };
  return Own(f, std::move(reader));
}

TGraphicFactory DecoderOf(const TGalleryFormat& f) {
  switch (f.Decoder) {
    case gdNone: break;
    case gdClassBitmap: return Make<TBitmap>();
    case gdClassIcon: return Make<TIcon>();
    case gdClassMetafile: return Make<TMetafile>();
    case gdClassJpeg: return Make<TJPEGImage>();
    case gdClassPng: return Make<TPngImage>();
    case gdTable: return TableReader(f);
    case gdEps: return Own(f, &ReadEpsPicture);
    case gdPsdMerged: return Own(f, &ReadPsdMergedPicture);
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
    for (const TGalleryFormat& f : kGalleryFormats)
      if (f.Decoder != gdNone) l.Register(f.Extension, f.Description, DecoderOf(f));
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

bool DecoderHoldsFile(std::string_view extension) {
  const TGalleryFormat* f = FindFormat(extension);
  if (f == nullptr) return true;  // read as JPEG
  switch (f->Decoder) {
    case gdClassJpeg:
    case gdClassPng:
    case gdClassMetafile:
    case gdEps:
      return true;
    case gdTable:
      return f->Kind == ioPSP;
    default:
      return false;
  }
}

bool ReadsPictureMetadata(std::string_view extension) {
  const TGalleryFormat* f = FindFormat(extension);
  return f != nullptr && f->Metadata;
}
