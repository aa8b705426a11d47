// Picture files with chosen metadata for the metadata tests: a tiny JPEG
// written from bytes, with EXIF and IPTC added through exiv2's writing API
// (which only tests use).
#pragma once

#include <functional>
#include <string>

#include "gallery_test_support.h"  // TempDir, ReadWholeFile, WriteWholeFile

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

// An 8x8 gray baseline JPEG without metadata.
std::string BareJpegBytes();

// Writes the bare JPEG to path, then lets fill set its EXIF and IPTC data and
// writes them into the file.
void WriteJpegWithMetadata(const std::string& path,
                           const std::function<void(Exiv2::ExifData&, Exiv2::IptcData&)>& fill);
