#include "imaging/iocomponent/acquire/comobj.h"

#include <gtest/gtest.h>

namespace comobj_test {

namespace {

const TGUID IID_ITestThing = MakeOurGuid(0xEE, 1);
const TGUID CLSID_TestThing = MakeOurGuid(0xEE, 2);

class ITestThing : public virtual IIMUnknown {
 public:
  virtual int32_t Value() = 0;
};

int liveThings = 0;

class TTestThing : public TIMComObject, public ITestThing {
 public:
  TTestThing() { ++liveThings; }
  ~TTestThing() override { --liveThings; }
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    const HRESULT hr = Answer(iid, IID_ITestThing, static_cast<ITestThing*>(this), obj);
    return hr == E_NOINTERFACE ? TIMComObject::QueryInterface(iid, obj) : hr;
  }
  uint32_t AddRef() override { return TIMComObject::AddRef(); }
  uint32_t Release() override { return TIMComObject::Release(); }
  int32_t Value() override { return 42; }
};

TEST(ObjectModel, RegistryCreatesCountedObjectsAndRefusesUnknownClasses) {
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_LOCAL_SERVER, IID_ITestThing, &p), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);

  CoRegisterClass(CLSID_TestThing, [](const TGUID& iid, void** obj) {
    auto* t = new TTestThing;
    const HRESULT hr = t->QueryInterface(iid, obj);
    t->Release();
    return hr;
  });
  ASSERT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_LOCAL_SERVER, IID_ITestThing, &p), S_OK);
  auto* thing = static_cast<ITestThing*>(p);
  EXPECT_EQ(thing->Value(), 42);
  EXPECT_EQ(liveThings, 1);

  void* asUnknown = nullptr;
  ASSERT_EQ(thing->QueryInterface(IID_IIMUnknown, &asUnknown), S_OK);
  void* other = nullptr;
  EXPECT_EQ(thing->QueryInterface(MakeOurGuid(0xEE, 9), &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  static_cast<IIMUnknown*>(asUnknown)->Release();
  SafeRelease(thing);
  EXPECT_EQ(thing, nullptr);
  EXPECT_EQ(liveThings, 0);

  CoRegisterClass(CLSID_TestThing, {});
  EXPECT_FALSE(CoClassRegistered(CLSID_TestThing));
}

TEST(ObjectModel, StartCounterAnswersOnceThenAlreadyStarted) {
  const int32_t before = OleStartCount();
  EXPECT_EQ(OleInitialize(), before == 0 ? S_OK : S_FALSE);
  EXPECT_EQ(OleInitialize(), S_FALSE);
  OleUninitialize();
  OleUninitialize();
  EXPECT_EQ(OleStartCount(), before);
}

}  // namespace

}  // namespace comobj_test
