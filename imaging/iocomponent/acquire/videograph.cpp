#include "imaging/iocomponent/acquire/videograph.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "imaging/iocomponent/ffmpeg/ffcapture.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/clock.h"
#include "platform/gdi/canvas/blit.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/ui/messages.h"

namespace {

// Where a notice goes: a window, its message and the LParam it carries.
struct TNotice {
  HWND Window = 0;
  uint32_t Msg = 0;
  LPARAM Param = 0;
};

struct TMediaEvent {
  int32_t Code = 0;
  intptr_t Param1 = 0;
  intptr_t Param2 = 0;
};

// Events kept until taken; older ones beyond this are dropped (a reader
// that never asks must not make the list grow).
constexpr size_t kMaxWaitingEvents = 64;
// A live source with nothing ready is asked again after this long.
constexpr auto kLivePoll = std::chrono::milliseconds(5);
// A jump in the pictures' times beyond this starts the pacing afresh
// instead of waiting that long.
constexpr int64_t kMaxPacingGapMs = 5000;

// Later - Earlier for Earlier <= Later, exact for any two 64-bit values.
uint64_t Gap(int64_t Earlier, int64_t Later) { return static_cast<uint64_t>(Later) - static_cast<uint64_t>(Earlier); }

// What the graph's parts share: the source, the reading thread, the slot
// with the newest picture, the events and the notices.
class TCaptureCore {
 public:
  explicit TCaptureCore(std::unique_ptr<TCaptureSource> Source) : source_(std::move(Source)) {}
  ~TCaptureCore() { Stop(); }

  void Run() { Start(State_Running); }
  void Pause() { Start(State_Paused); }

  // Stops reading and waits for the thread: nothing reads or posts after.
  void Stop() {
    std::unique_lock lock(mutex_);
    state_ = State_Stopped;
    quit_ = true;
    source_->SetInterrupted(true);
    cv_.notify_all();
    lock.unlock();
    if (thread_.joinable()) thread_.join();
    lock.lock();
    source_->SetInterrupted(false);
    quit_ = false;
    threadDone_ = false;
  }

  int32_t State() const {
    std::lock_guard lock(mutex_);
    return state_;
  }

  void SetEventNotice(const TNotice& Notice) {
    std::lock_guard lock(mutex_);
    eventNotice_ = Notice;
  }

  bool TakeEvent(TMediaEvent& Event) {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return false;
    Event = events_.front();
    events_.pop_front();
    return true;
  }

  void SetFrameNotice(const TNotice& Notice) {
    std::lock_guard lock(mutex_);
    frameNotice_ = Notice;
    framePending_ = false;
  }

  void FrameNoticeHandled() {
    std::lock_guard lock(mutex_);
    framePending_ = false;
  }

  uint64_t FrameCount() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }

