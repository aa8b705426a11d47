#include "imaging/io/common/imdebuglog.h"

#include <cstdio>

#include "platform/formatting.h"
#include "platform/sysutils.h"

std::string DebugLogFileName;
TDateTime (*DebugLogClock)() = &Now;

void AppendDebugLog(const std::string& text) {
  if (DebugLogFileName.empty()) return;
  // Whoever names the log wants to know when it cannot be written.
  if (!AppendTimestampedLine(DebugLogFileName, text, DebugLogClock()))
    throw EInOutError("Cannot write the debug log \"" + DebugLogFileName + "\"");
}

bool AppendTimestampedLine(const std::string& fileName, const std::string& text, TDateTime when) {
  // The date and time as the user's locale writes them ("ddddd" is the
  // short date format, "tt" the long time format).
  const std::string line = FormatDateTime("ddddd", when) + " " + FormatDateTime("tt", when) + " : " + text + "\r\n";
  std::FILE* f = std::fopen(fileName.c_str(), "ab");
  if (!f) return false;
  bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  ok = std::fflush(f) == 0 && ok;
  return std::fclose(f) == 0 && ok;
}
