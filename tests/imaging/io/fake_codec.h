// A component with one load operation in the shape of the per-format ones,
// over a fake reader that tests steer: it applies the asynchronous rule,
// then runs the stream load frame.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/iocomponent/iothreads.h"

namespace iotest {

class FakeCodecIO : public TImagingIO {
 public:
  ~FakeCodecIO() override {
    destroying.store(true);
    // The overrides below must outlive the workers that call them.
    WaitThreads(false);
  }

  void LoadFake(TStream& Stream) {
    if (RunsInBackground()) {
      workersStarted.fetch_add(1);
      TIMIOThread::StartWithStream(*this, Stream, [this](TStream& s) { LoadFake(s); });
      return;
    }
    LoadStreamFrame(Stream, Steps, [this](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr,
                                         std::unique_ptr<TIMMask>& m) { Read(s, b, p, pr, m); });
  }

  TIOLoadSteps Steps{42};
  // Steering of the reader.
  std::atomic<bool> gateOpen{true};
  bool failData = false;
  bool raise = false;
  bool withMask = false;
  int32_t readerDpi = 0;
  // What the reader saw.
  std::atomic<int> workersStarted{0};
  std::atomic<int> reads{0};
  std::atomic<int> readsDone{0};
  std::atomic<bool> destroying{false};
  std::mutex seenLock;
  std::vector<uint32_t> readerThreads;
  std::vector<bool> readerInsideWorker;
  ProgressRecord seenRecord;

 private:
  void Read(TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord& pr, std::unique_ptr<TIMMask>& m) {
    reads.fetch_add(1);
    {
      std::lock_guard<std::mutex> guard(seenLock);
      readerThreads.push_back(GetCurrentThreadId());
      readerInsideWorker.push_back(IsInsideIoThread());
      seenRecord = pr;
    }
    while (!gateOpen.load()) Sleep(0);
    uint8_t size[2] = {4, 3};
    s.Read(size, 2);
    b.AllocateImage(size[0], size[1], im24RGB);
    p.Width = size[0];
    p.Height = size[1];
    p.DpiX = readerDpi;
    p.DpiY = readerDpi;
    if (pr.OnProgress) pr.OnProgress(pr.Sender, 50);
    if (withMask) {
      m = std::make_unique<TIMMask>();
      m->AllocateMask(size[0], size[1], 8);
      m->SetPixel(0, 0, 200);
    }
    readsDone.fetch_add(1);
    if (failData) pr.Aborting->store(1);
    if (raise) throw std::runtime_error("reader failure");
  }
};

// Records every event of a component with the thread it arrived on.
struct EventLog {
  std::mutex lock;
  std::vector<int32_t> progress;
  std::vector<uint32_t> progressThreads;
  int finishes = 0;
  uint32_t finishThread = 0;
  uint8_t abortAtFinish = 0;

  void Hook(TImagingIO& io) {
    io.OnProgress = [this](TObject*, int32_t per) {
      std::lock_guard<std::mutex> g(lock);
      progress.push_back(per);
      progressThreads.push_back(GetCurrentThreadId());
    };
    io.OnFinishWork = [this, &io](TObject*) {
      std::lock_guard<std::mutex> g(lock);
      ++finishes;
      finishThread = GetCurrentThreadId();
      abortAtFinish = io.AbortFlag.load();
    };
  }
};

// The fake format: two bytes, width and height.
inline TMemoryStream& SizeStream(TMemoryStream& s, uint8_t w, uint8_t h) {
  const uint8_t bytes[2] = {w, h};
  s.WriteBuffer(bytes, 2);
  s.SetPosition(0);
  return s;
}

}  // namespace iotest
