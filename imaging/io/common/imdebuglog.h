// The imaging library's debug log: a file to which some routines append one
// line per step when its name is set. Nothing in this program sets the
// name, so logging costs one empty-string test.
#pragma once

#include <string>

#include "platform/datetime.h"

// Name of the log file; empty (the default) switches logging off.
extern std::string DebugLogFileName;
// The time the debug log writes (the current time; tests fix it).
extern TDateTime (*DebugLogClock)();

// Appends the date in the short date format and the time in the long time
// format of the process's formats, " : " and `text` as one line, and
// flushes it. A file that cannot be opened or written raises EInOutError.
void AppendDebugLog(const std::string& text);

// Appends the same kind of line, stamped `when`, to the named file; false
// when the file cannot be opened or written. The other logs of the library
// use it.
bool AppendTimestampedLine(const std::string& fileName, const std::string& text, TDateTime when);
