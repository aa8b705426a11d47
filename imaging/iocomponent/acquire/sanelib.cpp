#include "imaging/iocomponent/acquire/sanelib.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/sharedlibrary.h"

namespace detail {
namespace {

std::mutex& StartMutex() {
  static std::mutex m;
  return m;
}
bool started = false;

// The scanner library is loaded when it is first started, not linked: it
// brings USB, XML and Unicode libraries along, which a program that never
// scans (the viewer showing a picture) should not load when it starts.
#define QRCL_SANE_NAME(major) "libsane.so." #major
#define QRCL_SANE_SONAME(major) QRCL_SANE_NAME(major)
struct TSaneEntries {
  decltype(&::sane_init) init = nullptr;
  decltype(&::sane_exit) exit = nullptr;
  decltype(&::sane_get_devices) get_devices = nullptr;
  decltype(&::sane_open) open = nullptr;
  decltype(&::sane_close) close = nullptr;
  decltype(&::sane_get_option_descriptor) get_option_descriptor = nullptr;
  decltype(&::sane_control_option) control_option = nullptr;
  decltype(&::sane_get_parameters) get_parameters = nullptr;
  decltype(&::sane_start) start = nullptr;
  decltype(&::sane_read) read = nullptr;
  decltype(&::sane_cancel) cancel = nullptr;
  decltype(&::sane_strstatus) strstatus = nullptr;
};

// The entry points, or null when the library or one of them is missing;
// loaded once (under the start lock, by SaneStartup).
const TSaneEntries* LoadSane() {
  static const TSaneEntries* loaded = []() -> const TSaneEntries* {
    void* library = OpenSharedLibrary(QRCL_SANE_SONAME(SANE_CURRENT_MAJOR));
    if (!library) return nullptr;
    static TSaneEntries entries;
    const bool all = ResolveEntry(library, "sane_init", entries.init) && ResolveEntry(library, "sane_exit", entries.exit) &&
                     ResolveEntry(library, "sane_get_devices", entries.get_devices) &&
                     ResolveEntry(library, "sane_open", entries.open) && ResolveEntry(library, "sane_close", entries.close) &&
                     ResolveEntry(library, "sane_get_option_descriptor", entries.get_option_descriptor) &&
                     ResolveEntry(library, "sane_control_option", entries.control_option) &&
                     ResolveEntry(library, "sane_get_parameters", entries.get_parameters) &&
                     ResolveEntry(library, "sane_start", entries.start) && ResolveEntry(library, "sane_read", entries.read) &&
                     ResolveEntry(library, "sane_cancel", entries.cancel) &&
                     ResolveEntry(library, "sane_strstatus", entries.strstatus);
    return all ? &entries : nullptr;
  }();
  return loaded;
}

// The loaded library's entry points: only called once a start succeeded,
// which needed them all.
const TSaneEntries& Sane() { return *LoadSane(); }

std::string StatusText(const char* what, SANE_Status status) {
  return std::string(what) + ": " + Sane().strstatus(status);
}

// The option of that name, looked up afresh each time: setting one option
// may rebuild the others.
SANE_Int FindOption(SANE_Handle h, const char* name, const SANE_Option_Descriptor*& desc) {
  desc = nullptr;
  const SANE_Option_Descriptor* first = Sane().get_option_descriptor(h, 0);
  SANE_Int count = 0;
  if (!first || first->type != SANE_TYPE_INT || Sane().control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) !=
                                                   SANE_STATUS_GOOD)
    return -1;
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = Sane().get_option_descriptor(h, i);
    if (d && d->name && std::strcmp(d->name, name) == 0) {
      desc = d;
      return i;
    }
  }
  return -1;
}

// True when the option exists, is switched on and may be set.
SANE_Int SettableOption(SANE_Handle h, const char* name, const SANE_Option_Descriptor*& desc) {
  const SANE_Int n = FindOption(h, name, desc);
  if (n < 0 || !SANE_OPTION_IS_ACTIVE(desc->cap) || !SANE_OPTION_IS_SETTABLE(desc->cap)) return -1;
  return n;
}

// Sets a single number option (integer or fixed point) to `value`; a
// negative `value` with `largest` takes the top of the option's range.
// Absent options are left alone (true); a refused value answers false.
bool SetNumber(SANE_Handle h, const char* name, double value, std::string& error, bool largest = false) {
  const SANE_Option_Descriptor* desc;
  const SANE_Int n = SettableOption(h, name, desc);
  if (n < 0) return true;
  if (desc->size != static_cast<SANE_Int>(sizeof(SANE_Word))) return true;
  SANE_Word word;
  if (largest && value < 0) {
    if (desc->constraint_type != SANE_CONSTRAINT_RANGE || !desc->constraint.range) return true;
    word = desc->constraint.range->max;
  } else if (desc->type == SANE_TYPE_FIXED || desc->type == SANE_TYPE_INT) {
    // Fixed point holds 16 integer bits; anything past either type's range
    // is no setting a device could take.
    const double limit = desc->type == SANE_TYPE_FIXED ? 32767.0 : static_cast<double>(INT_MAX);
    if (!(std::fabs(value) < limit)) {
      error = std::string("value out of range for ") + name;
      return false;
    }
    word = desc->type == SANE_TYPE_FIXED ? SANE_FIX(value) : static_cast<SANE_Word>(std::lround(value));
  } else {
    return true;
  }
  const SANE_Status status = Sane().control_option(h, n, SANE_ACTION_SET_VALUE, &word, nullptr);
  if (status != SANE_STATUS_GOOD) {
    error = StatusText((std::string("setting ") + name).c_str(), status);
    return false;
  }
  return true;
}

