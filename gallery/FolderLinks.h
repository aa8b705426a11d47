// Whether the pages reach the thumbnail and display-image folders through
// their URL prefixes: a folder of its own whose prefix leads elsewhere
// leaves every link into it broken, which no browser would say.
#pragma once

#include <string>
#include <vector>

class TGallery;

// One warning text for each of the thumbnail and display-image folders
// that is set (`thumbs-dest-dir`, `img-dest-dir`) while its URL prefix,
// taken from the pages' folder (`dest-dir`), leads to another folder. The
// text names both settings, the URL a page would use and the prefix that
// would fit. A prefix that is no relative URL ("/pics", "https://...") is
// taken on trust; a gallery without pictures links to nothing.
std::vector<std::string> UnreachableFolderWarnings(const TGallery& gallery);
