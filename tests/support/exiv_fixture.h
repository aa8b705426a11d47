// Puts EXIF and IPTC data into an existing picture file through exiv2, for
// tests whose fixtures need metadata written by a library nobody here wrote.
#pragma once

#include <functional>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace test_support {

// Replaces the EXIF and IPTC data of the file at `path` with what `fill`
// puts into empty containers.
inline void SetExivMetadata(const std::string& path,
                            const std::function<void(Exiv2::ExifData&, Exiv2::IptcData&)>& fill) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  Exiv2::ExifData exif;
  Exiv2::IptcData iptc;
  fill(exif, iptc);
  image->setExifData(exif);
  image->setIptcData(iptc);
  image->writeMetadata();
}

}  // namespace test_support

#pragma GCC diagnostic pop