  bool WaitForFrames(uint64_t Count, uint32_t TimeoutMs) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [&] { return frames_ >= Count || threadDone_; });
    return frames_ >= Count;
  }

  // Calls Use with the newest picture under the slot's lock; false before
  // the first.
  template <class F>
  bool WithNewest(F&& Use) const {
    std::lock_guard lock(slotMutex_);
    if (newest_.IsEmpty()) return false;
    Use(newest_);
    return true;
  }

  void NativeSize(int32_t& Width, int32_t& Height) const {
    if (WithNewest([&](const TBgrFrame& f) {
          Width = f.Width;
          Height = f.Height;
        }))
      return;
    Width = source_->Width();
    Height = source_->Height();
  }

 private:
  void Start(int32_t State) {
    std::unique_lock lock(mutex_);
    if (state_ == State) return;
    state_ = State;
    cv_.notify_all();
    if (!thread_.joinable()) thread_ = std::thread([this] { ReadLoop(); });
    // Pausing returns once the thread holds still (after a first picture),
    // so that the picture seen while paused stays the same.
    if (State == State_Paused) cv_.wait(lock, [&] { return parked_ || threadDone_ || state_ != State_Paused; });
  }

  // Waits until the clock reaches DueMs, or the graph stops or pauses.
  void WaitUntil(std::unique_lock<std::mutex>& lock, uint64_t DueMs) {
    Clock& clock = CurrentClock();
    const uint64_t now = clock.NowMs();
    if (now >= DueMs) return;
    const uint64_t ms = DueMs - now;
    if (dynamic_cast<SteadyClock*>(&clock)) {
      cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return quit_ || state_ != State_Running; });
    } else {
      // A clock moved by hand: the wait moves it, so paced sources are
      // read without real delay and their pacing can be seen on the clock.
      lock.unlock();
      clock.Wait(static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX)));
      lock.lock();
    }
  }

  void PostEvent(int32_t Code, intptr_t Param1) {
    if (events_.size() >= kMaxWaitingEvents) events_.pop_front();
    events_.push_back({Code, Param1, 0});
    if (eventNotice_.Window) PostMessage(eventNotice_.Window, eventNotice_.Msg, 0, eventNotice_.Param);
  }

  void Publish(TBgrFrame& Work) {
    {
      std::lock_guard slot(slotMutex_);
      std::swap(newest_, Work);
    }
    ++frames_;
    cv_.notify_all();
    // At most one notice waits: a window that does not keep up sees the
    // newest picture when it gets to it, not a queue of old ones.
    if (!framePending_ && frameNotice_.Window)
      framePending_ = PostMessage(frameNotice_.Window, frameNotice_.Msg, 0, frameNotice_.Param);
  }

  void ReadLoop() {
    TBgrFrame work;
    bool paced = false;
    int64_t baseTime = 0;
    uint64_t baseClock = 0;
    int64_t lastTime = 0;
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (state_ != State_Running && frames_ > 0) {
        parked_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return quit_ || state_ == State_Running; });
        parked_ = false;
        paced = false;  // the times go on from where the pause left them
        continue;
      }
      lock.unlock();
      int64_t time = kCaptureNoTime;
      int32_t error = 0;
      const TCaptureStep step = source_->Next(work, time, error);
      lock.lock();
      if (quit_) break;
      if (step == TCaptureStep::csAgain) {
        cv_.wait_for(lock, kLivePoll, [&] { return quit_; });
        continue;
      }
      if (step == TCaptureStep::csEnd || step == TCaptureStep::csError) {
        PostEvent(step == TCaptureStep::csEnd ? EC_COMPLETE : EC_ERRORABORT, error);
        break;
      }
      if (!source_->Live() && time != kCaptureNoTime && state_ == State_Running) {
        // Differences of times that are not known to be near each other are
        // taken unsigned, after the order is checked, so they cannot overflow.
        if (!paced || time < lastTime || Gap(lastTime, time) > static_cast<uint64_t>(kMaxPacingGapMs)) {
          paced = true;
          baseTime = time;
          baseClock = CurrentClock().NowMs();
        } else {
          WaitUntil(lock, baseClock + Gap(baseTime, time));
          if (quit_) break;
        }
        lastTime = time;
      }
      Publish(work);
    }
    threadDone_ = true;
    parked_ = false;
    cv_.notify_all();
  }

  std::unique_ptr<TCaptureSource> source_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::thread thread_;
  int32_t state_ = State_Stopped;
  bool quit_ = false;
  bool parked_ = false;
  bool threadDone_ = false;
  uint64_t frames_ = 0;
  bool framePending_ = false;
  TNotice frameNotice_;
  TNotice eventNotice_;
  std::deque<TMediaEvent> events_;

  mutable std::mutex slotMutex_;
  TBgrFrame newest_;
};

using TCoreRef = std::shared_ptr<TCaptureCore>;

