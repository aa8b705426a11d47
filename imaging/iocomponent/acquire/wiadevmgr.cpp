#include "imaging/iocomponent/acquire/wiadevmgr.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "imaging/iocomponent/acquire/sanelib.h"
#include "imaging/model/bitmap/imbitmap.h"

const TGUID CLSID_WiaDevMgr = MakeOurGuid(0x20, 1);
const TGUID IID_IIMWiaDevMgr = MakeOurGuid(0x20, 2);
const TGUID IID_IIMWiaEventCallback = MakeOurGuid(0x20, 3);
const TGUID WIA_EVENT_ITEM_CREATED = MakeOurGuid(0x21, 1);
const TGUID WIA_EVENT_ITEM_DELETED = MakeOurGuid(0x21, 2);
const TGUID WIA_EVENT_TREE_UPDATED = MakeOurGuid(0x21, 3);

namespace detail {
namespace {

// The registrations of one manager, shared with the registration objects
// so that releasing one after the manager is gone still works.
struct TEventTable {
  struct Entry {
    uint64_t Id;
    TGUID Event;
    std::string Device;  // empty: every device
    IIMWiaEventCallback* Callback;
  };
  std::mutex Lock;
  uint64_t NextId = 1;
  std::vector<Entry> Entries;
};

// Releasing it ends the registration and the manager's hold on the callback.
class TEventRegistration final : public TIMComObject {
 public:
  TEventRegistration(std::shared_ptr<TEventTable> table, uint64_t id) : table_(std::move(table)), id_(id) {}
  ~TEventRegistration() override {
    IIMWiaEventCallback* callback = nullptr;
    {
      std::lock_guard lock(table_->Lock);
      auto& entries = table_->Entries;
      auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.Id == id_; });
      if (it != entries.end()) {
        callback = it->Callback;
        entries.erase(it);
      }
    }
    if (callback) callback->Release();
  }

 private:
  std::shared_ptr<TEventTable> table_;
  uint64_t id_;
};