// The value of a single number option; false when the device lacks it or
// it is switched off.
bool GetNumber(SANE_Handle h, const char* name, double& value) {
  const SANE_Option_Descriptor* desc;
  const SANE_Int n = FindOption(h, name, desc);
  if (n < 0 || !SANE_OPTION_IS_ACTIVE(desc->cap) || desc->size != static_cast<SANE_Int>(sizeof(SANE_Word)) ||
      (desc->type != SANE_TYPE_INT && desc->type != SANE_TYPE_FIXED))
    return false;
  SANE_Word word = 0;
  if (Sane().control_option(h, n, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD) return false;
  value = desc->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
  return true;
}

bool OffersString(const SANE_Option_Descriptor* desc, const char* value) {
  if (desc->constraint_type != SANE_CONSTRAINT_STRING_LIST || !desc->constraint.string_list) return true;
  for (const SANE_String_Const* s = desc->constraint.string_list; *s; ++s)
    if (std::strcmp(*s, value) == 0) return true;
  return false;
}

// Sets a text option to the first of `choices` the device offers; true
// with `chosen` empty when it offers none of them or lacks the option.
bool SetString(SANE_Handle h, const char* name, std::initializer_list<const char*> choices, std::string& chosen,
               std::string& error) {
  chosen.clear();
  const SANE_Option_Descriptor* desc;
  const SANE_Int n = SettableOption(h, name, desc);
  if (n < 0 || desc->type != SANE_TYPE_STRING || desc->size <= 0) return true;
  for (const char* choice : choices) {
    if (!OffersString(desc, choice)) continue;
    std::vector<char> value(static_cast<size_t>(desc->size), '\0');
    if (std::strlen(choice) >= value.size()) continue;
    std::memcpy(value.data(), choice, std::strlen(choice));
    const SANE_Status status = Sane().control_option(h, n, SANE_ACTION_SET_VALUE, value.data(), nullptr);
    if (status != SANE_STATUS_GOOD) {
      error = StatusText((std::string("setting ") + name).c_str(), status);
      return false;
    }
    chosen = choice;
    return true;
  }
  return true;
}

bool AreaInMillimetres(SANE_Handle h) {
  const SANE_Option_Descriptor* desc;
  return SettableOption(h, SANE_NAME_SCAN_TL_X, desc) >= 0 && desc->unit == SANE_UNIT_MM;
}

bool ApplyRequest(SANE_Handle h, const TScanRequest& r, std::string& error) {
  // The mode first: it decides which depths and options the device offers.
  int32_t depth = r.Depth;
  if (r.Mode != scmDefault) {
    std::string chosen;
    bool ok = true;
    if (r.Mode == scmLineArt) {
      ok = SetString(h, SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_LINEART}, chosen, error);
      if (ok && chosen.empty()) {
        // Devices without a line-art mode scan it as 1-bit gray.
        ok = SetString(h, SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_GRAY}, chosen, error);
        if (ok && !chosen.empty() && depth == 0) depth = 1;
      }
    } else {
      ok = SetString(h, SANE_NAME_SCAN_MODE,
                     {r.Mode == scmGray ? SANE_VALUE_SCAN_MODE_GRAY : SANE_VALUE_SCAN_MODE_COLOR}, chosen, error);
    }
    if (!ok) return false;
  }
  if (depth > 0 && !SetNumber(h, SANE_NAME_BIT_DEPTH, depth, error)) return false;
  if (r.ResolutionX > 0) {
    if (!SetNumber(h, SANE_NAME_SCAN_RESOLUTION, r.ResolutionX, error)) return false;
    if (!SetNumber(h, SANE_NAME_SCAN_X_RESOLUTION, r.ResolutionX, error)) return false;
    const double y = r.ResolutionY > 0 ? r.ResolutionY : r.ResolutionX;
    if (!SetNumber(h, SANE_NAME_SCAN_Y_RESOLUTION, y, error)) return false;
  }
  if (r.AreaSet && AreaInMillimetres(h)) {
    // Edges the device does not count in millimetres are left at its own.
    if (!SetNumber(h, SANE_NAME_SCAN_TL_X, std::max(0.0, r.LeftMm), error)) return false;
    if (!SetNumber(h, SANE_NAME_SCAN_TL_Y, std::max(0.0, r.TopMm), error)) return false;
    if (!SetNumber(h, SANE_NAME_SCAN_BR_X, r.RightMm, error, true)) return false;
    if (!SetNumber(h, SANE_NAME_SCAN_BR_Y, r.BottomMm, error, true)) return false;
  }
  return true;
}

