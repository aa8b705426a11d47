// Source picture names between the definition file and the disk. The file
// is UTF-8 text, while a Linux file name is any bytes: a picture copied
// from an old system may be named in Latin-1 or Windows-1252 ("caf\xE9.jpg").
// Such a name is written into the file as its Windows-1252 reading, which
// is text ("café.jpg"), and the reader finds the file by those bytes again
// when no file has the text as its name.
#pragma once

#include <string>

// The name to open for the text of a <filename>: the text itself when a
// file of that name exists or the text is plain ASCII; else, when the text
// can be written in single bytes (Windows-1252, or Latin-1 for U+0080 to
// U+009F) and a file of those bytes exists, those bytes; else the text.
std::string DiskNameOfSource(const std::string& text);

// The text a <filename> holds for a source name: the name when it is
// UTF-8, else the Windows-1252 reading of its bytes (which DiskNameOfSource
// takes back to them).
std::string TextOfSourceName(const std::string& name);
