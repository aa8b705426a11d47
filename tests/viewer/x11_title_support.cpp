// Xlib's macros (None, Bool, Status...) stay in this file.
#include "tests/viewer/x11_title_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

std::vector<std::string> WindowManagerTitles(const std::string& display) {
  std::vector<std::string> titles;
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return titles;
  const Atom name = XInternAtom(x, "_NET_WM_NAME", False), utf8 = XInternAtom(x, "UTF8_STRING", False);
  Window rootBack = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(x, DefaultRootWindow(x), &rootBack, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* value = nullptr;
      if (XGetWindowProperty(x, children[i], name, 0, 4096, False, utf8, &type, &format, &items, &after, &value) ==
              Success &&
          value != nullptr && type == utf8 && format == 8)
        titles.emplace_back(reinterpret_cast<const char*>(value), items);
      if (value != nullptr) XFree(value);
    }
    if (children != nullptr) XFree(children);
  }
  XCloseDisplay(x);
  return titles;
}
