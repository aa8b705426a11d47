// HTML text and page files: reading a template whole, writing a finished
// page, and turning gallery texts (UTF-8) into HTML that is plain ASCII while
// letting tags and entity references typed by the user pass through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TFolderSpellings;

// Largest template file that is read.
inline constexpr size_t kMaxTemplateFileSize = size_t{256} << 20;

// The file's bytes unchanged; empty for a missing file, for anything that is
// no regular file (a FIFO is never waited for) and for a file beyond
// kMaxTemplateFileSize. Raises EInOutError when the file cannot be read.
std::string LoadFileToString(const std::string& fileName);
// Reads a template whole into `text`. Returns why it cannot serve as one
// (German, e.g. "nicht gefunden", "ist ein Verzeichnis"), or "" when read.
std::string TryLoadTemplate(const std::string& fileName, std::string& text);
// Writes Text as the whole file through a temporary file renamed over the old
// one, so a failure leaves the old file whole; raises EInOutError. A file
// that holds these bytes already is not written again. Then gives the file
// its own spelling, through `spellings` when given (no folder scan per file).
void SaveStringToFile(const std::string& text, const std::string& fileName, TFolderSpellings* spellings = nullptr);

// Escapes a text for HTML, keeping tags (a "<" before "!", "/" or an ASCII
// letter opens one) and well-formed entity references. Code points
// U+00A0..U+00FF become their named entities, every other non-ASCII code
// point "&#N;" with N in decimal. A byte outside a well-formed UTF-8
// sequence counts as the Windows-1252 character it stands for.
std::string HtmlEncode(std::string_view text);
// `rest` is the text after an "&": true when it starts a named, decimal or
// hexadecimal reference (closed by ";" or cut off by the end of the text).
bool IsWellFormedReference(std::string_view rest);
// Escapes a text that comes from a picture file (EXIF and IPTC values)
// completely: no tag or reference passes; "<", ">", "&", both quotes and "#"
// (which the template engine would scan again) become references, and
// non-ASCII code points entities as in HtmlEncode.
std::string HtmlEscapeAll(std::string_view text);
// HtmlEncode, trimmed of characters up to 32, every line break made into
// "<br>" (or "<br />" with xhtml) followed by CR LF.
std::string HtmlEncodeMultiline(std::string_view text, bool xhtml);
