// The gallery definition file: UTF-8 XML with the root element "quillory"
// and the sections head, data and binary. The reader is tolerant (elements in
// any order); the writer produces one fixed layout with CR LF line ends.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"

class TGallery;
class TImageNode;
class TXmlParser;

// Receives the text of a problem that does not stop loading (a mini-thumbnail
// that is dropped, for example).
using TLoadWarningEvent = std::function<void(const std::string& text)>;

// Reads the file into a gallery made with the profile defaults. The value
// of a text element is its text with the tags of the elements in it as
// written (markup for the page); such content is kept as written for the
// rewrite (TKeptContent). False when
// the file cannot be read (no regular file, larger than kMaxDocumentSize,
// UTF-16 or UTF-32, empty), or its first element is not "quillory" (the
// model is then untouched); `failure` (when given) then receives why, in
// German, as the rest of a sentence that begins with the file's name ("ist
// in UTF-16 gespeichert; ..."). What XML allows before the first element
// (an XML declaration or none, blanks, comments, processing instructions,
// a DOCTYPE) may stand there. Bytes that are no UTF-8 are read as
// Windows-1252 characters, with one warning. Sets the gallery's
// DefinitionFileName.
// A file that is not well-formed is read as far as sense can be made of it
// (a bare "&" stays an "&", an element left open is closed where an element
// around it ends, an <image> begun inside another ends the other); each
// such place is one warning with its line and column, and `recoveries`
// (when given) receives their number. Writing such a file back would make
// every guess permanent, so callers leave it alone when the number is not 0.
// A picture whose block lacks a name of its outputs (a <dest-thumb-filename>
// removed by hand) takes the name it recorded last; `namesFromRecord` (when
// given) tells whether one did: the file is worth writing back, so that it
// holds the name again.
// Once `interrupted` (when given) is set, reading stops at the next part of
// the file and the result is false (a stop request is acted on at once,
// however large the file).
bool LoadGallery(TGallery& gallery, const std::string& fileName, const TLoadWarningEvent& onWarning = {},
                 int64_t* recoveries = nullptr, std::string* failure = nullptr, bool* namesFromRecord = nullptr,
                 const std::atomic<bool>* interrupted = nullptr);

// Writes the whole file to a temporary file beside it and renames that over
// the original, so a failure never leaves a truncated definition file.
// Raises EInOutError on failure.
void SaveGallery(const TGallery& gallery, const std::string& fileName);
// The same, but only over the file `stamp` describes (the one that was
// read, or written last): when the file on disk was replaced, edited or
// removed since, it is left alone and the result is false. After a save
// `stamp` describes the new file as written, so a change made right after
// it is seen by the next save. Raises EInOutError on failure. `afterRename`
// (when given) is called the moment the new file has its name.
bool SaveGalleryOver(const TGallery& gallery, const std::string& fileName, TFileStamp& stamp,
                     const std::function<void()>& afterRename = {});

// The whole file's text as SaveGallery writes it.
std::string GalleryXml(const TGallery& gallery);
// One image block / one mini-thumbnail block (empty without one), with line ends.
std::string ImageNodeXml(const TImageNode& node, int32_t index);
std::string MiniThumbnailXml(const TImageNode& node, int32_t index);

// True when every picture's display image and thumbnail exist and their
// sizes are recorded: the precondition of the HTML-only build.
bool HasPictureInfo(const TGallery& gallery);

// A picture that fails that precondition: its 0-based position, its source
// file and what it lacks (German).
struct TMissingPictureInfo {
  int32_t Index = 0;
  std::string Filename;
  std::string Reason;
};
// Every such picture, in gallery order; empty when HasPictureInfo holds.
std::vector<TMissingPictureInfo> MissingPictureInfo(const TGallery& gallery);
