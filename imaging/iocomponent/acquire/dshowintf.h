// The interface types the video object holds references of: one per part of
// a capture graph (filters, pins, the graph and its control, events and
// seeking, the sample grabber, the windowless renderer, tuner and DVD
// parts), each with its parent as the graph's parts are usually arranged.
//
// The identifiers are our own, and only the methods this library calls are
// declared. A method an object does not serve answers E_NOTIMPL, so an
// object only overrides what it does.
#pragma once

#include <cstdint>

#include "imaging/iocomponent/acquire/comobj.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/handles.h"

class TIMBitmap;

constexpr uint32_t kVideoInterfaceFamily = 0x20;

// The automation base of the control and event interfaces (no method of it
// is called here).
class IIMDispatch : public virtual IIMUnknown {};

class IIMPersist : public virtual IIMUnknown {};
class IIMAMVideoCompression : public virtual IIMUnknown {};
class IIMReferenceClock : public virtual IIMUnknown {};
class IIMMediaFilter : public IIMPersist {};
class IIMPin : public virtual IIMUnknown {};
class IIMBaseFilter : public IIMMediaFilter {};
class IIMFilterGraph : public virtual IIMUnknown {};
class IIMAMAnalogVideoDecoder : public virtual IIMUnknown {};
class IIMAMClockSlave : public virtual IIMUnknown {};
class IIMGraphBuilder : public IIMFilterGraph {};
class IIMCaptureGraphBuilder2 : public virtual IIMUnknown {};

