// The display control unit's start and end: the screen facts every view
// reads, the library's default resolution and the shared NOT pen.
#include "imaging/view/display/imagingview.h"

#include "imaging/view/display/imagingview_paint.h"
#include "imaging/view/display/impsdlayers.h"
#include "imaging/view/display/imviewcursors.h"
#include "platform/sysmetrics.h"

TIMViewUnitState& ViewUnit() {
  static TIMViewUnitState state;
  return state;
}

void StartupImagingView() {
  TIMViewUnitState& u = ViewUnit();
  u.ScreenBitsPerPixel = GetDeviceCaps(0, BITSPIXEL);
  u.RemoteSession = GetSystemMetrics(SM_REMOTESESSION) != 0;
  u.ScreenLogPixelsX = GetDeviceCaps(0, LOGPIXELSX);
  u.ScreenLogPixelsY = GetDeviceCaps(0, LOGPIXELSY);
  u.DefaultDpiX = 300;
  u.DefaultDpiY = 300;
  u.HasMmx = CpuHasMmx();
  u.CxEdge = GetSystemMetrics(SM_CXEDGE);
  u.CyEdge = GetSystemMetrics(SM_CYEDGE);
  u.CxBorder = GetSystemMetrics(SM_CXBORDER);
  u.CyBorder = GetSystemMetrics(SM_CYBORDER);
  u.CyHScroll = GetSystemMetrics(SM_CYHSCROLL);
  u.CxVScroll = GetSystemMetrics(SM_CXVSCROLL);
  u.Msimg32Loaded = false;
  u.GridZoom = 400;
  u.NotPen = std::make_unique<TPen>();
  u.NotPen->Mode = pmNot;
  u.NotPen->Style = psSolid;
  u.NotPen->Width = 1;
  InstallPsdViewHooks();
  u.Started = true;
}

void ShutdownImagingView() {
  TIMViewUnitState& u = ViewUnit();
  u.NotPen.reset();
  // A failing release of the gradient module must not stop the shutdown.
  if (u.Msimg32Loaded) {
    try {
      ReleaseGradientFill();
    } catch (...) {
    }
    u.Msimg32Loaded = false;
  }
  RemovePsdViewHooks();
  ReleaseViewCursors();
  u.Started = false;
}
