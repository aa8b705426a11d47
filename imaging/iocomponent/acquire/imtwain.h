// The release of a component's TWAIN state and the TWAIN log. Nothing in
// this library loads a TWAIN source manager or makes its proxy window, so a
// release normally finds nothing to do; when a state does hold them, each
// step is undone and written to the log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/datetime.h"
#include "platform/handles.h"

// A window of the window system (platform/ui/messages.h).
class TWindowHandle;

// The state a component's TWAIN sessions share: the loaded source manager
// (a handle of the run-time module table), its entry point and the proxy
// window; 0 means none. ProxyWindowObject owns the proxy window when one was
// made, so destroying it destroys the window.
struct TTwainShared {
  uintptr_t LibraryHandle = 0;
  uintptr_t EntryPoint = 0;
  HWND ProxyWindow = 0;
  std::unique_ptr<TWindowHandle> ProxyWindowObject;
  // Made and destroyed where the window's class is known.
  TTwainShared();
  ~TTwainShared();
};

// An application's identity as TWAIN sources see it (the standard record's
// fields; each text a single space followed by zero bytes).
struct TTwainIdentity {
  uint32_t Id = 0;
  uint16_t MajorNum = 0;
  uint16_t MinorNum = 0;
  uint16_t Language = 0;
  uint16_t Country = 0;
  char Info[34] = {};
  uint16_t ProtocolMajor = 0;
  uint16_t ProtocolMinor = 0;
  uint32_t SupportedGroups = 0;
  char Manufacturer[34] = {};
  char ProductFamily[34] = {};
  char ProductName[34] = {};
};

// One TWAIN session as a release sees it. State 1: no source manager loaded.
struct TTwainSession {
  int32_t State = 0;
  uintptr_t LibraryHandle = 0;
  uintptr_t EntryPoint = 0;
  TTwainIdentity AppId;
  TTwainShared* Shared = nullptr;
  HWND ActiveWindow = 0;
  HWND OwnerWindow = 0;
  int32_t Flags = 0;
  int32_t Counter = 0;
};

// Name of the TWAIN log; empty switches it off.
extern std::string TwainLogFileName;
// The clock the log lines are stamped with (tests fix it).
extern TDateTime (*TwainLogClock)();
// Appends "short date long time : Text" (the process-wide date and time
// formats) to the log and flushes it; nothing when no log is named. Raises
// EInOutError when the named file cannot be written.
void AppendTwainLog(const std::string& Text);

// A fresh session: state 0, the shared state's handles, our identity, the
// window that has the focus now.
void InitTwainSession(TTwainSession& Session);
// Destroys the shared proxy window when it is still a window, clears its
// handle, logging before and after.
void DestroyProxyWindow(TTwainSession& Session);
// Frees the shared source-manager module, clears its handle and entry
// point and sets state 1, logging before and after; true at state 1.
bool IMTW_UnloadSourceManager(TTwainSession& Session);
// Frees what the shared state holds, each step logged. Runs in destructors:
// a log that cannot be written is reported on standard error and the
// release goes on. Nothing happens (and nothing is logged) when all is 0.
void ReleaseTwainState(TTwainShared& Shared, HWND OwnerWindow);
