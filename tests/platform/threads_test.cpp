#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/ui/messages.h"

namespace threads_test {

namespace {

// Records what its thread saw; frees itself when asked to.
class TProbeThread : public TThread {
 public:
  TProbeThread(std::atomic<int>& destroyed, bool freeSelf, bool raise)
      : destroyed_(destroyed), freeSelf_(freeSelf), raise_(raise) {}
  ~TProbeThread() override { destroyed_.fetch_add(1); }
  std::atomic<uint32_t> SeenId{0};
  std::atomic<bool> Ran{false};

 protected:
  void Execute() override {
    SeenId.store(GetCurrentThreadId());
    Ran.store(true);
    FreeOnTerminate.store(freeSelf_);
    if (raise_) throw std::runtime_error("worker failure");
  }

 private:
  std::atomic<int>& destroyed_;
  bool freeSelf_;
  bool raise_;
};

}  // namespace

TEST(Thread, CreatedSuspendedRunsOnItsOwnThreadAfterResume) {
  std::atomic<int> destroyed{0};
  auto* t = TThread::CreateSuspended<TProbeThread>(destroyed, false, false);
  EXPECT_TRUE(t->Suspended());
  EXPECT_FALSE(t->Ran.load());
  t->Resume();
  t->Resume();  // a second resume does nothing
  t->WaitFor();
  EXPECT_TRUE(t->Ran.load());
  EXPECT_NE(t->SeenId.load(), 0u);
  EXPECT_NE(t->SeenId.load(), GetCurrentThreadId());
  EXPECT_EQ(destroyed.load(), 0);
  TThread::Free(t);
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(Thread, FreeOfANeverStartedThreadDestroysItWithoutRunning) {
  std::atomic<int> destroyed{0};
  auto* t = TThread::CreateSuspended<TProbeThread>(destroyed, false, false);
  TThread::Free(t);
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(Thread, FreeOnTerminateFreesTheObjectEvenAfterAnException) {
  for (bool raise : {false, true}) {
    std::atomic<int> destroyed{0};
    std::vector<TProbeThread*> threads;
    for (int i = 0; i < 4; ++i) threads.push_back(TThread::CreateSuspended<TProbeThread>(destroyed, true, raise));
    for (TProbeThread* t : threads) t->Resume();
    while (destroyed.load() < 4) Sleep(1);
    EXPECT_EQ(destroyed.load(), 4) << raise;
  }
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
  TCriticalSection lock;
  int64_t counter = 0;
  class TAdder : public TThread {
   public:
    TAdder(TCriticalSection& l, int64_t& c) : l_(l), c_(c) {}

   protected:
    void Execute() override {
      for (int i = 0; i < 20000; ++i) {
        l_.Enter();
        l_.Enter();
        ++c_;
        l_.Leave();
        l_.Leave();
      }
    }

   private:
    TCriticalSection& l_;
    int64_t& c_;
  };
  auto* a = TThread::CreateSuspended<TAdder>(lock, counter);
  auto* b = TThread::CreateSuspended<TAdder>(lock, counter);
  a->Resume();
  b->Resume();
  TThread::Free(a);
  TThread::Free(b);
  EXPECT_EQ(counter, 40000);
}

TEST(WindowMessages, PostedMessagesWaitForThePumpAndKeepTheirOrder) {
  std::vector<TMessage> seen;
  TWindowHandle window([&](TMessage& m) { seen.push_back(m); });
  ASSERT_NE(window.Handle(), 0u);
  EXPECT_TRUE(IsWindow(window.Handle()));
  EXPECT_EQ(window.OwnerThreadId(), GetCurrentThreadId());
  EXPECT_TRUE(PostMessage(window.Handle(), 0x1F5B, 40, 0));
  EXPECT_TRUE(PostMessage(window.Handle(), 0x1F5C, 0, 7));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(window.QueuedCount(), 2);
  EXPECT_EQ(window.PumpMessages(), 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Msg, 0x1F5Bu);
  EXPECT_EQ(seen[0].WParam, 40u);
  EXPECT_EQ(seen[1].Msg, 0x1F5Cu);
  EXPECT_EQ(seen[1].LParam, 7);
  EXPECT_EQ(seen[1].Wnd, window.Handle());
  EXPECT_EQ(window.PumpMessages(), 0);
}

TEST(WindowMessages, PostingToAGoneWindowFailsAndHandlesAreNotReused) {
  HWND old;
  {
    TWindowHandle window;
    old = window.Handle();
  }
  EXPECT_FALSE(IsWindow(old));
  EXPECT_FALSE(PostMessage(old, 1, 0, 0));
  EXPECT_FALSE(PostMessage(0, 1, 0, 0));
  TWindowHandle next;
  EXPECT_NE(next.Handle(), old);
}

TEST(WindowMessages, AnotherThreadsPostWakesTheWaitingOwner) {
  TWindowHandle window;
  class TPoster : public TThread {
   public:
    explicit TPoster(HWND w) : w_(w) {}

   protected:
    void Execute() override {
      for (int i = 0; i < 100; ++i) PostMessage(w_, 0x1F58, static_cast<WPARAM>(i), 0);
    }

   private:
    HWND w_;
  };
  std::vector<WPARAM> seen;
  window.SetWndProc([&](TMessage& m) { seen.push_back(m.WParam); });
  auto* poster = TThread::CreateSuspended<TPoster>(window.Handle());
  poster->Resume();
  while (seen.size() < 100) {
    if (window.WaitMessage(10000)) window.PumpMessages();
  }
  TThread::Free(poster);
  ASSERT_EQ(seen.size(), 100u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
}

}  // namespace threads_test
