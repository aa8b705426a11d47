// Generated file names of a gallery (index pages, and per picture a
// thumbnail, a display image and a page) and the URL form of a file name.
// Names are made once, recorded in the definition file and kept stable.
#pragma once

#include <cstdint>
#include <string>

class TGallery;
class TImageNode;

// File name of index page n (1-based), its unallowed characters ("/"
// among them) made "_" as in every generated name.
std::string IndexPageName(const TGallery& gallery, int32_t n);
// The number of index pages: one for all pictures when thumbs-per-page is
// 0 or less, else as many as the pictures fill.
int32_t IndexPageCount(const TGallery& gallery);
// The index page (2 and up) whose name is that of the first one, 0 when
// none: such settings would write two index pages to one file.
int32_t IndexPageClash(const TGallery& gallery);
// True for a name that can be no file's in a folder: empty, "." or "..".
bool IsNoFileName(const std::string& name);

// Fills and cleans the generated names of all pictures; `changed` tells
// whether any name changed. With `reset`, every name is made anew. No two
// outputs get one file: a name that another picture's output of the same
// kind, an output of another kind in the same folder or an index page has
// already is given anew ("-2" after a name made from the source's name).
void AssignFileNames(TGallery& gallery, bool& changed, bool reset);

// The largest running number found in the existing names of the kinds named
// by running number; 0 when there is none.
int32_t MaxUsedNumber(const TGallery& gallery);

// URL text of a file: prefix (leading "./" removed, trailing "/" ensured)
// and name (lower-cased when the gallery names in lower case), with the
// bytes 00-20, '"', '#', '&', '\'', '+', '?' and 7F-FF percent-encoded; a
// '%' is encoded in the name, and left as it stands in the prefix, which
// is used as the user wrote it. A quote other than 0 encloses the result,
// doubling quotes inside.
std::string MakeUrl(const TGallery& gallery, const std::string& prefix, const std::string& name, char quote = 0);
