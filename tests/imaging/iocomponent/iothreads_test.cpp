#include "imaging/iocomponent/iothreads.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/imaging/io/fake_codec.h"
#include "tests/imaging/io/io_test_support.h"

namespace iothreads_test {

using iotest::FakeCodecIO;
using iotest::FakeView;

using iotest::AttachLendingView;
using iotest::EventLog;
using iotest::SizeStream;

TEST(IOThreadsAsyncRule, OwningComponentRunsInlineEvenInBackgroundMode) {
  FakeCodecIO io;
  EventLog log;
  log.Hook(io);
  io.BackgroundMode = true;
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 5, 2));
  EXPECT_EQ(io.workersStarted.load(), 0);
  EXPECT_EQ(io.reads.load(), 1);
  EXPECT_EQ(io.readerThreads[0], GetCurrentThreadId());
  EXPECT_FALSE(io.readerInsideWorker[0]);
  EXPECT_EQ(log.finishes, 1);
  EXPECT_EQ(log.finishThread, GetCurrentThreadId());
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 5);
}

TEST(IOThreadsAsyncRule, LentBitmapWithoutBackgroundModeRunsInline) {
  FakeCodecIO io;
  auto lent = std::make_unique<TIMBitmap>();
  io.AttachIMBitmap(lent.get());
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 3, 3));
  EXPECT_EQ(io.workersStarted.load(), 0);
  EXPECT_EQ(lent->GetWidth(), 3);
}

TEST(IOThreadsAsyncRule, LentBitmapGoesToOneWorkerWhichRunsTheOperationInline) {
  FakeCodecIO io;
  EventLog log;
  log.Hook(io);
  auto lent = std::make_unique<TIMBitmap>();
  io.AttachIMBitmap(lent.get());
  io.BackgroundMode = true;
  EXPECT_FALSE(io.IsInsideIoThread());
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 6, 4));
  io.WaitThreads(false);
  // The worker called the operation again, which ran inline on it: one
  // thread, one read.
  EXPECT_EQ(io.workersStarted.load(), 1);
  ASSERT_EQ(io.reads.load(), 1);
  EXPECT_NE(io.readerThreads[0], GetCurrentThreadId());
  EXPECT_TRUE(io.readerInsideWorker[0]);
  EXPECT_EQ(lent->GetWidth(), 6);
  // No view: the events ran directly on the worker.
  EXPECT_EQ(log.finishes, 1);
  EXPECT_EQ(log.finishThread, io.readerThreads[0]);
  ASSERT_EQ(log.progress, (std::vector<int32_t>{50, 100}));
  EXPECT_EQ(log.progressThreads[0], io.readerThreads[0]);
  EXPECT_EQ(io.IoThreadCount(), 0);
}

TEST(IOThreadsEvents, ViewWithoutParentWindowGetsDirectEventsOnTheWorker) {
  FakeCodecIO io;
  EventLog log;
  log.Hook(io);
  FakeView view;
  auto lent = std::make_unique<TIMBitmap>();
  AttachLendingView(io, view, lent.get(), true, false);
  io.BackgroundMode = true;
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 2, 2));
  io.WaitThreads(false);
  EXPECT_EQ(log.finishes, 1);
  EXPECT_NE(log.finishThread, GetCurrentThreadId());
  EXPECT_EQ(view.window->QueuedCount(), 0);
  // Refresh from a worker: no Update, but the change hook.
  EXPECT_EQ(view.updates, 0);
  EXPECT_EQ(view.changes, 1);
}

TEST(IOThreadsEvents, ViewWithParentWindowGetsPostedMessagesPumpedOnItsThread) {
  FakeCodecIO io;
  EventLog log;
  log.Hook(io);
  FakeView view;
  auto lent = std::make_unique<TIMBitmap>();
  AttachLendingView(io, view, lent.get(), true, true);
  std::vector<TMessage> received;
  view.window->SetWndProc([&](TMessage& m) { received.push_back(m); });
  io.BackgroundMode = true;
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 2, 2));
  io.WaitThreads(false);
  // Nothing reached the handlers directly.
  EXPECT_EQ(log.finishes, 0);
  EXPECT_TRUE(log.progress.empty());
  view.window->PumpMessages();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].Msg, IMVM_IOPROGRESS);
  EXPECT_EQ(received[0].WParam, 50u);
  EXPECT_EQ(received[1].Msg, IMVM_IOREFRESH);
  EXPECT_EQ(received[2].Msg, IMVM_IOPROGRESS);
  EXPECT_EQ(received[2].WParam, 100u);
  EXPECT_EQ(received[3].Msg, IMVM_IOFINISHWORK);
  EXPECT_EQ(view.updates, 0);
  EXPECT_EQ(view.changes, 1);
}

TEST(IOThreadsEvents, InlineLoadOnAViewWithParentCallsTheEventsDirectly) {
  FakeCodecIO io;
  EventLog log;
  log.Hook(io);
  FakeView view;
  auto lent = std::make_unique<TIMBitmap>();
  AttachLendingView(io, view, lent.get(), true, true);
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 2, 2));
  EXPECT_EQ(log.finishes, 1);
  EXPECT_EQ(view.window->QueuedCount(), 0);
  EXPECT_EQ(view.updates, 1);
}

