// Timers on the hand-moved clock: stepping against jumping, restarts on
// change, changes and frees inside a handler, and the tick count's wrap.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/testing/session.h"
#include "platform/ui/timers.h"

namespace timers_test {

namespace {

// A session with one 100 ms timer that records the clock at each firing.
struct Recorded {
  Session session;
  const uint64_t t0 = session.clock().NowMs();
  std::vector<uint64_t> times;
  TTimer timer;
  Recorded() {
    timer.SetInterval(100);
    timer.SetOnTimer([this](TObject*) { times.push_back(session.clock().NowMs()); });
  }
};

TEST(Timers, AdvanceFiresEveryDueTimeJumpFiresOnce) {
  Recorded rec;
  auto& session = rec.session;
  auto& timer = rec.timer;
  const uint64_t t0 = rec.t0;
  session.clock().Advance(350);
  EXPECT_EQ(rec.times, (std::vector<uint64_t>{t0 + 100, t0 + 200, t0 + 300}));
  EXPECT_EQ(session.clock().NowMs(), t0 + 350);
  rec.times.clear();
  session.clock().Jump(1000);
  EXPECT_EQ(rec.times, (std::vector<uint64_t>{t0 + 1350})) << "overdue periods coalesce";
  EXPECT_EQ(timer.NextDue(), t0 + 1450) << "the next period starts from the jump";
}

TEST(Timers, TwoTimersFireInTimeOrderWithTiesByAge) {
  Session session;
  std::vector<std::string> order;
  TTimer slow, fast;
  slow.SetInterval(30);
  fast.SetInterval(20);
  slow.SetOnTimer([&](TObject*) { order.push_back("slow"); });
  fast.SetOnTimer([&](TObject*) { order.push_back("fast"); });
  session.clock().Advance(60);
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow", "fast", "slow", "fast"}));
}

TEST(Timers, AChangeRestartsThePeriod) {
  Recorded rec;
  auto& session = rec.session;
  auto& timer = rec.timer;
  const uint64_t t0 = rec.t0;
  session.clock().Advance(50);
  timer.SetInterval(100);  // same value: still a restart
  session.clock().Advance(120);
  EXPECT_EQ(rec.times, (std::vector<uint64_t>{t0 + 150}));
  timer.SetEnabled(false);
  session.clock().Advance(500);
  EXPECT_EQ(rec.times.size(), 1u);
  timer.SetEnabled(true);
  session.clock().Advance(100);
  EXPECT_EQ(rec.times.back(), t0 + 770);
  TTimer idle;  // no handler: never fires, never blocks the others
  idle.SetInterval(1);
  session.clock().Advance(100);
  EXPECT_EQ(rec.times.back(), t0 + 870);
}

TEST(Timers, HandlersMayChangeOrFreeTimersDuringAdvance) {
  Session session;
  auto victim = std::make_unique<TTimer>();
  int victimFired = 0;
  victim->SetInterval(15);
  victim->SetOnTimer([&](TObject*) { ++victimFired; });
  auto self = std::make_unique<TTimer>();
  int selfFired = 0;
  self->SetInterval(10);
  self->SetOnTimer([&](TObject*) {
    ++selfFired;
    victim.reset();  // frees the other timer
    self.reset();    // and itself
  });
  TTimer changer;
  std::vector<uint64_t> changerTimes;
  changer.SetInterval(10);
  changer.SetOnTimer([&](TObject*) {
    changerTimes.push_back(session.clock().NowMs());
    changer.SetInterval(25);  // restarts from now
  });
  const uint64_t t0 = session.clock().NowMs();
  session.clock().Advance(100);
  EXPECT_EQ(selfFired, 1);
  EXPECT_EQ(victimFired, 0);
  EXPECT_EQ(changerTimes, (std::vector<uint64_t>{t0 + 10, t0 + 35, t0 + 60, t0 + 85}));
  EXPECT_TRUE(session.exceptions().empty());
}

TEST(Timers, AThrowingHandlerIsReportedAndKeepsItsBeat) {
  Session session;
  TTimer timer;
  int calls = 0;
  timer.SetInterval(10);
  timer.SetOnTimer([&](TObject*) {
    ++calls;
    throw std::runtime_error("tick failed");
  });
  session.clock().Advance(30);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(session.exceptions().size(), 3u);
}

TEST(Timers, TickCountWrapsAt32Bits) {
  Session session;
  const uint64_t now = session.clock().NowMs();
  SetTickCountOrigin((uint64_t(1) << 32) - now - 10);
  const uint32_t before = GetTickCount();
  EXPECT_EQ(before, 0xFFFFFFF6u);
  session.clock().Advance(25);
  const uint32_t after = GetTickCount();
  EXPECT_EQ(after, 15u);
  EXPECT_EQ(static_cast<uint32_t>(after - before), 25u) << "differences survive the wrap";
}

TEST(Timers, WindowThreadWaitsOnlyMoveTheManualClock) {
  Session session;
  const uint64_t t0 = session.clock().NowMs();
  int fired = 0;
  TTimer timer;
  timer.SetInterval(10);
  timer.SetOnTimer([&](TObject*) { ++fired; });
  CurrentClock().Wait(200);
  EXPECT_EQ(session.clock().NowMs(), t0 + 200);
  EXPECT_EQ(fired, 0);
  session.pump();
  EXPECT_EQ(fired, 1) << "the next pump finds it overdue once";
}

}  // namespace

}  // namespace timers_test
