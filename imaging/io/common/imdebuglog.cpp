#include "imaging/io/common/imdebuglog.h"

#include <cstdio>

#include "platform/datetime.h"

std::string DebugLogFileName;

void AppendDebugLog(const std::string& text) {
  if (DebugLogFileName.empty()) return;
  std::FILE* f = std::fopen(DebugLogFileName.c_str(), "ab");
  if (!f) return;
  uint16_t year, month, day, hour, minute, second, msec;
  const TDateTime now = Now();
  DecodeDate(now, year, month, day);
  DecodeTime(now, hour, minute, second, msec);
  std::fprintf(f, "%04u-%02u-%02u %02u:%02u:%02u : %s\r\n", year, month, day, hour, minute, second, text.c_str());
  std::fflush(f);
  std::fclose(f);
}
