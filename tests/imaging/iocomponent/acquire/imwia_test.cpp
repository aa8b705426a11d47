// The scanner holder against managers of the tests' own: no manager, the
// registrations and their order, the events, an event after the holder is
// gone, device events from a changing device list, and the unit's start-up
// and shutdown of the object model.
#include "imaging/iocomponent/acquire/imwia.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/iocomponent/acquire/imdshow.h"
#include "imaging/iocomponent/acquire/sanelib.h"
#include "imaging/model/bitmap/imbitmap.h"

namespace imwia_test {

namespace {

// Records the registrations and keeps every callback past the end of its
// registration, as a platform still delivering an event would.
class RecordingManager final : public TIMComObject, public IIMWiaDevMgr {
 public:
  struct Registration {
    int32_t Flags;
    bool ForAllDevices;
    TGUID Event;
    IIMWiaEventCallback* Callback;
  };
  ~RecordingManager() override {
    for (auto& r : registrations) r.Callback->Release();
  }
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    const HRESULT hr = Answer(iid, IID_IIMWiaDevMgr, static_cast<IIMWiaDevMgr*>(this), obj);
    return hr == E_NOINTERFACE ? TIMComObject::QueryInterface(iid, obj) : hr;
  }
  uint32_t AddRef() override { return TIMComObject::AddRef(); }
  uint32_t Release() override { return TIMComObject::Release(); }
  HRESULT RegisterEventCallbackInterface(int32_t Flags, const std::string* DeviceID, const TGUID* EventGUID,
                                         IIMWiaEventCallback* Callback, IIMUnknown** EventObject) override {
    Callback->AddRef();
    registrations.push_back({Flags, DeviceID == nullptr, *EventGUID, Callback});
    *EventObject = new Ended(*this);
    return S_OK;
  }
  HRESULT Refresh() override { return S_OK; }
  HRESULT GetDeviceNames(std::vector<std::string>& Names) override {
    Names = {"one"};
    return S_OK;
  }
  HRESULT Acquire(int32_t, const TScanRequest&, const TScanProgress&, TIMBitmap&, TScanReport&) override {
    return E_FAIL;
  }
  // Delivers an event to every callback held.
  void Fire(const TGUID& event) {
    for (auto& r : registrations) r.Callback->ImageEventCallback(&event, "", "", "", 0, "", nullptr, 0);
  }

  std::vector<Registration> registrations;
  int ended = 0;

 private:
  class Ended final : public TIMComObject {
   public:
    explicit Ended(RecordingManager& m) : m_(m) {}
    ~Ended() override { ++m_.ended; }

   private:
    RecordingManager& m_;
  };
};

// Makes the manager class answer with `make` for the length of a test.
class ManagerClass {
 public:
  explicit ManagerClass(TIMClassFactory make) { CoRegisterClass(CLSID_WiaDevMgr, std::move(make)); }
  ~ManagerClass() { CoRegisterClass(CLSID_WiaDevMgr, {}); }
};

TIMClassFactory Handing(IIMWiaDevMgr* manager) {
  return [manager](const TGUID& iid, void** obj) { return manager->QueryInterface(iid, obj); };
}

TEST(WiaHolder, WithoutAManagerThereAreNoRegistrationsDevicesOrScans) {
  int asked = 0;
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    // Absent class, or a class whose library cannot start.
    ManagerClass cls(present ? TIMClassFactory([&](const TGUID&, void**) { return ++asked, E_FAIL; })
                             : TIMClassFactory());
    auto wia = std::make_unique<TIMWia>(nullptr);
    EXPECT_FALSE(wia->HasDeviceManager());
    EXPECT_EQ(wia->DeviceCount(), 0);
    EXPECT_FALSE(wia->RefreshDevices());
    auto bitmap = TIMBitmap::CreateSized(2, 2, im8g);
    EXPECT_FALSE(wia->Acquire(0, *bitmap));
    EXPECT_EQ(bitmap->GetWidth(), 2);
    wia.reset();
  }
  EXPECT_EQ(asked, 1);
}

