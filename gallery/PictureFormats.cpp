#include "gallery/PictureFormats.h"

#include "platform/encoding.h"
#include "platform/icon.h"
#include "platform/jpeg.h"
#include "platform/pngimage.h"
#include "platform/sysutils.h"

namespace {

// Stands for a listed format whose decoder the program does not have yet:
// loading raises, so the build reports the picture as unreadable and goes on.
class TUnreadableGraphic final : public TGraphic {
 public:
  explicit TUnreadableGraphic(std::string kind) : kind_(std::move(kind)) {}
  int32_t Width() const override { return 0; }
  int32_t Height() const override { return 0; }
  bool Empty() const override { return true; }
  void Draw(TCanvas&, const TRect&) const override {}
  void LoadFromStream(TStream&) override { throw EInvalidGraphic(kind_ + " pictures cannot be read yet"); }
  void SaveToStream(TStream&) const override { throw EInvalidGraphic(kind_ + " pictures cannot be written"); }
  const char* ClassName() const override { return "TUnreadableGraphic"; }

 private:
  std::string kind_;
};

template <class T>
TGraphicFactory Make() {
  return [] { return std::unique_ptr<TGraphic>(std::make_unique<T>()); };
}

TGraphicFactory Unreadable(const char* kind) {
  return [kind] { return std::unique_ptr<TGraphic>(std::make_unique<TUnreadableGraphic>(kind)); };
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
    l.Register("wmf", "Windows metafiles", Unreadable("WMF"));
    l.Register("emf", "Enhanced metafiles", Unreadable("EMF"));
    l.Register("jfif", "JPEG images", Make<TJPEGImage>());
    l.Register("jpg", "JPEG images", Make<TJPEGImage>());
    l.Register("jpe", "JPEG images", Make<TJPEGImage>());
    l.Register("jpeg", "JPEG images", Make<TJPEGImage>());
    l.Register("tiff", "TIFF images", Unreadable("TIFF"));
    l.Register("tif", "TIFF images", Unreadable("TIFF"));
    l.Register("fax", "Fax images", Unreadable("Fax"));
    l.Register("eps", "Encapsulated PostScript images", Unreadable("EPS"));
    l.Register("psd", "Photoshop images", Unreadable("PSD"));
    l.Register("pdd", "Photoshop images", Unreadable("PSD"));
    l.Register("pcd", "Kodak Photo-CD images", Unreadable("Photo-CD"));
    l.Register("psp", "Paint Shop Pro images", Unreadable("Paint Shop Pro"));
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
