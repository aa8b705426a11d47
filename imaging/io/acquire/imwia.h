// The scanner side of acquisition on this platform: a WIA holder whose
// device list is always empty (there is no image acquisition service to ask)
// and whose transfers fail, and the release of a TWAIN session, which finds
// no source manager or proxy window to free. Both keep the state and events
// the I/O component relies on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/model/core/imdefs.h"
#include "platform/ui/messages.h"
#include "platform/tobject.h"

class TIMBitmap;
class TImagingIO;

// Percentage of a transfer; answer false to stop it.
using TIMWiaProgressEvent = std::function<bool(int32_t Percent)>;
using TIMWiaNotifyEvent = std::function<void(TObject* Sender)>;

// Device events a WIA holder tells about (LastWiaEvent).
enum TIMWiaEventKind : uint8_t { wiaeNone = 0, wiaeTreeUpdated = 1, wiaeItemCreated = 2, wiaeItemDeleted = 3 };

class TIMWia : public TObject {
 public:
  explicit TIMWia(TImagingIO* Owner);
  ~TIMWia() override;

  TImagingIO* Owner() const { return owner_; }
  // No device manager exists on this platform.
  bool HasDeviceManager() const { return false; }
  // Names of the devices found: always none.
  const std::vector<std::string>& Devices() const { return devices_; }
  int32_t DeviceCount() const { return static_cast<int32_t>(devices_.size()); }
  // Transfers an image from device Index into Bitmap: fails (false) without
  // touching the bitmap, since there is no device.
  bool Acquire(int32_t Index, TIMBitmap& Bitmap);
  // A device event as the service would report it (1 tree updated, 2 item
  // created, 3 item deleted); other values change nothing.
  void DeviceEvent(TIMWiaEventKind Kind);

  TIMWiaProgressEvent OnProgress;
  TIMWiaNotifyEvent OnWiaEvent;
  TIMWiaEventKind LastWiaEvent = wiaeNone;

 private:
  TImagingIO* owner_;
  std::vector<std::string> devices_;
};

// The state a component's TWAIN sessions share: the loaded source manager,
// its entry point and the proxy window; 0 means none. Nothing on this
// platform loads a source manager, so all three stay 0.
struct TTwainShared {
  uintptr_t LibraryHandle = 0;
  uintptr_t EntryPoint = 0;
  HWND ProxyWindow = 0;
};

// Name of the TWAIN log; empty switches it off.
extern std::string TwainLogFileName;
// Appends "date time : Text" to the TWAIN log. Raises EInOutError when the
// named file cannot be written.
void AppendTwainLog(const std::string& Text);
// Frees what the shared state holds (proxy window, source manager), logging
// each step, and clears those fields. Nothing to do when all are 0.
void ReleaseTwainState(TTwainShared& Shared, HWND OwnerWindow);
