#include "imaging/iocomponent/iostartup.h"

#include <memory>

#include "imaging/iocomponent/acquire/imdshow.h"
#include "imaging/iocomponent/acquire/imwia.h"
#include "imaging/io/codecstartup.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/iocomponent/wrappers/iooutsideinstall.h"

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
  // JPEG 2000 and camera raw files are read through the format table's
  // outside-library record, filled before the registry is made from it.
  InstallOutsideLibraryCodecs();
  // The codecs' side: default LZW coders, the format table's registry, the
  // process-wide defaults the codecs read.
  StartupImagingCodecs();
  detail::MakeAndFreeOneComponent();
  // AVI reading and the download library start on their first use.
  TwainLogFileName.clear();
}

void ShutdownImagingIO() {
  if (detail::startCount == 0 || --detail::startCount > 0) return;
  // AVI files are closed by their components; the download library
  // stays loaded for the process.
  // The TWAIN log is opened for each line, so nothing stays open.
  TwainLogFileName.clear();
  // The CMYK profiles, the debug log, plug-ins, the format table and the
  // defaults.
  ShutdownImagingCodecs();
  ShutdownAcquisition();
}

bool ImagingIOStarted() { return detail::startCount > 0; }

uint8_t GetWindowsVersionClass() { return 0; }
