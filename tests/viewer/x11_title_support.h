// The titles of an X server's top-level windows as window managers show
// them: the _NET_WM_NAME property (UTF-8), not the legacy WM_NAME.
#pragma once

#include <string>
#include <vector>

// The _NET_WM_NAME of each top-level window of `display` that has one;
// nothing when the server cannot be reached.
std::vector<std::string> WindowManagerTitles(const std::string& display);
