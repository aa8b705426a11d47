// fuzz-link: qrcl_platform
// Feeds arbitrary bytes to TIcon's .ico loader and draws what loads onto a
// small bitmap: a bad file must raise EInvalidGraphic, never read or write
// outside its buffers.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/gdi/canvas/icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream;
  InputToStream(stream, data, size);
  TIcon icon;
  try {
    icon.LoadFromStream(stream);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(40, 40);
  target.Canvas().Draw(-3, 5, icon);
  target.Canvas().StretchDraw(Rect(0, 0, 17, 9), icon);
  TMemoryStream out;
  icon.SaveToStream(out);
  return 0;
}
