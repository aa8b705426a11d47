#include "platform/clipbrd.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/encoding.h"
#include "platform/globalmem.h"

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

struct TClipboardState {
  std::mutex Mutex;
  bool Open = false;
  HWND Opener = 0;
  HWND Owner = 0;
  int32_t BusyOpens = 0;
  // The blocks belong to the clipboard: freed on replacement and emptying.
  std::map<uint32_t, TGlobalHandle> Blocks;
  TDesktopTextClipboard Desktop;
  std::string Exchanged;  // the text last put to or taken from the desktop
};

TClipboardState& Clipboard() {
  static TClipboardState state;
  return state;
}

// A handle the global-memory table knows (a zero-size block counts).
bool IsLiveBlock(HGLOBAL block) {
  if (GlobalLock(block) == nullptr) return false;
  GlobalUnlock(block);
  return true;
}

// Takes the desktop's text when another program put new text there.
void TakeDesktopText(TClipboardState& c) {
  std::string text;
  if (!c.Desktop.Get || !c.Desktop.Get(text) || text == c.Exchanged) return;
  c.Exchanged = text;
  TGlobalHandle block = TGlobalHandle::Alloc(GMEM_MOVEABLE, text.size() + 1);
  uint8_t* bytes = block.Lock();
  if (!bytes) return;
  std::copy(text.begin(), text.end(), bytes);
  bytes[text.size()] = 0;
  block.Unlock();
  c.Blocks.clear();
  c.Owner = 0;
  c.Blocks[CF_TEXT] = std::move(block);
}

void GiveDesktopText(TClipboardState& c, HGLOBAL block) {
  if (!c.Desktop.Put) return;
  const uint8_t* bytes = GlobalLock(block);
  if (!bytes) return;
  const size_t size = GlobalSize(block);
  size_t length = 0;
  while (length < size && bytes[length] != 0) ++length;
  c.Exchanged.assign(reinterpret_cast<const char*>(bytes), length);
  GlobalUnlock(block);
  c.Desktop.Put(c.Exchanged);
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

bool OpenClipboard(HWND owner) {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  if (c.BusyOpens > 0) {
    --c.BusyOpens;
    return false;
  }
  if (c.Open) return c.Opener == owner;
  c.Open = true;
  c.Opener = owner;
  TakeDesktopText(c);
  return true;
}

bool CloseClipboard() {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  if (!c.Open) return false;
  c.Open = false;
  c.Opener = 0;
  return true;
}

bool EmptyClipboard() {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  if (!c.Open) return false;
  c.Blocks.clear();
  c.Owner = c.Opener;
  return true;
}

HGLOBAL SetClipboardData(uint32_t format, HGLOBAL block) {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  if (!c.Open || format == 0 || !IsLiveBlock(block)) return 0;
  auto found = c.Blocks.find(format);
  // The same block again stays as it is: freeing the old one would free it.
  if (found != c.Blocks.end() && found->second.Handle() == block) return block;
  // One block under two formats would be freed twice.
  for (const auto& [kept, held] : c.Blocks)
    if (held.Handle() == block) return 0;
  c.Blocks[format] = TGlobalHandle(block);
  if (format == CF_TEXT) GiveDesktopText(c, block);
  return block;
}

HGLOBAL GetClipboardData(uint32_t format) {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  if (!c.Open) return 0;
  auto found = c.Blocks.find(format);
  return found == c.Blocks.end() ? 0 : found->second.Handle();
}

bool IsClipboardFormatAvailable(uint32_t format) {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  return c.Blocks.count(format) != 0;
}

int32_t CountClipboardFormats() {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  return static_cast<int32_t>(c.Blocks.size());
}

HWND GetClipboardOwner() {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  return c.Owner;
}

HWND GetOpenClipboardWindow() {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  return c.Open ? c.Opener : 0;
}

void SetDesktopTextClipboard(TDesktopTextClipboard desktop) {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  c.Desktop = std::move(desktop);
  c.Exchanged.clear();
}

void SetClipboardBusyForOpens(int32_t opens) {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  c.BusyOpens = opens > 0 ? opens : 0;
}

void ResetClipboard() {
  TClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.Mutex);
  c.Open = false;
  c.Opener = 0;
  c.Owner = 0;
  c.BusyOpens = 0;
  c.Blocks.clear();
}