class TSaneSession final : public TScanSession {
 public:
  explicit TSaneSession(SANE_Handle h) : handle_(h) {}
  ~TSaneSession() override {
    End();
    Sane().close(handle_);
  }

  bool StartFrame(TScanFrameParams& params, std::string& error) override {
    SANE_Status status = Sane().start(handle_);
    running_ = true;
    if (status != SANE_STATUS_GOOD) {
      error = StatusText("starting the scan", status);
      return false;
    }
    SANE_Parameters p{};
    status = Sane().get_parameters(handle_, &p);
    if (status != SANE_STATUS_GOOD) {
      error = StatusText("reading the scan parameters", status);
      return false;
    }
    params.Format = static_cast<int32_t>(p.format);
    params.LastFrame = p.last_frame != SANE_FALSE;
    params.BytesPerLine = p.bytes_per_line;
    params.PixelsPerLine = p.pixels_per_line;
    params.Lines = p.lines;
    params.Depth = p.depth;
    return true;
  }

  int64_t Read(uint8_t* buffer, size_t size, std::string& error) override {
    const SANE_Int ask = static_cast<SANE_Int>(std::min<size_t>(size, INT32_MAX));
    // A blocking read may still answer with no bytes now and then; a device
    // that keeps doing so is stuck.
    for (int idle = 0; idle < kMaxIdleReads; ++idle) {
      SANE_Int got = 0;
      const SANE_Status status = Sane().read(handle_, buffer, ask, &got);
      if (status == SANE_STATUS_EOF) return 0;
      if (status != SANE_STATUS_GOOD) {
        error = StatusText("reading the scan", status);
        return -1;
      }
      if (got < 0 || got > ask) {
        error = "the scanner library returned an impossible byte count";
        return -1;
      }
      if (got > 0) return got;
    }
    error = "the scanner sends no data";
    return -1;
  }

  void End() override {
    if (running_) Sane().cancel(handle_);
    running_ = false;
  }

  bool Resolution(double& x, double& y) override {
    // Separate horizontal and vertical resolutions win over the common one.
    double common = 0;
    const bool hasCommon = GetNumber(handle_, SANE_NAME_SCAN_RESOLUTION, common);
    if (!GetNumber(handle_, SANE_NAME_SCAN_X_RESOLUTION, x)) x = common;
    if (!GetNumber(handle_, SANE_NAME_SCAN_Y_RESOLUTION, y)) y = hasCommon ? common : x;
    return x > 0 && y > 0;
  }

 private:
  static constexpr int kMaxIdleReads = 100000;
  SANE_Handle handle_;
  bool running_ = false;
};

}  // namespace
}  // namespace detail

bool SaneStartup() {
  std::lock_guard lock(detail::StartMutex());
  if (!detail::started) {
    SANE_Int version = 0;
    detail::started = detail::LoadSane() && detail::Sane().init(&version, nullptr) == SANE_STATUS_GOOD;
  }
  return detail::started;
}

void SaneShutdown() {
  std::lock_guard lock(detail::StartMutex());
  if (detail::started) detail::Sane().exit();
  detail::started = false;
}

bool SaneStarted() {
  std::lock_guard lock(detail::StartMutex());
  return detail::started;
}

bool SaneListDevices(std::vector<TScanDeviceInfo>& Devices) {
  Devices.clear();
  if (!SaneStarted()) return false;
  const SANE_Device** list = nullptr;
  if (detail::Sane().get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list) return false;
  auto text = [](SANE_String_Const s) { return s ? std::string(s) : std::string(); };
  for (const SANE_Device** d = list; *d; ++d)
    Devices.push_back({text((*d)->name), text((*d)->vendor), text((*d)->model), text((*d)->type)});
  return true;
}

std::unique_ptr<TScanSession> SaneOpenScan(const std::string& DeviceName, const TScanRequest& Request,
                                           std::string& Error) {
  if (!SaneStarted()) {
    Error = "the scanner library is not started";
    return nullptr;
  }
  SANE_Handle h = nullptr;
  const SANE_Status status = detail::Sane().open(DeviceName.c_str(), &h);
  if (status != SANE_STATUS_GOOD || !h) {
    Error = detail::StatusText(("opening " + DeviceName).c_str(), status);
    return nullptr;
  }
  auto session = std::make_unique<detail::TSaneSession>(h);
  if (!detail::ApplyRequest(h, Request, Error)) return nullptr;
  return session;
}
