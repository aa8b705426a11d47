#include "imaging/iocomponent/acquire/imwia.h"

#include "imaging/iocomponent/acquire/imdshow.h"
#include "imaging/iocomponent/acquire/sanelib.h"
#include "imaging/iocomponent/acquire/scanparams.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"

HRESULT TWiaEventCallBack::QueryInterface(const TGUID& iid, void** obj) {
  const HRESULT hr = Answer(iid, IID_IIMWiaEventCallback, static_cast<IIMWiaEventCallback*>(this), obj);
  return hr == E_NOINTERFACE ? TIMComObject::QueryInterface(iid, obj) : hr;
}

HRESULT TWiaEventCallBack::ImageEventCallback(const TGUID* EventGUID, const std::string&, const std::string&,
                                              const std::string&, uint32_t, const std::string&, uint32_t*, uint32_t) {
  std::lock_guard lock(lock_);
  if (!wia_ || !EventGUID) return S_OK;
  TIMWiaEventKind kind;
  if (*EventGUID == WIA_EVENT_TREE_UPDATED)
    kind = wiaeTreeUpdated;
  else if (*EventGUID == WIA_EVENT_ITEM_CREATED)
    kind = wiaeItemCreated;
  else if (*EventGUID == WIA_EVENT_ITEM_DELETED)
    kind = wiaeItemDeleted;
  else
    return S_OK;
  wia_->DeviceEvent(kind);
  return S_OK;
}

void TWiaEventCallBack::Detach() {
  std::lock_guard lock(lock_);
  wia_ = nullptr;
}

TIMWia* TWiaEventCallBack::Wia() {
  std::lock_guard lock(lock_);
  return wia_;
}

TIMWia::TIMWia(TImagingIO* Owner) : owner_(Owner) {
  EnsureOleInitialized();
  void* manager = nullptr;
  // A missing class or a library that cannot start leaves no manager.
  CoCreateInstance(CLSID_WiaDevMgr, nullptr, CLSCTX_LOCAL_SERVER, IID_IIMWiaDevMgr, &manager);
  DeviceManager = static_cast<IIMWiaDevMgr*>(manager);
  if (!DeviceManager) return;
  const TGUID* events[3] = {&WIA_EVENT_ITEM_CREATED, &WIA_EVENT_ITEM_DELETED, &WIA_EVENT_TREE_UPDATED};
  for (int i = 0; i < 3; ++i) {
    // Our reference keeps the callback reachable for Detach; the manager
    // takes its own while registered.
    callbacks_[i] = new TWiaEventCallBack(this);
    DeviceManager->RegisterEventCallbackInterface(0, nullptr, events[i], callbacks_[i], &registrations_[i]);
  }
}

TIMWia::~TIMWia() {
  // An event may still come from the manager's side: cut the way back to
  // this object first, then end the registrations.
  for (TWiaEventCallBack* callback : callbacks_)
    if (callback) callback->Detach();
  for (IIMUnknown*& registration : registrations_) SafeRelease(registration);
  for (TWiaEventCallBack*& callback : callbacks_) SafeRelease(callback);
  SafeRelease(DeviceManager);
  while (!Objects.empty()) Objects.erase(Objects.begin());
  OwnedObject.reset();
}

const std::vector<std::string>& TIMWia::Devices() {
  if (DeviceManager)
    DeviceManager->GetDeviceNames(devices_);
  else
    devices_.clear();
  return devices_;
}

bool TIMWia::RefreshDevices() { return DeviceManager && Succeeded(DeviceManager->Refresh()); }

bool TIMWia::Acquire(int32_t Index, TIMBitmap& Bitmap) {
  LastError.clear();
  LastDpiX = LastDpiY = 0;
  if (!DeviceManager) {
    LastError = "no scanner device manager";
    return false;
  }
  const TScanRequest request = owner_ ? ScanRequestFromParams(owner_->ScannerParams()) : TScanRequest{};
  TScanProgress progress;
  if (OnProgress) progress = [this](int32_t Percent) { return OnProgress(Percent); };
  TScanReport report;
  const HRESULT hr = DeviceManager->Acquire(Index, request, progress, Bitmap, report);
  LastError = hr == S_FALSE ? "cancelled" : report.Error;
  LastDpiX = hr == S_OK ? report.DpiX : 0;
  LastDpiY = hr == S_OK ? report.DpiY : 0;
  return hr == S_OK;
}

void TIMWia::DeviceEvent(TIMWiaEventKind Kind) {
  if (Kind != wiaeTreeUpdated && Kind != wiaeItemCreated && Kind != wiaeItemDeleted) return;
  LastWiaEvent.store(Kind);
  if (OnWiaEvent) OnWiaEvent(this);
}

void StartupWiaUnit() {
  OleInitialized.store(false);
  RegisterScanDeviceManagerClass();
}

void ShutdownWiaUnit() {
  SaneShutdown();
  UnregisterScanDeviceManagerClass();
  if (OleInitialized.exchange(false)) OleUninitialize();
}
