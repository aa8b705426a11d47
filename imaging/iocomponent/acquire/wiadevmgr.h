// The scanner device manager: the interface the WIA holder talks to, its
// event identifiers and callback interface, and the class made on the
// scanner library (SANE) that the library's start-up registers. Identifiers
// are our own; the interfaces carry only the methods the holder calls, plus
// a few of ours (refresh, device names, acquire).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/iocomponent/acquire/comobj.h"
#include "imaging/iocomponent/acquire/scanjob.h"

class TIMBitmap;
struct TScanDeviceInfo;

extern const TGUID CLSID_WiaDevMgr;
extern const TGUID IID_IIMWiaDevMgr;
extern const TGUID IID_IIMWiaEventCallback;
// Device events a manager reports.
extern const TGUID WIA_EVENT_ITEM_CREATED;
extern const TGUID WIA_EVENT_ITEM_DELETED;
extern const TGUID WIA_EVENT_TREE_UPDATED;

// Receives device events; the manager holds a reference while registered.
class IIMWiaEventCallback : public virtual IIMUnknown {
 public:
  virtual HRESULT ImageEventCallback(const TGUID* EventGUID, const std::string& EventDescription,
                                     const std::string& DeviceID, const std::string& DeviceDescription,
                                     uint32_t DeviceType, const std::string& FullItemName, uint32_t* EventType,
                                     uint32_t Reserved) = 0;
};

class IIMWiaDevMgr : public virtual IIMUnknown {
 public:
  // Calls Callback for every EventGUID event of the device named (all
  // devices when DeviceID is null) until the object put in *EventObject is
  // released.
  virtual HRESULT RegisterEventCallbackInterface(int32_t Flags, const std::string* DeviceID, const TGUID* EventGUID,
                                                 IIMWiaEventCallback* Callback, IIMUnknown** EventObject) = 0;
  // Reads the device list again and reports each new device as item
  // created, each one gone as item deleted, then tree updated when anything
  // changed.
  virtual HRESULT Refresh() = 0;
  // The devices as the last listing found them.
  virtual HRESULT GetDeviceNames(std::vector<std::string>& Names) = 0;
  // Scans one picture from device Index into Bitmap (unchanged unless S_OK);
  // S_FALSE when Progress cancelled it, E_INVALIDARG for no such device,
  // E_FAIL when the scan failed (Report.Error says why).
  virtual HRESULT Acquire(int32_t Index, const TScanRequest& Request, const TScanProgress& Progress,
                          TIMBitmap& Bitmap, TScanReport& Report) = 0;
};

// What the manager asks about devices; tests give lists of their own.
struct TScanDeviceSource {
  // The attached devices; false when they cannot be listed.
  std::function<bool(std::vector<TScanDeviceInfo>& Devices)> List;
  // A started scan on the named device, or nullptr with Error set.
  std::function<std::unique_ptr<TScanSession>(const std::string& Device, const TScanRequest& Request,
                                              std::string& Error)>
      Open;
};

// The devices of the scanner library.
TScanDeviceSource SaneDeviceSource();
// A new manager on that source (one reference, the caller's); the device
// list is read at once.
IIMWiaDevMgr* CreateScanDeviceManager(TScanDeviceSource Source);
// Registers CLSID_WiaDevMgr: each manager made starts the scanner library
// first, and none is made when it cannot start. Nothing is opened here.
void RegisterScanDeviceManagerClass();
void UnregisterScanDeviceManagerClass();
