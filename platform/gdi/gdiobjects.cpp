#include "platform/gdi/gdiobjects.h"

#include "platform/gdi/gdibitmaps.h"
#include "platform/gdi/gdidc.h"
#include "platform/gdi/gdiregions.h"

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
