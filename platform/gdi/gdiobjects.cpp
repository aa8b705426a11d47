#include "platform/gdi/gdiobjects.h"

#include "platform/gdi/gdiregions.h"

bool DeleteObject(HGDIOBJ object) {
  switch (HandleKind(object)) {
    case THandleKind::Region: return DeleteRegionHandle(object);
    default: return false;
  }
}
