// The body the WMF and EMF player fuzz targets share: any bytes must load or
// be refused, and a metafile of the wanted kind must play onto a small raster
// without reading past a record or the object table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/metafile/metafile.h"
#include "platform/sysutils.h"

inline int PlayMetafileInput(const uint8_t* data, size_t size, bool enhanced) {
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
  if (m.Enhanced() != enhanced) return 0;
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(64, 48);
  b.Canvas().StretchDraw(Rect(0, 0, 64, 48), m);
  return 0;
}