class TScanDeviceManager final : public TIMComObject, public IIMWiaDevMgr {
 public:
  explicit TScanDeviceManager(TScanDeviceSource source) : source_(std::move(source)) {
    if (source_.List) source_.List(devices_);
  }

  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    const HRESULT hr = Answer(iid, IID_IIMWiaDevMgr, static_cast<IIMWiaDevMgr*>(this), obj);
    return hr == E_NOINTERFACE ? TIMComObject::QueryInterface(iid, obj) : hr;
  }
  uint32_t AddRef() override { return TIMComObject::AddRef(); }
  uint32_t Release() override { return TIMComObject::Release(); }

  HRESULT RegisterEventCallbackInterface(int32_t, const std::string* DeviceID, const TGUID* EventGUID,
                                         IIMWiaEventCallback* Callback, IIMUnknown** EventObject) override {
    if (!EventObject) return E_POINTER;
    *EventObject = nullptr;
    if (!EventGUID || !Callback) return E_INVALIDARG;
    uint64_t id;
    {
      std::lock_guard lock(events_->Lock);
      id = events_->NextId++;
      Callback->AddRef();
      events_->Entries.push_back({id, *EventGUID, DeviceID ? *DeviceID : std::string(), Callback});
    }
    *EventObject = new TEventRegistration(events_, id);
    return S_OK;
  }

  HRESULT Refresh() override {
    std::vector<TScanDeviceInfo> now;
    if (!source_.List || !source_.List(now)) return E_FAIL;
    std::vector<std::pair<TGUID, std::string>> changes;
    auto has = [](const std::vector<TScanDeviceInfo>& list, const std::string& name) {
      return std::any_of(list.begin(), list.end(), [&](const TScanDeviceInfo& d) { return d.Name == name; });
    };
    {
      std::lock_guard lock(devicesLock_);
      for (const TScanDeviceInfo& d : now)
        if (!has(devices_, d.Name)) changes.emplace_back(WIA_EVENT_ITEM_CREATED, d.Name);
      for (const TScanDeviceInfo& d : devices_)
        if (!has(now, d.Name)) changes.emplace_back(WIA_EVENT_ITEM_DELETED, d.Name);
      devices_ = std::move(now);
    }
    if (!changes.empty()) changes.emplace_back(WIA_EVENT_TREE_UPDATED, std::string());
    for (const auto& [event, device] : changes) Fire(event, device);
    return S_OK;
  }

  HRESULT GetDeviceNames(std::vector<std::string>& Names) override {
    std::lock_guard lock(devicesLock_);
    Names.clear();
    for (const TScanDeviceInfo& d : devices_) Names.push_back(d.Name);
    return S_OK;
  }

  HRESULT Acquire(int32_t Index, const TScanRequest& Request, const TScanProgress& Progress, TIMBitmap& Bitmap,
                  TScanReport& Report) override {
    Report = TScanReport{};
    std::string& Error = Report.Error;
    std::string device;
    {
      std::lock_guard lock(devicesLock_);
      if (Index < 0 || static_cast<size_t>(Index) >= devices_.size()) {
        Error = "no scanner number " + std::to_string(Index);
        return E_INVALIDARG;
      }
      device = devices_[static_cast<size_t>(Index)].Name;
    }
    if (!source_.Open) {
      Error = "scanning is not available";
      return E_FAIL;
    }
    std::unique_ptr<TScanSession> session = source_.Open(device, Request, Error);
    if (!session) return E_FAIL;
    switch (RunScan(*session, Progress, Bitmap, Error)) {
      case soDone:
        if (!session->Resolution(Report.DpiX, Report.DpiY)) Report.DpiX = Report.DpiY = 0;
        return S_OK;
      case soCancelled: return S_FALSE;
      default: return E_FAIL;
    }
  }

 private:
  // Calls the callbacks registered for the event, outside the table's lock
  // (a callback may register or release), each held while it runs.
  void Fire(const TGUID& event, const std::string& device) {
    std::vector<IIMWiaEventCallback*> targets;
    {
      std::lock_guard lock(events_->Lock);
      for (const auto& e : events_->Entries)
        if (e.Event == event && (e.Device.empty() || e.Device == device)) {
          e.Callback->AddRef();
          targets.push_back(e.Callback);
        }
    }
    for (IIMWiaEventCallback* callback : targets) {
      uint32_t eventType = 1;  // a notification, not an action
      callback->ImageEventCallback(&event, "", device, "", 0, "", &eventType, 0);
      callback->Release();
    }
  }

  TScanDeviceSource source_;
  std::mutex devicesLock_;
  std::vector<TScanDeviceInfo> devices_;
  std::shared_ptr<TEventTable> events_ = std::make_shared<TEventTable>();
};

}  // namespace
}  // namespace detail

TScanDeviceSource SaneDeviceSource() {
  TScanDeviceSource source;
  source.List = [](std::vector<TScanDeviceInfo>& devices) { return SaneListDevices(devices); };
  source.Open = [](const std::string& device, const TScanRequest& request, std::string& error) {
    return SaneOpenScan(device, request, error);
  };
  return source;
}

IIMWiaDevMgr* CreateScanDeviceManager(TScanDeviceSource Source) {
  return new detail::TScanDeviceManager(std::move(Source));
}

void RegisterScanDeviceManagerClass() {
  CoRegisterClass(CLSID_WiaDevMgr, [](const TGUID& iid, void** obj) -> HRESULT {
    // The scanner library starts with the first manager and runs until the
    // library's shutdown.
    if (!SaneStartup()) return E_FAIL;
    IIMWiaDevMgr* manager = CreateScanDeviceManager(SaneDeviceSource());
    const HRESULT hr = manager->QueryInterface(iid, obj);
    manager->Release();
    return hr;
  });
}

void UnregisterScanDeviceManagerClass() { CoRegisterClass(CLSID_WiaDevMgr, {}); }
