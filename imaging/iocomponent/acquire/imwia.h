// The scanner holder of an I/O component: it makes the device manager
// (on the scanner library, SANE), registers for the manager's three device
// events, lists the scanners and scans one picture from a chosen one. Its
// unit start-up registers the manager class; its shutdown ends the scanner
// library and the object model when they were started.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imaging/iocomponent/acquire/imtwain.h"
#include "imaging/iocomponent/acquire/wiadevmgr.h"
#include "platform/tobject.h"

class TIMBitmap;
class TImagingIO;
class TIMWia;

// Percentage of a transfer; answer false to stop it.
using TIMWiaProgressEvent = std::function<bool(int32_t Percent)>;
using TIMWiaNotifyEvent = std::function<void(TObject* Sender)>;

// Device events a WIA holder tells about (LastWiaEvent).
enum TIMWiaEventKind : uint8_t { wiaeNone = 0, wiaeTreeUpdated = 1, wiaeItemCreated = 2, wiaeItemDeleted = 3 };

// Receives one registered event kind for a TIMWia. The manager holds it as
// long as the registration lasts, which may be longer than the TIMWia: the
// holder clears the back reference before it goes, and an event arriving
// after that returns at once. The lock makes the holder wait for an event
// being delivered before it goes on being destroyed.
class TWiaEventCallBack final : public TIMComObject, public IIMWiaEventCallback {
 public:
  explicit TWiaEventCallBack(TIMWia* Wia) : wia_(Wia) {}

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  uint32_t AddRef() override { return TIMComObject::AddRef(); }
  uint32_t Release() override { return TIMComObject::Release(); }
  // Always S_OK.
  HRESULT ImageEventCallback(const TGUID* EventGUID, const std::string& EventDescription, const std::string& DeviceID,
                             const std::string& DeviceDescription, uint32_t DeviceType,
                             const std::string& FullItemName, uint32_t* EventType, uint32_t Reserved) override;
  // Forgets the TIMWia (which is being destroyed).
  void Detach();
  TIMWia* Wia();

 private:
  std::recursive_mutex lock_;
  TIMWia* wia_;
};

class TIMWia : public TObject {
 public:
  // Starts the object model once, makes the device manager (none when its
  // class is absent or cannot start) and, with one, registers item created,
  // item deleted and tree updated, in that order.
  explicit TIMWia(TImagingIO* Owner);
  // Detaches the callbacks, ends the registrations, releases the manager,
  // then frees the owned objects.
  ~TIMWia() override;
  TIMWia(const TIMWia&) = delete;
  TIMWia& operator=(const TIMWia&) = delete;

  TImagingIO* Owner() const { return owner_; }
  bool HasDeviceManager() const { return DeviceManager != nullptr; }
  // Names of the scanners the manager last found (empty without one).
  const std::vector<std::string>& Devices();
  int32_t DeviceCount() { return static_cast<int32_t>(Devices().size()); }
  // Reads the device list again; changes arrive as device events.
  bool RefreshDevices();
  // Scans one picture from device Index into Bitmap with the owner's scanner
  // settings (device defaults without an owner). False, with Bitmap
  // unchanged and LastError set, when there is no such device, the scan
  // fails or OnProgress answered false.
  bool Acquire(int32_t Index, TIMBitmap& Bitmap);
  // A device event (1 tree updated, 2 item created, 3 item deleted): sets
  // LastWiaEvent and calls OnWiaEvent; other values change nothing.
  void DeviceEvent(TIMWiaEventKind Kind);

  IIMWiaDevMgr* DeviceManager = nullptr;
  TIMWiaProgressEvent OnProgress;
  TIMWiaNotifyEvent OnWiaEvent;
  // Written by the thread that delivers events.
  std::atomic<uint8_t> LastWiaEvent{wiaeNone};
  // Why the last Acquire failed ("" after a scan that worked).
  std::string LastError;
  // The resolution of the last picture scanned, in dots per inch (0 when
  // the device did not say).
  double LastDpiX = 0;
  double LastDpiY = 0;
  // Objects the holder owns: a list freed first to last, then one more.
  std::vector<std::unique_ptr<TObject>> Objects;
  std::unique_ptr<TObject> OwnedObject;
  // Kept for the holder's shape; nothing reads them.
  TIMWiaNotifyEvent OnSecondEvent;
  bool Flag1 = true;
  bool Flag2 = false;
  std::string Text;
  uint8_t Byte = 0;
  int32_t Value1 = 0;
  int32_t Value2 = 0;

 private:
  TImagingIO* owner_;
  std::vector<std::string> devices_;
  IIMUnknown* registrations_[3] = {nullptr, nullptr, nullptr};
  TWiaEventCallBack* callbacks_[3] = {nullptr, nullptr, nullptr};
};

// The unit's start-up, before the I/O unit: the object model is not
// started yet, the scanner manager class is registered (nothing opened).
void StartupWiaUnit();
// The unit's shutdown: ends the scanner library when a manager started it,
// removes the class and undoes the object model's start once when it was
// made.
void ShutdownWiaUnit();