// Graph states as GetState reports them.
enum : int32_t { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

class IIMMediaControl : public IIMDispatch {
 public:
  virtual HRESULT Run() { return E_NOTIMPL; }
  virtual HRESULT Pause() { return E_NOTIMPL; }
  virtual HRESULT Stop() { return E_NOTIMPL; }
  // Writes the state into *State (it may be left unwritten on failure).
  virtual HRESULT GetState(int32_t TimeoutMs, int32_t* State) { return E_NOTIMPL; }
};

class IIMMediaSeeking : public virtual IIMUnknown {};

// Event codes of the graph's events.
constexpr int32_t EC_COMPLETE = 0x01;    // the source has no more pictures
constexpr int32_t EC_ERRORABORT = 0x03;  // reading stopped on an error; Param1 names it

class IIMMediaEvent : public IIMDispatch {
 public:
  // Takes the oldest waiting event: S_OK, or E_ABORT when none waits.
  virtual HRESULT GetEvent(int32_t* EventCode, intptr_t* Param1, intptr_t* Param2, int32_t TimeoutMs) {
    return E_NOTIMPL;
  }
};

class IIMMediaEventEx : public IIMMediaEvent {
 public:
  // Each event is then announced by posting Msg to Window with InstanceData
  // as LParam; Window 0 stops the announcements.
  virtual HRESULT SetNotifyWindow(HWND Window, uint32_t Msg, LPARAM InstanceData) { return E_NOTIMPL; }
};

// The tap that keeps the newest picture of a running graph.
class IIMSampleGrabber : public virtual IIMUnknown {
 public:
  // The newest picture as a 24-bit bitmap; E_UNEXPECTED before the first.
  virtual HRESULT GetCurrentImage(TIMBitmap& Bitmap) { return E_NOTIMPL; }
  // Each new picture posts Msg to Window with InstanceData as LParam, but
  // never while an earlier notice waits: FrameNoticeHandled makes the next
  // one possible. A new window or a window 0 starts afresh.
  virtual HRESULT SetFrameNotify(HWND Window, uint32_t Msg, LPARAM InstanceData) { return E_NOTIMPL; }
  virtual HRESULT FrameNoticeHandled() { return E_NOTIMPL; }
  // Pictures taken since the graph was built.
  virtual HRESULT GetFrameCount(uint64_t* Count) { return E_NOTIMPL; }
  // Waits at most TimeoutMs until Count pictures were taken or the graph
  // ended: S_OK when they were, S_FALSE otherwise.
  virtual HRESULT WaitForFrames(uint64_t Count, uint32_t TimeoutMs) { return E_NOTIMPL; }
};

class IIMAMStreamConfig : public virtual IIMUnknown {};
class IIMAMCrossbar : public virtual IIMUnknown {};
class IIMAMTuner : public virtual IIMUnknown {};
class IIMAMTVTuner : public IIMAMTuner {};
class IIMVideoFrameStep : public virtual IIMUnknown {};

// Draws the newest picture into a window the caller paints.
class IIMVMRWindowlessControl : public virtual IIMUnknown {
 public:
  // The picture size in pixels; the aspect-ratio outputs may be null.
  virtual HRESULT GetNativeVideoSize(int32_t* Width, int32_t* Height, int32_t* ARWidth, int32_t* ARHeight) {
    return E_NOTIMPL;
  }
  // Source in picture pixels, destination in the window's client pixels;
  // a null rectangle keeps the one set before.
  virtual HRESULT SetVideoPosition(const TRect* Source, const TRect* Dest) { return E_NOTIMPL; }
  virtual HRESULT RepaintVideo(HWND Window, HDC DC) { return E_NOTIMPL; }
};

constexpr uint32_t VMRMode_Windowed = 1;
constexpr uint32_t VMRMode_Windowless = 2;

class IIMVMRFilterConfig : public virtual IIMUnknown {
 public:
  virtual HRESULT SetRenderingMode(uint32_t Mode) { return E_NOTIMPL; }
  virtual HRESULT GetRenderingMode(uint32_t* Mode) { return E_NOTIMPL; }
};

class IIMDvdControl2 : public virtual IIMUnknown {};
class IIMDvdInfo2 : public virtual IIMUnknown {};

inline constexpr TGUID IID_IIMDispatch = MakeOurGuid(kVideoInterfaceFamily, 0);
inline constexpr TGUID IID_IIMPersist = MakeOurGuid(kVideoInterfaceFamily, 1);
inline constexpr TGUID IID_IIMAMVideoCompression = MakeOurGuid(kVideoInterfaceFamily, 2);
inline constexpr TGUID IID_IIMReferenceClock = MakeOurGuid(kVideoInterfaceFamily, 3);
inline constexpr TGUID IID_IIMMediaFilter = MakeOurGuid(kVideoInterfaceFamily, 4);
inline constexpr TGUID IID_IIMPin = MakeOurGuid(kVideoInterfaceFamily, 5);
inline constexpr TGUID IID_IIMBaseFilter = MakeOurGuid(kVideoInterfaceFamily, 6);
inline constexpr TGUID IID_IIMFilterGraph = MakeOurGuid(kVideoInterfaceFamily, 7);
inline constexpr TGUID IID_IIMAMAnalogVideoDecoder = MakeOurGuid(kVideoInterfaceFamily, 8);
inline constexpr TGUID IID_IIMAMClockSlave = MakeOurGuid(kVideoInterfaceFamily, 9);
inline constexpr TGUID IID_IIMGraphBuilder = MakeOurGuid(kVideoInterfaceFamily, 10);
inline constexpr TGUID IID_IIMCaptureGraphBuilder2 = MakeOurGuid(kVideoInterfaceFamily, 11);
inline constexpr TGUID IID_IIMMediaControl = MakeOurGuid(kVideoInterfaceFamily, 12);
inline constexpr TGUID IID_IIMMediaSeeking = MakeOurGuid(kVideoInterfaceFamily, 13);
inline constexpr TGUID IID_IIMMediaEvent = MakeOurGuid(kVideoInterfaceFamily, 14);
inline constexpr TGUID IID_IIMMediaEventEx = MakeOurGuid(kVideoInterfaceFamily, 15);
inline constexpr TGUID IID_IIMSampleGrabber = MakeOurGuid(kVideoInterfaceFamily, 16);
inline constexpr TGUID IID_IIMAMStreamConfig = MakeOurGuid(kVideoInterfaceFamily, 17);
inline constexpr TGUID IID_IIMAMCrossbar = MakeOurGuid(kVideoInterfaceFamily, 18);
inline constexpr TGUID IID_IIMAMTuner = MakeOurGuid(kVideoInterfaceFamily, 19);
inline constexpr TGUID IID_IIMAMTVTuner = MakeOurGuid(kVideoInterfaceFamily, 20);
inline constexpr TGUID IID_IIMVideoFrameStep = MakeOurGuid(kVideoInterfaceFamily, 21);
inline constexpr TGUID IID_IIMVMRWindowlessControl = MakeOurGuid(kVideoInterfaceFamily, 22);
inline constexpr TGUID IID_IIMVMRFilterConfig = MakeOurGuid(kVideoInterfaceFamily, 23);
inline constexpr TGUID IID_IIMDvdControl2 = MakeOurGuid(kVideoInterfaceFamily, 24);
inline constexpr TGUID IID_IIMDvdInfo2 = MakeOurGuid(kVideoInterfaceFamily, 25);
