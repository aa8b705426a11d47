// A window manager's close button, pressed on a window of an X server.
#pragma once

#include <string>

// Sends WM_DELETE_WINDOW (as a window manager does when its close button is
// pressed) to the top-level window of `display` whose title starts with
// `title`. False when there is no such window or the server cannot be
// reached.
bool PressCloseButton(const std::string& display, const std::string& title);