TEST(IOThreadsLifetime, DestructionWaitsForTwoRunningWorkers) {
  // Two workers of one component share its bitmap and parameters without a
  // lock, so these two only wait at a gate and count.
  std::atomic<int> finished{0};
  auto io = std::make_unique<FakeCodecIO>();
  io->gateOpen = false;
  FakeCodecIO* raw = io.get();
  for (int i = 0; i < 2; ++i)
    TIMIOThread::StartWithIndex(*io, i, [raw, &finished](int32_t) {
      while (!raw->gateOpen.load()) Sleep(0);
      finished.fetch_add(1);
    });
  EXPECT_EQ(io->IoThreadCount(), 2);
  // Opens the gate only once the destructor has begun waiting.
  class TOpener : public TThread {
   public:
    explicit TOpener(FakeCodecIO& io) : io_(io) {}

   protected:
    void Execute() override {
      while (!io_.destroying.load()) Sleep(0);
      io_.gateOpen = true;
    }

   private:
    FakeCodecIO& io_;
  };
  auto* opener = TThread::CreateSuspended<TOpener>(*io);
  opener->Resume();
  EXPECT_EQ(finished.load(), 0);
  io.reset();
  // Both workers ended their operation before the component went.
  EXPECT_EQ(finished.load(), 2);
  TThread::Free(opener);
}

TEST(IOThreadsLifetime, ExceptionInAWorkerSetsTheAbortByteAndTheThreadLeavesTheList) {
  FakeCodecIO io;
  EventLog log;
  log.Hook(io);
  auto lent = std::make_unique<TIMBitmap>();
  io.AttachIMBitmap(lent.get());
  io.BackgroundMode = true;
  io.raise = true;
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 2, 2));
  io.WaitThreads(false);
  EXPECT_EQ(io.AbortFlag.load(), 1);
  EXPECT_EQ(io.IoThreadCount(), 0);
  // The finish event still fired, with the failure visible.
  EXPECT_EQ(log.finishes, 1);
  EXPECT_EQ(log.abortAtFinish, 1);
}

TEST(IOThreadsLifetime, WaitThreadsWithAbortSetsTheAbortByte) {
  FakeCodecIO io;
  io.WaitThreads(true);
  EXPECT_EQ(io.AbortFlag.load(), 1);
}

TEST(IOThreadKinds, EveryCallKindMakesItsCallWithItsArguments) {
  TImagingIO io;
  std::mutex lock;
  std::vector<std::string> calls;
  auto note = [&](std::string text) {
    std::lock_guard<std::mutex> g(lock);
    calls.push_back(std::move(text));
  };
  TMemoryStream stream;
  TIMIOThread::StartWithFileName(io, "a.tif", [&](const std::string& n) { note("name " + n); });
  TIMIOThread::StartWithStream(io, stream, [&](TStream& s) { note(&s == &stream ? "stream" : "?"); });
  TIMIOThread::StartWithFileNameFunc(io, "b.gif", [&](const std::string& n) {
    note("namefunc " + n);
    return 3;
  });
  TIMIOThread::StartWithStreamFunc(io, stream, [&](TStream&) {
    note("streamfunc");
    return 1;
  });
  TIMIOThread::StartWithFileNameKind(io, "c", 8, [&](const std::string& n, int32_t k) {
    note("namekind " + n + " " + std::to_string(k));
  });
  TIMIOThread::StartWithStreamKind(io, stream, 11, [&](TStream&, int32_t k) { note("streamkind " + std::to_string(k)); });
  TIMIOThread::StartWithIndex(io, 7, [&](int32_t i) { note("index " + std::to_string(i)); });
  TIMIOThread::StartWithFileNameSize(io, "d.wmf", 10, 20, true, [&](const std::string& n, int32_t w, int32_t h, bool a) {
    note("size " + n + " " + std::to_string(w) + "x" + std::to_string(h) + (a ? " alpha" : ""));
  });
  TIMIOThread::StartWithUrl(io, "http://x/y.png", [&](const std::string& u) { note("url " + u); });
  io.WaitThreads(false);
  std::sort(calls.begin(), calls.end());
  const std::vector<std::string> want = {"index 7",        "name a.tif",     "namefunc b.gif",
                                         "namekind c 8",   "size d.wmf 10x20 alpha", "stream",
                                         "streamfunc",     "streamkind 11",  "url http://x/y.png"};
  EXPECT_EQ(calls, want);
}

namespace {
// CPU time the calling thread has used so far.
std::chrono::nanoseconds ThreadCpuTime() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}
}  // namespace

TEST(IOThreadsLifetime, WaitThreadsSleepsWhileAWorkerRuns) {
  // The worker is held at a latch for 300 ms; a waiter that polled would
  // spend most of that time on the processor.
  TImagingIO io;
  std::latch release(1);
  TIMIOThread::StartWithIndex(io, 0, [&release](int32_t) { release.wait(); });
  std::thread opener([&release] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    release.count_down();
  });
  const auto before = ThreadCpuTime();
  io.WaitThreads(false);
  const auto used = ThreadCpuTime() - before;
  opener.join();
  EXPECT_EQ(io.IoThreadCount(), 0);
  EXPECT_LT(used, std::chrono::milliseconds(30));
}

TEST(IOThreadsLifetime, DestroyingTheComponentJoinsAndFreesItsWorkers) {
  // Each task holds a token; once the component is gone the workers are
  // joined and freed, so no task (and no token copy) outlives it.
  auto token = std::make_shared<int>(0);
  std::atomic<int> ran{0};
  std::latch release(1);
  std::thread opener;
  {
    TImagingIO io;
    // One worker finished before the next starts, one still running when
    // the component is destroyed.
    TIMIOThread::StartWithIndex(io, 1, [token, &ran](int32_t) { ran.fetch_add(1); });
    io.WaitThreads(false);
    TIMIOThread::StartWithIndex(io, 2, [token, &ran, &release](int32_t) {
      release.wait();
      ran.fetch_add(1);
    });
    EXPECT_EQ(io.IoThreadCount(), 1);
    opener = std::thread([&release] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      release.count_down();
    });
  }
  opener.join();
  EXPECT_EQ(ran.load(), 2);
  EXPECT_EQ(token.use_count(), 1);
}

}  // namespace iothreads_test
