#include "imaging/iocomponent/acquire/comobj.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

bool operator==(const TGUID& a, const TGUID& b) {
  return a.D1 == b.D1 && a.D2 == b.D2 && a.D3 == b.D3 && std::memcmp(a.D4, b.D4, sizeof a.D4) == 0;
}

const TGUID IID_IIMUnknown = MakeOurGuid(0, 0);

namespace {

std::mutex& StartMutex() {
  static std::mutex m;
  return m;
}
int32_t starts = 0;

struct GuidLess {
  bool operator()(const TGUID& a, const TGUID& b) const {
    if (std::tie(a.D1, a.D2, a.D3) != std::tie(b.D1, b.D2, b.D3)) return std::tie(a.D1, a.D2, a.D3) < std::tie(b.D1, b.D2, b.D3);
    return std::memcmp(a.D4, b.D4, sizeof a.D4) < 0;
  }
};

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::map<TGUID, TIMClassFactory, GuidLess>& Registry() {
  static std::map<TGUID, TIMClassFactory, GuidLess> r;
  return r;
}

}  // namespace

HRESULT OleInitialize() {
  std::lock_guard lock(StartMutex());
  return starts++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize() {
  std::lock_guard lock(StartMutex());
  if (starts > 0) --starts;
}

int32_t OleStartCount() {
  std::lock_guard lock(StartMutex());
  return starts;
}

HRESULT TIMComObject::QueryInterface(const TGUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  return Answer(iid, IID_IIMUnknown, static_cast<IIMUnknown*>(this), obj);
}

HRESULT AnswerFromTable(TIMComObject& Self, const TGUID& iid, void** obj, std::initializer_list<TIMInterfaceEntry> Entries) {
  if (!obj) return E_POINTER;
  for (const TIMInterfaceEntry& e : Entries)
    if (iid == *e.Iid) {
      Self.AddRef();
      *obj = e.As;
      return S_OK;
    }
  return Self.TIMComObject::QueryInterface(iid, obj);
}

uint32_t TIMComObject::AddRef() { return refs_.fetch_add(1) + 1; }

uint32_t TIMComObject::Release() {
  const uint32_t left = refs_.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

void CoRegisterClass(const TGUID& clsid, TIMClassFactory factory) {
  std::lock_guard lock(RegistryMutex());
  if (factory)
    Registry()[clsid] = std::move(factory);
  else
    Registry().erase(clsid);
}

bool CoClassRegistered(const TGUID& clsid) {
  std::lock_guard lock(RegistryMutex());
  return Registry().count(clsid) != 0;
}

HRESULT CoCreateInstance(const TGUID& clsid, IIMUnknown* outer, uint32_t context, const TGUID& iid, void** obj) {
  (void)context;
  if (!obj) return E_POINTER;
  *obj = nullptr;
  // No class here can be aggregated into another object.
  if (outer) return static_cast<HRESULT>(0x80040110u);  // CLASS_E_NOAGGREGATION
  TIMClassFactory factory;
  {
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(clsid);
    if (it == Registry().end()) return REGDB_E_CLASSNOTREG;
    factory = it->second;
  }
  return factory(iid, obj);
}
