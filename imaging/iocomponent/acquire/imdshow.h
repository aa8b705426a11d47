// The video object of the library: the holder of a capture graph. The I/O
// component creates it on demand and the display control asks it while
// painting (graph state, rendering flag, the windowless renderer's calls).
// Without a graph it answers "no graph, stopped" and the renderer calls do
// nothing. A graph is built on a video source of FFmpeg's device layer (a
// camera, or a filter graph that makes pictures); its pictures are
// announced to the notify window and can be grabbed or drawn.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/iocomponent/acquire/dshowintf.h"
#include "platform/classes.h"
#include "platform/tobject.h"

// Set by the first video or scanner object, which starts the object model
// (OleInitialize) once for the process; the library's shutdown
// (ShutdownAcquisition) ends it (OleUninitialize) once when set.
extern std::atomic<bool> OleInitialized;
// Number of starts asked for since the last shutdown (0 or 1 while the flag
// is kept right).
extern std::atomic<int32_t> OleInitializeCount;
// Starts the object model unless a video or scanner object did already.
void EnsureOleInitialized();
// At the library's shutdown (and before its start-up): ends the object
// model when it was started and clears the flag.
void ShutdownAcquisition();

// The video object that Param (a posted notice's LParam) names, when that
// object exists now; nullptr for an address that names none, such as an
// object freed after it posted. Any I/O component's objects count.
class TIMDirectShow;
TIMDirectShow* FindLiveVideoObject(uintptr_t Param);

// Video format codes and analog TV standards, in the order their codes run.
extern const std::array<const char*, 36> VideoSubtypeNames;
extern const std::array<const char*, 20> AnalogTVStandardNames;

// One listed video input (kept in the object list, at the index of its name
// in VideoInputNames).
class TVideoInputRecord : public TObject {
 public:
  TVideoInputRecord(std::string Format_, std::string Address_)
      : Format(std::move(Format_)), Address(std::move(Address_)) {}
  std::string Format;
  std::string Address;
};

class TIMDirectShow : public TObject {
 public:
  TIMDirectShow();
  // ReleaseGraph; the object list's objects in index order; the lists; then
  // the references ReleaseGraph keeps.
  ~TIMDirectShow() override;

  // Stops the graph (the reading thread has ended when this returns), then
  // releases its references in a fixed order; any number of calls.
  void ReleaseGraph();
  bool HasGraph() const { return FilterGraph != nullptr; }
  // 0 without a media control; else the low byte of its state (0 stopped,
  // 1 paused, 2 running), 0 when asking fails without an answer.
  uint8_t GetGraphState();
  // Stores the window and the two messages. With a graph, its events post
  // EventMessage and its new pictures NewFrameMessage to the window, with
  // this object as LParam.
  void SetNotifyWindow(HWND Window, uint32_t NewFrameMessage_, uint32_t EventMessage_);
  // The windowless renderer's calls; without a renderer they do nothing
  // (GetNativeVideoSize leaves the caller's values).
  void SetVideoPosition(const TRect& Source, const TRect& Dest);
  void GetNativeVideoSize(int32_t& Width, int32_t& Height);
  void RepaintVideo(HWND Window, HDC DC);

  // ---- Capture (operations of ours) ----
  // Lists the cameras into VideoInputNames (descriptions) and the object
  // list (a TVideoInputRecord each); returns their number.
  int32_t ListVideoInputs();
  // Builds a stopped graph on the source (an input device format and its
  // address: "v4l2" and "/dev/video0", "lavfi" and a filter graph such as
  // "testsrc=size=64x48:rate=25"), releasing any graph first. False, with no
  // graph, when the source cannot be opened.
  bool OpenCapture(const std::string& InputFormat, const std::string& Address);
  // The same for input Index of the last ListVideoInputs.
  bool OpenVideoInput(int32_t Index);
  // A graph on a media file (common video containers), played at the pace
  // of its pictures' times; it ends with EC_COMPLETE.
  bool OpenMediaFile(const std::string& FileName);
  // Graph state 2, 1 and 0; false without a graph. Pause returns once the
  // graph holds still with a first picture (unless the source ended).
  bool Run();
  bool Pause();
  bool Stop();
  // The newest picture into Bitmap (im24RGB); false, Bitmap untouched,
  // before the first picture or without a graph.
  bool GrabFrame(TIMBitmap& Bitmap);
  // Turns the windowless renderer on or off; on needs a graph. Returns
  // VideoRendering.
  bool SetVideoRendering(bool On);
  // Takes the oldest event of the graph (EC_COMPLETE, EC_ERRORABORT with the
  // error in Param1); false when none waits or there is no graph.
  bool GetEvent(int32_t& EventCode, intptr_t& Param1, intptr_t& Param2);
  // A handler of NewFrameMessage calls this: until then no further
  // new-picture message is posted, so at most one waits.
  void NewFrameHandled();
  // Pictures taken since the graph was built (0 without a graph).
  uint64_t FramesTaken();
  // Waits at most TimeoutMs for Count pictures; false when they did not
  // come (or the source ended first, or there is no graph).
  bool WaitForFrames(uint64_t Count, uint32_t TimeoutMs);