class TVideoGraph final : public TIMComObject, public IIMGraphBuilder, public IIMMediaControl, public IIMMediaEventEx {
 public:
  explicit TVideoGraph(TCoreRef Core) : core_(std::move(Core)) {}
  // The graph's end ends the reading, whatever else still holds the core.
  ~TVideoGraph() override { core_->Stop(); }

  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    return AnswerFromTable(*this, iid, obj, {{&IID_IIMFilterGraph, static_cast<IIMFilterGraph*>(this)},
                     {&IID_IIMGraphBuilder, static_cast<IIMGraphBuilder*>(this)},
                     {&IID_IIMMediaControl, static_cast<IIMMediaControl*>(this)},
                     {&IID_IIMMediaEvent, static_cast<IIMMediaEvent*>(this)},
                     {&IID_IIMMediaEventEx, static_cast<IIMMediaEventEx*>(this)}});
  }

  HRESULT Run() override {
    core_->Run();
    return S_OK;
  }
  HRESULT Pause() override {
    core_->Pause();
    return S_OK;
  }
  HRESULT Stop() override {
    core_->Stop();
    return S_OK;
  }
  HRESULT GetState(int32_t, int32_t* State) override {
    if (!State) return E_POINTER;
    *State = core_->State();
    return S_OK;
  }
  HRESULT GetEvent(int32_t* EventCode, intptr_t* Param1, intptr_t* Param2, int32_t) override {
    if (!EventCode || !Param1 || !Param2) return E_POINTER;
    TMediaEvent e;
    if (!core_->TakeEvent(e)) return E_ABORT;
    *EventCode = e.Code;
    *Param1 = e.Param1;
    *Param2 = e.Param2;
    return S_OK;
  }
  HRESULT SetNotifyWindow(HWND Window, uint32_t Msg, LPARAM InstanceData) override {
    core_->SetEventNotice({Window, Msg, InstanceData});
    return S_OK;
  }

 private:
  TCoreRef core_;
};

class TSourceFilter final : public TIMComObject, public IIMBaseFilter {
 public:
  explicit TSourceFilter(TCoreRef Core) : core_(std::move(Core)) {}
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    return AnswerFromTable(*this, iid, obj, {{&IID_IIMPersist, static_cast<IIMPersist*>(this)},
                     {&IID_IIMMediaFilter, static_cast<IIMMediaFilter*>(this)},
                     {&IID_IIMBaseFilter, static_cast<IIMBaseFilter*>(this)}});
  }

 private:
  TCoreRef core_;
};

class TGrabberFilter final : public TIMComObject, public IIMBaseFilter, public IIMSampleGrabber {
 public:
  explicit TGrabberFilter(TCoreRef Core) : core_(std::move(Core)) {}
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    return AnswerFromTable(*this, iid, obj, {{&IID_IIMPersist, static_cast<IIMPersist*>(this)},
                     {&IID_IIMMediaFilter, static_cast<IIMMediaFilter*>(this)},
                     {&IID_IIMBaseFilter, static_cast<IIMBaseFilter*>(this)},
                     {&IID_IIMSampleGrabber, static_cast<IIMSampleGrabber*>(this)}});
  }

  HRESULT GetCurrentImage(TIMBitmap& Bitmap) override {
    bool ok = false;
    core_->WithNewest([&](const TBgrFrame& f) {
      if (!Bitmap.AllocateImage(f.Width, f.Height, im24RGB)) return;
      const size_t rowBytes = static_cast<size_t>(f.Width) * 3;
      for (int32_t y = 0; y < f.Height; ++y)
        if (uint8_t* row = Bitmap.RowPointer(y)) std::memcpy(row, f.Row(y), rowBytes);
      ok = true;
    });
    return ok ? S_OK : E_UNEXPECTED;
  }
  HRESULT SetFrameNotify(HWND Window, uint32_t Msg, LPARAM InstanceData) override {
    core_->SetFrameNotice({Window, Msg, InstanceData});
    return S_OK;
  }
  HRESULT FrameNoticeHandled() override {
    core_->FrameNoticeHandled();
    return S_OK;
  }
  HRESULT GetFrameCount(uint64_t* Count) override {
    if (!Count) return E_POINTER;
    *Count = core_->FrameCount();
    return S_OK;
  }
  HRESULT WaitForFrames(uint64_t Count, uint32_t TimeoutMs) override {
    return core_->WaitForFrames(Count, TimeoutMs) ? S_OK : S_FALSE;
  }

 private:
  TCoreRef core_;
};

// Clips r to 0 .. Width x 0 .. Height; empty (Right <= Left) when outside.
TRect ClipTo(const TRect& r, int32_t Width, int32_t Height) {
  return TRect{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, Width), std::min(r.Bottom, Height)};
}

