#include "imaging/iocomponent/acquire/imdshow.h"

#include <mutex>
#include <unordered_set>

#include "imaging/iocomponent/acquire/videograph.h"
#include "imaging/iocomponent/ffmpeg/ffcapture.h"

std::atomic<bool> OleInitialized{false};
std::atomic<int32_t> OleInitializeCount{0};

void EnsureOleInitialized() {
  bool expected = false;
  if (OleInitialized.compare_exchange_strong(expected, true)) {
    OleInitialize();
    OleInitializeCount.fetch_add(1);
  }
}

void ShutdownAcquisition() {
  if (OleInitialized.exchange(false)) OleUninitialize();
  OleInitializeCount.store(0);
}

namespace {

// Every video object of the process, so that a notice that outlived its
// object is recognised: objects register when made and leave first thing
// when freed.
struct TLiveVideoObjects {
  std::mutex Lock;
  std::unordered_set<const TIMDirectShow*> Objects;
};

TLiveVideoObjects& LiveVideoObjects() {
  static TLiveVideoObjects live;
  return live;
}

}  // namespace

TIMDirectShow* FindLiveVideoObject(uintptr_t Param) {
  if (Param == 0) return nullptr;
  auto* object = reinterpret_cast<TIMDirectShow*>(Param);
  TLiveVideoObjects& live = LiveVideoObjects();
  std::lock_guard<std::mutex> guard(live.Lock);
  return live.Objects.count(object) != 0 ? object : nullptr;
}

const std::array<const char*, 36> VideoSubtypeNames = {
    "CLPL", "YUYV", "IYUV", "YVU9", "Y411", "Y41P", "YUY2", "YVYU", "UYVY", "Y211", "YV12", "CLJR",
    "IF09", "CPLA", "MJPG", "TVMJ", "WAKE", "CFCC", "IJPG", "Plum", "DVCS", "DVSD", "MDVF", "RGB1",
    "RGB4", "RGB8", "RGB565", "RGB555", "RGB24", "RGB32", "ARGB1555", "ARGB4444", "ARGB32", "AYUV", "AI44", "IA44"};

const std::array<const char*, 20> AnalogTVStandardNames = {
    "None",    "NTSC_M",  "NTSC_M_J", "NTSC_433", "PAL_B",   "PAL_D",   "PAL_H",    "PAL_I",    "PAL_M",  "PAL_N",
    "PAL_60",  "SECAM_B", "SECAM_D",  "SECAM_G",  "SECAM_H", "SECAM_K", "SECAM_K1", "SECAM_L", "SECAM_L1", "PAL_N_COMBO"};

TIMDirectShow::TIMDirectShow()
    : VideoInputNames(std::make_unique<TStringList>()),
      AudioInputNames(std::make_unique<TStringList>()),
      VideoCompressorNames(std::make_unique<TStringList>()),
      AudioCompressorNames(std::make_unique<TStringList>()),
      InputObjects(std::make_unique<std::vector<std::unique_ptr<TObject>>>()),
      VideoFormatNames(std::make_unique<TStringList>()) {
  EnsureOleInitialized();
  TLiveVideoObjects& live = LiveVideoObjects();
  std::lock_guard<std::mutex> guard(live.Lock);
  live.Objects.insert(this);
}

TIMDirectShow::~TIMDirectShow() {
  {
    TLiveVideoObjects& live = LiveVideoObjects();
    std::lock_guard<std::mutex> guard(live.Lock);
    live.Objects.erase(this);
  }
  ReleaseGraph();
  for (auto& object : *InputObjects) object.reset();
  InputObjects->clear();
  VideoInputNames.reset();
  AudioInputNames.reset();
  VideoCompressorNames.reset();
  AudioCompressorNames.reset();
  InputObjects.reset();
  VideoFormatNames.reset();
  // What ReleaseGraph keeps, in field order.
  SafeRelease(AudioCaptureFilter);
  SafeRelease(VideoCompressorFilter);
  SafeRelease(AudioCompressorFilter);
  SafeRelease(FileWriterFilter);
  SafeRelease(AnalogVideoDecoder);
  SafeRelease(ClockSlave);
  SafeRelease(AudioRendererFilter);
  SafeRelease(CapturePin);
  SafeRelease(PreviewPin);
  SafeRelease(DvdInfo);
}

void TIMDirectShow::ReleaseGraph() {
  // Stopping ends the reading thread, so nothing released below is used
  // by it any more.
  if (MediaControl && GetGraphState() != 0) MediaControl->Stop();
  SafeRelease(DvdControl);
  SafeRelease(RendererFilter);
  SafeRelease(RendererConfig);
  SafeRelease(WindowlessControl);
  SafeRelease(FrameStep);
  SafeRelease(TunerFilter);
  SafeRelease(TVTuner);
  SafeRelease(CrossbarFilter);
  SafeRelease(Crossbar);
  SafeRelease(StreamConfig);
  SafeRelease(VideoCompression);
  SafeRelease(MediaEvents);
  SafeRelease(MediaSeeking);
  SafeRelease(MediaControl);
  SafeRelease(NullRendererFilter);
  SafeRelease(SampleGrabber);
  SafeRelease(GrabberFilter);
  SafeRelease(CaptureFilter);
  SafeRelease(MuxFilter);
  SafeRelease(CaptureGraphBuilder);
  SafeRelease(FilterGraph);
  GraphFlags = 0;
  SafeRelease(ReferenceClock);
}