TEST(WiaHolder, RegistersThreeEventsInOrderAndReportsEachOnce) {
  auto* manager = new RecordingManager;
  ManagerClass cls(Handing(manager));
  auto wia = std::make_unique<TIMWia>(nullptr);
  ASSERT_TRUE(wia->HasDeviceManager());
  ASSERT_EQ(manager->registrations.size(), 3u);
  const TGUID order[] = {WIA_EVENT_ITEM_CREATED, WIA_EVENT_ITEM_DELETED, WIA_EVENT_TREE_UPDATED};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(manager->registrations[i].Event, order[i]) << i;
    EXPECT_EQ(manager->registrations[i].Flags, 0);
    EXPECT_TRUE(manager->registrations[i].ForAllDevices);
  }
  EXPECT_NE(manager->registrations[0].Callback, manager->registrations[1].Callback);
  EXPECT_EQ(wia->Devices(), std::vector<std::string>{"one"});

  std::vector<uint8_t> seen;
  wia->OnWiaEvent = [&](TObject* sender) {
    EXPECT_EQ(sender, wia.get());
    seen.push_back(wia->LastWiaEvent.load());
  };
  // Each callback is reached by one event kind; all three see every event.
  const struct {
    TGUID event;
    uint8_t last;
  } events[] = {{WIA_EVENT_ITEM_CREATED, 2}, {WIA_EVENT_ITEM_DELETED, 3}, {WIA_EVENT_TREE_UPDATED, 1}};
  for (const auto& e : events) {
    seen.clear();
    manager->registrations[0].Callback->ImageEventCallback(&e.event, "", "", "", 0, "", nullptr, 0);
    EXPECT_EQ(seen, std::vector<uint8_t>{e.last});
    EXPECT_EQ(wia->LastWiaEvent.load(), e.last);
  }
  seen.clear();
  manager->Fire(MakeOurGuid(0x21, 99));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(wia->LastWiaEvent.load(), 1);

  // The holder goes while the manager still holds its callbacks: they
  // answer later events without reaching it.
  wia.reset();
  EXPECT_EQ(manager->ended, 3);
  manager->Fire(WIA_EVENT_ITEM_DELETED);
  EXPECT_TRUE(seen.empty());
  for (auto& r : manager->registrations) {
    auto* callback = dynamic_cast<TWiaEventCallBack*>(r.Callback);
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(callback->Wia(), nullptr);
  }
  EXPECT_EQ(manager->Release(), 0u);
}

TEST(WiaHolder, DeviceListChangesArriveAsCreatedDeletedAndTreeUpdated) {
  std::vector<TScanDeviceInfo> attached = {{"a", "", "", ""}, {"b", "", "", ""}};
  bool listable = true;
  TScanDeviceSource source;
  source.List = [&](std::vector<TScanDeviceInfo>& devices) {
    devices = attached;
    return listable;
  };
  ManagerClass cls([&](const TGUID& iid, void** obj) {
    IIMWiaDevMgr* m = CreateScanDeviceManager(source);
    const HRESULT hr = m->QueryInterface(iid, obj);
    m->Release();
    return hr;
  });
  TIMWia wia(nullptr);
  EXPECT_EQ(wia.Devices(), (std::vector<std::string>{"a", "b"}));
  std::vector<uint8_t> events;
  wia.OnWiaEvent = [&](TObject*) { events.push_back(wia.LastWiaEvent.load()); };

  ASSERT_TRUE(wia.RefreshDevices());
  EXPECT_TRUE(events.empty()) << "nothing changed";

  attached = {{"b", "", "", ""}, {"c", "", "", ""}, {"d", "", "", ""}};
  ASSERT_TRUE(wia.RefreshDevices());
  EXPECT_EQ(events, (std::vector<uint8_t>{wiaeItemCreated, wiaeItemCreated, wiaeItemDeleted, wiaeTreeUpdated}));
  EXPECT_EQ(wia.Devices(), (std::vector<std::string>{"b", "c", "d"}));

  events.clear();
  listable = false;
  EXPECT_FALSE(wia.RefreshDevices());
  EXPECT_TRUE(events.empty());
  // No scanning without a way to open devices, and no device 7 at all.
  TIMBitmap bitmap;
  EXPECT_FALSE(wia.Acquire(0, bitmap));
  EXPECT_FALSE(wia.Acquire(7, bitmap));
  EXPECT_NE(wia.LastError.find("7"), std::string::npos);
}

TEST(WiaHolder, UnitStartsNothingAndUndoesTheObjectModelStartOnce) {
  ShutdownAcquisition();
  StartupWiaUnit();
  EXPECT_FALSE(OleInitialized.load());
  EXPECT_TRUE(CoClassRegistered(CLSID_WiaDevMgr));
  EXPECT_FALSE(SaneStarted()) << "registering opens nothing";

  // A scanner holder after a video object does not start the model again.
  CoRegisterClass(CLSID_WiaDevMgr, {});
  const int32_t starts = OleStartCount();
  {
    TIMDirectShow video;
    const int32_t afterVideo = OleStartCount();
    TIMWia scanner(nullptr);
    EXPECT_EQ(OleStartCount(), afterVideo);
    EXPECT_EQ(OleInitializeCount.load(), 1);
  }
  EXPECT_TRUE(OleInitialized.load());

  // Shutdown undoes one start when the flag is set, and only then.
  OleInitialize();
  const int32_t before = OleStartCount();
  ShutdownWiaUnit();
  EXPECT_EQ(OleStartCount(), before - 1);
  EXPECT_FALSE(OleInitialized.load());
  EXPECT_FALSE(CoClassRegistered(CLSID_WiaDevMgr));
  ShutdownWiaUnit();
  EXPECT_EQ(OleStartCount(), before - 1);
  while (OleStartCount() > starts) OleUninitialize();
  ShutdownAcquisition();
}

}  // namespace

}  // namespace imwia_test
