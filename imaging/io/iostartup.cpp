#include "imaging/io/iostartup.h"

#include <memory>

#include "imaging/io/acquire/imdshow.h"
#include "imaging/io/acquire/imwia.h"
#include "imaging/io/imagingio.h"
#include "imaging/io/iodefaults.h"
#include "imaging/model/imdebuglog.h"

namespace detail {
namespace {
int startCount = 0;

// The format table is filled with the help of one component, created and
// freed here, so that every record's defaults come from a real component.
void FillFormatRegistrySlot() {
  auto io = std::make_unique<TImagingIO>();
  // SLOT(format table): fill the table of built-in formats here once it
  // exists.
}
}  // namespace
}  // namespace detail

void StartupImagingIO() {
  if (detail::startCount++ > 0) return;
  // The video and scanner objects have not started the object model yet.
  ShutdownAcquisition();
  // SLOT(lzw): install the library's GIF and TIFF LZW coders as the
  // process-wide defaults (InstallDefaultLzwCoders) once they exist.
  StartupIODefaults();
  detail::FillFormatRegistrySlot();
  // SLOT(avi): AVI reading starts uninitialised; nothing to do until it exists.
  TwainLogFileName.clear();
  // SLOT(download): load the internet download library here once downloads
  // exist; until then no download is possible.
}

void ShutdownImagingIO() {
  if (detail::startCount == 0 || --detail::startCount > 0) return;
  // SLOT(format table): free plug-in formats and the table.
  // SLOT(avi), SLOT(download): end AVI reading and unload the download
  // library once they exist.
  // The TWAIN log is opened for each line, so nothing stays open.
  DebugLogFileName.clear();
  TwainLogFileName.clear();
  ShutdownIODefaults();
  ShutdownAcquisition();
}

bool ImagingIOStarted() { return detail::startCount > 0; }

uint8_t GetWindowsVersionClass() { return 0; }
