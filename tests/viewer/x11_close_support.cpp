// Xlib's macros (None, Bool, Status...) stay in this file.
#include "tests/viewer/x11_close_support.h"

#include <X11/Xlib.h>

bool PressCloseButton(const std::string& display, const std::string& title) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  const Window root = DefaultRootWindow(x);
  Window rootBack = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  bool sent = false;
  if (XQueryTree(x, root, &rootBack, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && !sent; ++i) {
      char* name = nullptr;
      if (XFetchName(x, children[i], &name) == 0 || name == nullptr) continue;
      const bool match = std::string(name).rfind(title, 0) == 0;
      XFree(name);
      if (!match) continue;
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = children[i];
      e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
      e.xclient.data.l[1] = CurrentTime;
      sent = XSendEvent(x, children[i], False, NoEventMask, &e) != 0;
    }
    if (children != nullptr) XFree(children);
  }
  XCloseDisplay(x);
  return sent;
}
