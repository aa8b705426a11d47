// fuzz-link: qrcl_platform
// Windows metafiles from memory: any bytes must load or be refused, and
// what loads must play onto a small raster without reading past a record
// or the object table.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/metafile.h"
#include "platform/sysutils.h"
#include "platform/fontengine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    SetFontEngine(CreateSyntheticFontEngine());
    return true;
  }();
  (void)once;
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TMetafile m;
  try {
    m.LoadFromStream(stream);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  if (m.Enhanced()) return 0;
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(64, 48);
  b.Canvas().StretchDraw(Rect(0, 0, 64, 48), m);
  return 0;
}
