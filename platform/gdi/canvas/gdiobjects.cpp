#include "platform/gdi/canvas/gdiobjects.h"

#include "platform/gdi/canvas/gdibitmaps.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/gdiregions.h"

bool DeleteObject(HGDIOBJ object) {
  switch (HandleKind(object)) {
    case THandleKind::Region: return DeleteRegionHandle(object);
    case THandleKind::Bitmap: return DeleteBitmapHandle(object);
    case THandleKind::Pen:
    case THandleKind::Brush:
    case THandleKind::Font: return DeleteGdiObjectHandle(object);
    default: return false;
  }
}
