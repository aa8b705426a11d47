#include "imaging/io/acquire/imwia.h"

#include "imaging/io/acquire/imdshow.h"
#include "imaging/io/common/imdebuglog.h"
#include "platform/sysutils.h"

std::string TwainLogFileName;

TIMWia::TIMWia(TImagingIO* Owner) : owner_(Owner) { EnsureOleInitialized(); }

TIMWia::~TIMWia() = default;

bool TIMWia::Acquire(int32_t Index, TIMBitmap& Bitmap) { return false; }

void TIMWia::DeviceEvent(TIMWiaEventKind Kind) {
  if (Kind != wiaeTreeUpdated && Kind != wiaeItemCreated && Kind != wiaeItemDeleted) return;
  LastWiaEvent = Kind;
  if (OnWiaEvent) OnWiaEvent(this);
}

void AppendTwainLog(const std::string& Text) {
  if (TwainLogFileName.empty()) return;
  if (!AppendTimestampedLine(TwainLogFileName, Text)) throw EInOutError("File access error: " + TwainLogFileName);
}

void ReleaseTwainState(TTwainShared& Shared, HWND OwnerWindow) {
  (void)OwnerWindow;
  if (Shared.ProxyWindow != 0) {
    AppendTwainLog("DestroyProxyWindow");
    // The proxy window belongs to the session's thread; its handle only
    // needs forgetting here.
    Shared.ProxyWindow = 0;
    AppendTwainLog("  DestroyProxyWindow : destroyed");
  }
  if (Shared.LibraryHandle != 0) {
    AppendTwainLog("IMTW_UnloadSourceManager");
    Shared.LibraryHandle = 0;
    Shared.EntryPoint = 0;
    AppendTwainLog("  IMTW_UnloadSourceManager : Unload OK");
  }
}
