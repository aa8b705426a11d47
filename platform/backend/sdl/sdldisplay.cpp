#include "platform/backend/sdl/sdldisplay.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Xlib's display record, only passed through.
struct _XDisplay;

namespace {

// Xlib's record of a failed request (XErrorEvent), as its ABI lays it out,
// and the two error codes of a resource that is gone.
struct TXErrorEvent {
  int Type;
  _XDisplay* Display;
  unsigned long ResourceId;
  unsigned long Serial;
  unsigned char ErrorCode;
  unsigned char RequestCode;
  unsigned char MinorCode;
};
constexpr unsigned char kBadWindow = 3, kBadDrawable = 9;

using TIOErrorHandler = int (*)(_XDisplay*);
using TSetIOErrorHandler = TIOErrorHandler (*)(TIOErrorHandler);
using TErrorHandler = int (*)(_XDisplay*, TXErrorEvent*);
using TSetErrorHandler = TErrorHandler (*)(TErrorHandler);

// Filled when the handler is installed: the handler itself allocates nothing.
char displayName[256] = "";

int DisplayLost(_XDisplay*) {
  // What was printed before still reaches its reader; nothing else runs:
  // no exit handler, no destructor that would talk to the display.
  std::fflush(stdout);
  char line[400];
  const int n = std::snprintf(line, sizeof line, "%s: lost the connection to the display %s\n",
                              program_invocation_short_name, displayName);
  if (n > 0) {
    const ssize_t written = write(STDERR_FILENO, line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1);
    (void)written;
  }
  _exit(1);
}

// A request about a window or drawable that is already gone (the window
// manager's close and SDL's last messages to the window can cross) is no
// fault; any other failed request is said in one line. Neither ends the
// program, as Xlib's own handler would, with status 1, after the user
// closed the window.
int RequestFailed(_XDisplay*, TXErrorEvent* error) {
  if (error->ErrorCode == kBadWindow || error->ErrorCode == kBadDrawable) return 0;
  char line[200];
  const int n = std::snprintf(line, sizeof line, "%s: the display refused a request (error %u, request %u)\n",
                              program_invocation_short_name, static_cast<unsigned>(error->ErrorCode),
                              static_cast<unsigned>(error->RequestCode));
  if (n > 0) {
    const ssize_t written = write(STDERR_FILENO, line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1);
    (void)written;
  }
  return 0;
}

}  // namespace

void EndWhenDisplayIsLost(const char* videoDriver) {
  const char* driver = videoDriver;
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // SDL loads Xlib itself (at run time on most builds): the handler is set
  // in the copy it loaded, without linking Xlib here.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  auto set = reinterpret_cast<TSetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set != nullptr) {
    const char* name = std::getenv("DISPLAY");
    std::snprintf(displayName, sizeof displayName, "%s", name ? name : "");
    set(&DisplayLost);
  }
  if (auto setError = reinterpret_cast<TSetErrorHandler>(dlsym(xlib, "XSetErrorHandler"))) setError(&RequestFailed);
  // The handle is kept: the library stays loaded with SDL anyway.
}
