#include "imaging/io/common/imdebuglog.h"

#include <cstdio>

#include "platform/datetime.h"
#include "platform/sysutils.h"

std::string DebugLogFileName;

void AppendDebugLog(const std::string& text) {
  if (DebugLogFileName.empty()) return;
  // Whoever names the log wants to know when it cannot be written.
  if (!AppendTimestampedLine(DebugLogFileName, text))
    throw EInOutError("Cannot write the debug log \"" + DebugLogFileName + "\"");
}

bool AppendTimestampedLine(const std::string& fileName, const std::string& text) {
  std::FILE* f = std::fopen(fileName.c_str(), "ab");
  if (!f) return false;
  uint16_t year, month, day, hour, minute, second, msec;
  const TDateTime now = Now();
  DecodeDate(now, year, month, day);
  DecodeTime(now, hour, minute, second, msec);
  const bool written =
      std::fprintf(f, "%04u-%02u-%02u %02u:%02u:%02u : %s\r\n", year, month, day, hour, minute, second, text.c_str()) > 0;
  const bool flushed = std::fflush(f) == 0;
  return std::fclose(f) == 0 && written && flushed;
}