  // ---- Fields, in their order. Each set reference holds one reference,
  // released as ReleaseGraph and the destructor say. ----
  std::unique_ptr<TStringList> VideoInputNames;                        // 1
  std::unique_ptr<TStringList> AudioInputNames;                        // 2
  std::unique_ptr<TStringList> VideoCompressorNames;                   // 3
  std::unique_ptr<TStringList> AudioCompressorNames;                   // 4
  std::unique_ptr<std::vector<std::unique_ptr<TObject>>> InputObjects; // 5, owns its objects
  std::unique_ptr<TStringList> VideoFormatNames;                       // 6
  IIMBaseFilter* CaptureFilter = nullptr;                              // 7
  IIMBaseFilter* AudioCaptureFilter = nullptr;                         // 8
  IIMBaseFilter* VideoCompressorFilter = nullptr;                      // 9
  IIMBaseFilter* MuxFilter = nullptr;                                  // 10
  std::string OutputFileName;                                          // 11
  IIMBaseFilter* AudioCompressorFilter = nullptr;                      // 12
  IIMBaseFilter* FileWriterFilter = nullptr;                           // 13
  IIMAMVideoCompression* VideoCompression = nullptr;                   // 14
  std::string CaptureDeviceName;                                       // 15
  IIMGraphBuilder* FilterGraph = nullptr;                              // 16
  IIMCaptureGraphBuilder2* CaptureGraphBuilder = nullptr;              // 17
  IIMMediaControl* MediaControl = nullptr;                             // 18
  IIMMediaSeeking* MediaSeeking = nullptr;                             // 19
  IIMMediaEventEx* MediaEvents = nullptr;                              // 20
  IIMAMStreamConfig* StreamConfig = nullptr;                           // 21
  IIMBaseFilter* CrossbarFilter = nullptr;                             // 22
  IIMAMCrossbar* Crossbar = nullptr;                                   // 23
  IIMAMTVTuner* TVTuner = nullptr;                                     // 24
  IIMBaseFilter* TunerFilter = nullptr;                                // 25
  IIMVideoFrameStep* FrameStep = nullptr;                              // 26
  IIMAMAnalogVideoDecoder* AnalogVideoDecoder = nullptr;               // 27
  IIMAMClockSlave* ClockSlave = nullptr;                               // 28
  IIMBaseFilter* GrabberFilter = nullptr;                              // 29
  IIMSampleGrabber* SampleGrabber = nullptr;                           // 30
  bool CaptureToFile = false;                                          // 31
  uint32_t GraphFlags = 0;                                             // 32
  IIMBaseFilter* NullRendererFilter = nullptr;                         // 33
  IIMBaseFilter* AudioRendererFilter = nullptr;                        // 34
  bool VideoRendering = false;                                         // 35
  IIMBaseFilter* RendererFilter = nullptr;                             // 36
  IIMVMRFilterConfig* RendererConfig = nullptr;                        // 37
  IIMVMRWindowlessControl* WindowlessControl = nullptr;                // 38
  IIMPin* CapturePin = nullptr;                                        // 39
  IIMPin* PreviewPin = nullptr;                                        // 40
  HWND NotifyWindow = 0;                                               // 41
  uint32_t NewFrameMessage = 0;                                        // 42
  uint32_t EventMessage = 0;                                           // 43
  bool PreviewOn = false;                                              // 44
  bool AudioOn = false;                                                // 45
  int32_t SelectedInput = -1;                                          // 46
  IIMReferenceClock* ReferenceClock = nullptr;                         // 47
  std::u16string FriendlyName;                                         // 48
  IIMDvdControl2* DvdControl = nullptr;                                // 49
  IIMDvdInfo2* DvdInfo = nullptr;                                      // 50

 private:
  void PassNotices();
  bool TakeGraph(std::unique_ptr<class TCaptureSource> Source, const std::string& Name);
};
