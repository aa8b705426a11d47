#include "platform/ui/clipbrd.h"

#include <mutex>
#include <vector>

#include "platform/encoding.h"

namespace {
constexpr uint32_t kFirstRegisteredFormat = 0xC000;
constexpr uint32_t kLastRegisteredFormat = 0xFFFF;

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& Registry() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

uint32_t RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) return 0;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto& names = Registry();
  for (size_t i = 0; i < names.size(); ++i)
    if (AnsiSameText(names[i], name)) return kFirstRegisteredFormat + static_cast<uint32_t>(i);
  // The number range of registered formats ends at 0xFFFF; past it the
  // system refuses with 0.
  if (kFirstRegisteredFormat + names.size() > kLastRegisteredFormat) return 0;
  names.push_back(name);
  return kFirstRegisteredFormat + static_cast<uint32_t>(names.size() - 1);
}

std::string GetClipboardFormatName(uint32_t format) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto& names = Registry();
  if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= names.size()) return {};
  return names[format - kFirstRegisteredFormat];
}

bool OpenClipboard() { return false; }

void CloseClipboard() {}