uint8_t TIMDirectShow::GetGraphState() {
  if (!MediaControl) return 0;
  int32_t state = 0;  // stays 0 when asking fails without an answer
  MediaControl->GetState(100, &state);
  return static_cast<uint8_t>(state & 0xFF);
}

void TIMDirectShow::SetNotifyWindow(HWND Window, uint32_t NewFrameMessage_, uint32_t EventMessage_) {
  NotifyWindow = Window;
  NewFrameMessage = NewFrameMessage_;
  EventMessage = EventMessage_;
  if (HasGraph()) PassNotices();
}

void TIMDirectShow::PassNotices() {
  const LPARAM self = reinterpret_cast<LPARAM>(this);
  if (MediaEvents) MediaEvents->SetNotifyWindow(NotifyWindow, EventMessage, self);
  if (SampleGrabber) SampleGrabber->SetFrameNotify(NotifyWindow, NewFrameMessage, self);
}

void TIMDirectShow::SetVideoPosition(const TRect& Source, const TRect& Dest) {
  if (!WindowlessControl) return;
  const TRect source = Source;
  const TRect dest = Dest;
  WindowlessControl->SetVideoPosition(&source, &dest);
}

void TIMDirectShow::GetNativeVideoSize(int32_t& Width, int32_t& Height) {
  if (WindowlessControl) WindowlessControl->GetNativeVideoSize(&Width, &Height, nullptr, nullptr);
}

void TIMDirectShow::RepaintVideo(HWND Window, HDC DC) {
  if (WindowlessControl) WindowlessControl->RepaintVideo(Window, DC);
}

int32_t TIMDirectShow::ListVideoInputs() {
  VideoInputNames->Clear();
  InputObjects->clear();
  for (const TVideoInputInfo& input : ::ListVideoInputs()) {
    VideoInputNames->Add(input.Description);
    InputObjects->push_back(std::make_unique<TVideoInputRecord>(input.Format, input.Address));
  }
  return VideoInputNames->Count();
}

bool TIMDirectShow::OpenCapture(const std::string& InputFormat, const std::string& Address) {
  ReleaseGraph();
  return TakeGraph(TCaptureSource::Open(InputFormat, Address), Address);
}

bool TIMDirectShow::OpenMediaFile(const std::string& FileName) {
  ReleaseGraph();
  return TakeGraph(TCaptureSource::OpenFile(FileName), FileName);
}

bool TIMDirectShow::TakeGraph(std::unique_ptr<TCaptureSource> Source, const std::string& Name) {
  TVideoGraphParts parts;
  if (!BuildCaptureGraph(std::move(Source), parts)) return false;
  FilterGraph = parts.Graph;
  MediaControl = parts.Control;
  MediaEvents = parts.Events;
  CaptureFilter = parts.SourceFilter;
  GrabberFilter = parts.GrabberFilter;
  SampleGrabber = parts.Grabber;
  RendererFilter = parts.RendererFilter;
  RendererConfig = parts.RendererConfig;
  WindowlessControl = parts.Renderer;
  CaptureDeviceName = Name;
  if (VideoRendering) RendererConfig->SetRenderingMode(VMRMode_Windowless);
  PassNotices();
  return true;
}

bool TIMDirectShow::OpenVideoInput(int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= InputObjects->size()) return false;
  const auto* input = dynamic_cast<const TVideoInputRecord*>((*InputObjects)[static_cast<size_t>(Index)].get());
  if (!input || !OpenCapture(input->Format, input->Address)) return false;
  SelectedInput = Index;
  return true;
}

bool TIMDirectShow::Run() { return MediaControl && Succeeded(MediaControl->Run()); }
bool TIMDirectShow::Pause() { return MediaControl && Succeeded(MediaControl->Pause()); }
bool TIMDirectShow::Stop() { return MediaControl && Succeeded(MediaControl->Stop()); }

bool TIMDirectShow::GrabFrame(TIMBitmap& Bitmap) {
  return SampleGrabber && SampleGrabber->GetCurrentImage(Bitmap) == S_OK;
}

bool TIMDirectShow::SetVideoRendering(bool On) {
  if (!On) {
    VideoRendering = false;
  } else if (RendererConfig && Succeeded(RendererConfig->SetRenderingMode(VMRMode_Windowless))) {
    VideoRendering = true;
  }
  return VideoRendering;
}

bool TIMDirectShow::GetEvent(int32_t& EventCode, intptr_t& Param1, intptr_t& Param2) {
  return MediaEvents && MediaEvents->GetEvent(&EventCode, &Param1, &Param2, 0) == S_OK;
}

void TIMDirectShow::NewFrameHandled() {
  if (SampleGrabber) SampleGrabber->FrameNoticeHandled();
}

uint64_t TIMDirectShow::FramesTaken() {
  uint64_t n = 0;
  if (SampleGrabber) SampleGrabber->GetFrameCount(&n);
  return n;
}

bool TIMDirectShow::WaitForFrames(uint64_t Count, uint32_t TimeoutMs) {
  return SampleGrabber && SampleGrabber->WaitForFrames(Count, TimeoutMs) == S_OK;
}