class TRendererFilter final : public TIMComObject,
                              public IIMBaseFilter,
                              public IIMVMRFilterConfig,
                              public IIMVMRWindowlessControl {
 public:
  explicit TRendererFilter(TCoreRef Core) : core_(std::move(Core)) {}
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    return AnswerFromTable(*this, iid, obj, {{&IID_IIMPersist, static_cast<IIMPersist*>(this)},
                     {&IID_IIMMediaFilter, static_cast<IIMMediaFilter*>(this)},
                     {&IID_IIMBaseFilter, static_cast<IIMBaseFilter*>(this)},
                     {&IID_IIMVMRFilterConfig, static_cast<IIMVMRFilterConfig*>(this)},
                     {&IID_IIMVMRWindowlessControl, static_cast<IIMVMRWindowlessControl*>(this)}});
  }

  HRESULT SetRenderingMode(uint32_t Mode) override {
    if (Mode != VMRMode_Windowed && Mode != VMRMode_Windowless) return E_INVALIDARG;
    mode_ = Mode;
    return S_OK;
  }
  HRESULT GetRenderingMode(uint32_t* Mode) override {
    if (!Mode) return E_POINTER;
    *Mode = mode_;
    return S_OK;
  }

  HRESULT GetNativeVideoSize(int32_t* Width, int32_t* Height, int32_t* ARWidth, int32_t* ARHeight) override {
    int32_t w = 0, h = 0;
    core_->NativeSize(w, h);
    if (Width) *Width = w;
    if (Height) *Height = h;
    if (ARWidth) *ARWidth = w;
    if (ARHeight) *ARHeight = h;
    return S_OK;
  }
  HRESULT SetVideoPosition(const TRect* Source, const TRect* Dest) override {
    if (Source) {
      source_ = *Source;
      sourceSet_ = true;
    }
    if (Dest) dest_ = *Dest;
    return S_OK;
  }
  // Draws the source part of the newest picture into the destination,
  // area-averaged (HALFTONE) as a scaled video picture should be.
  HRESULT RepaintVideo(HWND, HDC DC) override {
    if (!DC) return E_INVALIDARG;
    if (dest_.Width() <= 0 || dest_.Height() <= 0) return S_OK;
    core_->WithNewest([&](const TBgrFrame& f) {
      const TRect src = ClipTo(sourceSet_ ? source_ : TRect{0, 0, f.Width, f.Height}, f.Width, f.Height);
      if (src.Width() <= 0 || src.Height() <= 0) return;
      TBitmapInfo info;
      info.bmiHeader.biWidth = f.Width;
      info.bmiHeader.biHeight = -f.Height;  // the slot's rows run top-down
      info.bmiHeader.biBitCount = 24;
      info.bmiHeader.biSizeImage = static_cast<uint32_t>(f.Pixels.size());
      const int before = SetStretchBltMode(DC, HALFTONE);
      StretchDIBits(DC, dest_.Left, dest_.Top, dest_.Width(), dest_.Height(), src.Left, src.Top, src.Width(),
                    src.Height(), f.Pixels, &info, DIB_RGB_COLORS, SRCCOPY);
      if (before) SetStretchBltMode(DC, before);
    });
    return S_OK;
  }

 private:
  TCoreRef core_;
  uint32_t mode_ = VMRMode_Windowed;
  TRect source_;
  bool sourceSet_ = false;
  TRect dest_;
};

}  // namespace

bool BuildCaptureGraph(std::unique_ptr<TCaptureSource> Source, TVideoGraphParts& Parts) {
  if (!Source) return false;
  auto core = std::make_shared<TCaptureCore>(std::move(Source));
  // Each part starts with the creator's one reference; a second interface
  // of the same object takes one more.
  auto* graph = new TVideoGraph(core);
  auto* grabber = new TGrabberFilter(core);
  auto* renderer = new TRendererFilter(core);
  TVideoGraphParts p;
  p.Graph = graph;
  p.Control = graph;
  graph->AddRef();
  p.Events = graph;
  graph->AddRef();
  p.SourceFilter = new TSourceFilter(core);
  p.GrabberFilter = grabber;
  p.Grabber = grabber;
  grabber->AddRef();
  p.RendererFilter = renderer;
  p.RendererConfig = renderer;
  renderer->AddRef();
  p.Renderer = renderer;
  renderer->AddRef();
  Parts = p;
  return true;
}
