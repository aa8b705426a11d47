#include "platform/sysmetrics.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

std::mutex gLock;

std::map<int32_t, int32_t> DesktopMetrics() {
  return {{SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CXVSCROLL, 17},    {SM_CYHSCROLL, 17},
          {SM_CXBORDER, 1},    {SM_CYBORDER, 1},   {SM_SWAPBUTTON, 0},    {SM_CXDOUBLECLK, 4},
          {SM_CYDOUBLECLK, 4}, {SM_CXEDGE, 2},     {SM_CYEDGE, 2},        {SM_REMOTESESSION, 0}};
}

std::map<int32_t, int32_t> DesktopCaps() {
  return {{HORZRES, 1024}, {VERTRES, 768}, {BITSPIXEL, 24}, {PLANES, 1}, {LOGPIXELSX, 96}, {LOGPIXELSY, 96}};
}

std::map<int32_t, int32_t>& Metrics() {
  static std::map<int32_t, int32_t> metrics = DesktopMetrics();
  return metrics;
}

std::map<int32_t, int32_t>& Caps() {
  static std::map<int32_t, int32_t> caps = DesktopCaps();
  return caps;
}

std::function<int32_t()>& LanguageHook() {
  static std::function<int32_t()> hook;
  return hook;
}

int32_t LookUp(const std::map<int32_t, int32_t>& table, int32_t index) {
  auto it = table.find(index);
  return it == table.end() ? 0 : it->second;
}

int32_t CurrentLanguageId() {
  std::function<int32_t()> hook;
  {
    std::lock_guard<std::mutex> guard(gLock);
    hook = LanguageHook();
  }
  if (hook) return hook();
  const char* name = std::getenv("LC_ALL");
  if (!name || !*name) name = std::getenv("LC_MESSAGES");
  if (!name || !*name) name = std::getenv("LANG");
  return LanguageIdFromLocaleName(name);
}

}  // namespace

int32_t GetSystemMetrics(int32_t Index) {
  std::lock_guard<std::mutex> guard(gLock);
  return LookUp(Metrics(), Index);
}

void SetSystemMetric(int32_t Index, int32_t Value) {
  std::lock_guard<std::mutex> guard(gLock);
  Metrics()[Index] = Value;
}

void ResetSystemMetrics() {
  std::lock_guard<std::mutex> guard(gLock);
  Metrics() = DesktopMetrics();
}

int32_t GetDeviceCaps(uintptr_t, int32_t Index) {
  std::lock_guard<std::mutex> guard(gLock);
  return LookUp(Caps(), Index);
}

void SetDeviceCap(int32_t Index, int32_t Value) {
  std::lock_guard<std::mutex> guard(gLock);
  Caps()[Index] = Value;
}

void ResetDeviceCaps() {
  std::lock_guard<std::mutex> guard(gLock);
  Caps() = DesktopCaps();
}

int32_t LanguageIdFromLocaleName(const char* Name) {
  // Language codes of the locale names and the system's language ids.
  struct Entry {
    const char* code;
    int32_t primary;
  };
  static const Entry kLanguages[] = {
      {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A},
      {"fi", 0x0B}, {"fr", 0x0C}, {"it", 0x10}, {"ja", 0x11}, {"nl", 0x13}, {"pl", 0x15}, {"pt", 0x16},
      {"ru", 0x19}, {"sv", 0x1D}, {"fa", 0x29}};
  const int32_t english = 0x0409;
  if (!Name) return english;
  std::string name(Name);
  const size_t cut = name.find_first_of("_.@");
  const std::string code = name.substr(0, cut);
  for (const Entry& e : kLanguages) {
    if (code != e.code) continue;
    int32_t sub = 1;
    if (e.primary == 0x04) {
      // zh_TW and zh_HK write traditional characters.
      const std::string region = cut != std::string::npos && name[cut] == '_' ? name.substr(cut + 1, 2) : "";
      sub = (region == "TW" || region == "HK" || region == "MO") ? 1 : 2;
    }
    return e.primary | (sub << 10);
  }
  return english;
}

int32_t LocalePrimaryLanguage() { return CurrentLanguageId() & 0x3FF; }

void SetLocaleLanguageHook(std::function<int32_t()> LanguageId) {
  std::lock_guard<std::mutex> guard(gLock);
  LanguageHook() = std::move(LanguageId);
}

bool CpuHasMmx() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  return (d & (1u << 23)) != 0;
#else
  return false;
#endif
}
