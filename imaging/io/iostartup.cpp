#include "imaging/io/iostartup.h"

#include <memory>

#include "imaging/io/acquire/imdshow.h"
#include "imaging/io/acquire/imwia.h"
#include "imaging/io/imagingio.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/common/imdebuglog.h"
#include "imaging/io/gif/giflzw.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/model/colour/imicc.h"

namespace detail {
namespace {
int startCount = 0;

// One component is created and freed while the format table is filled, as
// the library has always done it, so that a first component has been made
// (and its parts checked) before any program uses one.
void MakeAndFreeOneComponent() { auto io = std::make_unique<TImagingIO>(); }
}  // namespace
}  // namespace detail

void StartupImagingIO() {
  if (detail::startCount++ > 0) return;
  // The video and scanner objects have not started the object model yet.
  ShutdownAcquisition();
  // The TIFF and GIF LZW coders become the process-wide defaults before
  // any parameter object copies them.
  InstallDefaultLzwCoders(&TiffLzwDecompress, &TiffLzwCompress, &GifLzwDecode, &GifLzwEncode);
  // The defaults: temporary folder, format table, resolution, CMYK and
  // quantizer switches, metafile limit.
  StartupIODefaults();
  detail::MakeAndFreeOneComponent();
  // AVI reading and the download library start on their first use.
  TwainLogFileName.clear();
}

void ShutdownImagingIO() {
  if (detail::startCount == 0 || --detail::startCount > 0) return;
  // The CMYK conversion's two profiles and their transforms.
  FreeCmykProfiles();
  // AVI files are closed by their components; the download library
  // stays loaded for the process.
  // The TWAIN log is opened for each line, so nothing stays open.
  DebugLogFileName.clear();
  TwainLogFileName.clear();
  // Plug-ins, the format table and the defaults.
  ShutdownIODefaults();
  ShutdownAcquisition();
}

bool ImagingIOStarted() { return detail::startCount > 0; }

uint8_t GetWindowsVersionClass() { return 0; }
