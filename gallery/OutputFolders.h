// The folders a build writes into, made before the build starts: a folder
// that cannot be made or written to is reported once, with the system's
// reason, rather than once for every page and picture that would go there.
#pragma once

#include <string>
#include <vector>

class TGallery;

// Makes the page folder and, when `pictures` (any mode but pages only), the
// thumbnail and display-image folders. Returns one message for each folder
// that cannot be made ("Cannot create folder ...: Not a directory") or
// written to ("Cannot write to folder ...: Read-only file system"), each
// folder once; empty when the build can write everything.
std::vector<std::string> PrepareOutputFolders(const TGallery& gallery, bool pictures);
