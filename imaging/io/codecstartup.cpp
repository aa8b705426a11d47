#include "imaging/io/codecstartup.h"

#include "imaging/io/common/imdebuglog.h"
#include "imaging/io/gif/giflzw.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/model/colour/imicc.h"

namespace {
int startCount = 0;
}  // namespace

void StartupImagingCodecs() {
  if (startCount++ > 0) return;
  // The TIFF and GIF LZW coders become the process-wide defaults before
  // any parameter object copies them.
  InstallDefaultLzwCoders(&TiffLzwDecompress, &TiffLzwCompress, &GifLzwDecode, &GifLzwEncode);
  // The defaults: temporary folder, format table, resolution, CMYK and
  // quantizer switches, metafile limit.
  StartupIODefaults();
}

void ShutdownImagingCodecs() {
  if (startCount == 0 || --startCount > 0) return;
  // The CMYK conversion's two profiles and their transforms.
  FreeCmykProfiles();
  DebugLogFileName.clear();
  // Plug-ins, the format table and the defaults.
  ShutdownIODefaults();
}
