#include "imaging/iocomponent/acquire/imtwain.h"

#include <cstdio>
#include <cstring>

#include "imaging/io/common/imdebuglog.h"
#include "platform/formatting.h"
#include "platform/gdi/canvas/runtimemodules.h"
#include "platform/sysutils.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"

std::string TwainLogFileName;
TDateTime (*TwainLogClock)() = &Now;

namespace detail {
namespace {

// The release steps run inside destructors, where an exception would end
// the program: a log error is told on standard error instead.
void LogReleaseStep(const std::string& text) {
  try {
    AppendTwainLog(text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "TWAIN log: %s\n", e.what());
  }
}

void SetText(char (&field)[34], const char* text) {
  std::memset(field, 0, sizeof field);
  std::strncpy(field, text, sizeof field - 1);
}

}  // namespace
}  // namespace detail

void AppendTwainLog(const std::string& Text) {
  if (TwainLogFileName.empty()) return;
  if (!AppendTimestampedLine(TwainLogFileName, Text, TwainLogClock()))
    throw EInOutError("File access error: " + TwainLogFileName);
}

TTwainShared::TTwainShared() = default;
TTwainShared::~TTwainShared() = default;

void InitTwainSession(TTwainSession& Session) {
  TTwainShared* shared = Session.Shared;
  Session = TTwainSession{};
  Session.Shared = shared;
  Session.State = 0;
  if (shared) {
    Session.LibraryHandle = shared->LibraryHandle;
    Session.EntryPoint = shared->EntryPoint;
  }
  TTwainIdentity& id = Session.AppId;
  id.Id = 0;
  id.MajorNum = 1;
  id.MinorNum = 0;
  id.Language = 13;  // English (USA)
  id.Country = 1;    // USA
  detail::SetText(id.Info, " ");
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 9;
  id.SupportedGroups = 3;  // control and image
  detail::SetText(id.Manufacturer, " ");
  detail::SetText(id.ProductFamily, " ");
  detail::SetText(id.ProductName, " ");
  // The platform's nearest to the active window is the focused one.
  Session.ActiveWindow = GetFocus();
}

void DestroyProxyWindow(TTwainSession& Session) {
  TTwainShared& shared = *Session.Shared;
  detail::LogReleaseStep("DestroyProxyWindow");
  if (IsWindow(shared.ProxyWindow) && shared.ProxyWindowObject &&
      shared.ProxyWindowObject->Handle() == shared.ProxyWindow)
    shared.ProxyWindowObject.reset();
  shared.ProxyWindow = 0;
  detail::LogReleaseStep("  DestroyProxyWindow : destroyed");
}

bool IMTW_UnloadSourceManager(TTwainSession& Session) {
  TTwainShared& shared = *Session.Shared;
  detail::LogReleaseStep("IMTW_UnloadSourceManager");
  FreeLibrary(static_cast<HMODULE>(shared.LibraryHandle));
  shared.LibraryHandle = 0;
  shared.EntryPoint = 0;
  Session.LibraryHandle = 0;
  Session.EntryPoint = 0;
  Session.State = 1;
  detail::LogReleaseStep("  IMTW_UnloadSourceManager : Unload OK");
  return Session.State == 1;
}

void ReleaseTwainState(TTwainShared& Shared, HWND OwnerWindow) {
  TTwainSession session;
  session.Shared = &Shared;
  InitTwainSession(session);
  session.OwnerWindow = OwnerWindow;
  session.Shared = &Shared;
  if (Shared.ProxyWindow != 0) DestroyProxyWindow(session);
  if (Shared.LibraryHandle != 0) IMTW_UnloadSourceManager(session);
}
