#include "gallery/EnvironmentSettings.h"

#include <cstdint>
#include <cstdlib>

#include "gallery/MemoryBudget.h"
#include "imaging/model/core/imparallel.h"

namespace {

// The value of `name` when it is set and not empty (an empty value counts
// as not set, as it always has).
bool ValueOf(const char* name, std::string& value) {
  const char* v = std::getenv(name);
  if (v == nullptr || v[0] == 0) return false;
  value = v;
  return true;
}

}  // namespace

std::vector<std::string> EnvironmentSettingProblems() {
  std::vector<std::string> problems;
  std::string value;
  if (int64_t bytes = 0; ValueOf("QRCL_MEMORY", value) && !TMemoryBudget::ReadLimit(value, bytes))
    problems.push_back("QRCL_MEMORY=\"" + value +
                       "\" lässt sich nicht lesen; erlaubt ist eine ganze Zahl von Bytes größer als 0, auch mit K, "
                       "M oder G dahinter (etwa 512M oder 4G)");
  if (int32_t threads = 0; ValueOf("QRCL_THREADS", value) && !ReadThreadCount(value.c_str(), threads))
    problems.push_back("QRCL_THREADS=\"" + value +
                       "\" lässt sich nicht lesen; erlaubt ist eine ganze Zahl ab 1 (mehr als 256 zählen als 256)");
  return problems;
}
