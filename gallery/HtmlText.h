// HTML text and page files: reading a template whole, writing a finished
// page, and turning gallery texts (UTF-8) into HTML that is plain ASCII while
// letting tags and entity references typed by the user pass through.
#pragma once

#include <string>
#include <string_view>

// The file's bytes unchanged; empty for a missing file or a short read.
// Raises EInOutError when an existing file cannot be opened or read.
std::string LoadFileToString(const std::string& fileName);
// Writes Text as the whole file (replacing it); raises EInOutError.
void SaveStringToFile(const std::string& text, const std::string& fileName);

// Escapes a text for HTML, keeping tags (a "<" before "!", "/" or an ASCII
// letter opens one) and well-formed entity references. Code points
// U+00A0..U+00FF become their named entities, every other non-ASCII code
// point "&#N;" with N in decimal. A byte outside a well-formed UTF-8
// sequence counts as the Windows-1252 character it stands for.
std::string HtmlEncode(std::string_view text);
// `rest` is the text after an "&": true when it starts a named, decimal or
// hexadecimal reference (closed by ";" or cut off by the end of the text).
bool IsWellFormedReference(std::string_view rest);
// HtmlEncode, trimmed of characters up to 32, every line break made into
// "<br>" (or "<br />" with xhtml) followed by CR LF.
std::string HtmlEncodeMultiline(std::string_view text, bool xhtml);
