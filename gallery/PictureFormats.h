// The list of picture file formats the gallery reads: each extension names
// the graphic class that decodes such a file into something a 24-bit bitmap
// can be made of (the class library's graphics, or the reader of the imaging
// library's format table row), and whether the gallery reads the file's
// metadata. Extensions the list does not hold are read as JPEG.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/canvas/graphics.h"

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

class TPictureFormatList {
 public:
  // Adds `extension` (without ".") for the graphics `create` makes. The first
  // registration of an extension wins; later ones are ignored. Extensions are
  // compared without regard to letter case.
  void Register(std::string_view extension, std::string description, TGraphicFactory create);
  // The entry for an extension, or nullptr when the list has none.
  const TGraphicFactory* Find(std::string_view extension) const;
  std::vector<std::string> Extensions() const;

  // The list the program reads with, filled on first use: bmp, rle and dib
  // (TBitmap); ico (TIcon); wmf and emf (TMetafile); jfif, jpg, jpe and jpeg
  // (TJPEGImage); png (TPngImage); and through the imaging library's
  // readers (TLibraryPicture) tiff, tif and fax (TIFF, first page), eps (its
  // TIFF preview), psd and pdd (the merged image), pcd (the base image) and
  // psp (the composite image).
  static const TPictureFormatList& Default();

 private:
  struct TEntry {
    std::string Extension;
    std::string Description;
    TGraphicFactory Create;
  };
  std::vector<TEntry> entries_;
};

// The extension that chooses a picture's decoder: the text after the last
// "." of the file name (not of the folder part); "" when the name has none.
std::string PictureExtension(std::string_view fileName);

// A new, empty graphic of the class that reads `fileName`: the list's entry
// for its extension, else TJPEGImage.
std::unique_ptr<TGraphic> CreateGraphicForFile(std::string_view fileName,
                                               const TPictureFormatList& formats = TPictureFormatList::Default());

// Whether the decoder of files with this extension (without ".", letter
// case ignored) reads the whole file into memory before it decodes, so
// that the file's bytes are held beside the picture: JPEG (and every
// extension the list does not hold), PNG, the metafiles, EPS (its preview)
// and Paint Shop Pro. The TIFF, PSD, Photo-CD, bitmap and icon readers read
// through the file.
bool DecoderHoldsFile(std::string_view extension);

// Whether the gallery reads the EXIF and IPTC metadata of files with this
// extension (without ".", letter case ignored): jpg, jpeg, jpe, tif, tiff
// and nef.
bool ReadsPictureMetadata(std::string_view extension);
