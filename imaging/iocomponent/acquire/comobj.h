// The small object model the acquisition objects are built on: a process
// start counter (OleInitialize/OleUninitialize), a reference-counted base
// whose objects answer for interfaces by identifier, and a registry of
// classes that CoCreateInstance makes objects of.
//
// Interface identifiers here are our own numbers, not those of any other
// system, and the interface types declare only the methods this library
// calls. Nothing outside imaging/iocomponent/acquire uses this layer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/guid.h"

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// CoCreateInstance: no class of that identifier is registered.
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline bool Succeeded(HRESULT hr) { return hr >= 0; }
inline bool Failed(HRESULT hr) { return hr < 0; }

// Where a class's objects may run (the values callers pass; this layer
// makes every object in-process).
constexpr uint32_t CLSCTX_INPROC_SERVER = 1;
constexpr uint32_t CLSCTX_LOCAL_SERVER = 4;

bool operator==(const TGUID& a, const TGUID& b);
inline bool operator!=(const TGUID& a, const TGUID& b) { return !(a == b); }

// Builds an identifier of ours from a family number and a member number, so
// every interface and class of this layer has a distinct, stable value.
constexpr TGUID MakeOurGuid(uint32_t family, uint16_t member) {
  return TGUID{0x51524C00u | (family & 0xFFu), member, 0x4000, {0x80, 0x51, 0x52, 0x43, 0x4C, 0x00, 0x00, 0x01}};
}

// The process-wide start counter. The first OleInitialize answers S_OK,
// later ones S_FALSE (already started); OleUninitialize undoes one start.
HRESULT OleInitialize();
void OleUninitialize();
// Starts not yet undone.
int32_t OleStartCount();

// The base of every interface: reference counting and the interface query.
class IIMUnknown {
 public:
  // Puts the object as the interface `iid` into *obj (one more reference)
  // and answers S_OK, or nullptr and E_NOINTERFACE; E_POINTER for no obj.
  virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IIMUnknown() = default;
};
extern const TGUID IID_IIMUnknown;

// A reference-counted object: starts with one reference (the creator's);
// the last Release deletes it. Interface types derive virtually from
// IIMUnknown, so an object of several interfaces has one count. Subclasses
// answer for their own interfaces in QueryInterface (with Answer, which
// hands out the pointer of that interface's part of the object) and pass
// the rest on to this one, which knows IIMUnknown.
class TIMComObject : public virtual IIMUnknown {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

 protected:
  TIMComObject() = default;
  ~TIMComObject() override = default;
  // Answers S_OK with *obj = `as` and a reference added when `iid` is
  // `own`; E_NOINTERFACE (and *obj untouched) otherwise.
  template <class I>
  HRESULT Answer(const TGUID& iid, const TGUID& own, I* as, void** obj) {
    if (!obj) return E_POINTER;
    if (iid != own) return E_NOINTERFACE;
    as->AddRef();
    *obj = as;
    return S_OK;
  }

 private:
  std::atomic<uint32_t> refs_{1};
};

// One interface an object answers for: its identifier and the pointer of
// that interface's part of the object.
struct TIMInterfaceEntry {
  const TGUID* Iid;
  void* As;
};
// QueryInterface of an object with several interfaces: the entry for `iid`
// with one reference added, else what TIMComObject answers (IIMUnknown).
HRESULT AnswerFromTable(TIMComObject& Self, const TGUID& iid, void** obj, std::initializer_list<TIMInterfaceEntry> Entries);

// Makes a new object of a class answering for `iid`: S_OK with *obj holding
// one reference, or a failure with *obj nullptr.
using TIMClassFactory = std::function<HRESULT(const TGUID& iid, void** obj)>;

// Registers (or replaces) the class `clsid`; an empty factory removes it.
void CoRegisterClass(const TGUID& clsid, TIMClassFactory factory);
bool CoClassRegistered(const TGUID& clsid);
// REGDB_E_CLASSNOTREG when the class is absent, E_POINTER for no obj.
HRESULT CoCreateInstance(const TGUID& clsid, IIMUnknown* outer, uint32_t context, const TGUID& iid, void** obj);

// Releases *p when set and clears it.
template <class T>
void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}
