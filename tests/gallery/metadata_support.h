// Picture files with chosen metadata for the metadata tests: a tiny JPEG
// written from bytes, with EXIF and IPTC added through exiv2's writing API
// (which only tests use).
#pragma once

#include <functional>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TTestFolder {
 public:
  TTestFolder();
  ~TTestFolder();
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// An 8x8 gray baseline JPEG without metadata.
std::string BareJpegBytes();
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

// Writes the bare JPEG to path, then lets fill set its EXIF and IPTC data and
// writes them into the file.
void WriteJpegWithMetadata(const std::string& path,
                           const std::function<void(Exiv2::ExifData&, Exiv2::IptcData&)>& fill);
