// bench-link: qrcl_platform qrcl_platform_testing
// One ProcessMessages round that erases and paints N invalidated child
// windows of 40 x 30 on a form: the cost should grow with N (compare 200
// with 20), not faster.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/testing/session.h"
#include "platform/ui/forms.h"

namespace {

class Painted : public TCustomControl {
 protected:
  void Paint() override {
    Canvas().Brush.Color = clNavy;
    Canvas().FillRect(ClientRect());
  }
};

// `count` windows of 40 x 30 in rows of 25 on a shown 1024 x 768 form,
// painted once.
std::vector<std::unique_ptr<Painted>> Windows(Session& session, int64_t count) {
  TForm& form = session.hostForm(1024, 768);
  std::vector<std::unique_ptr<Painted>> windows;
  for (int64_t i = 0; i < count; ++i) {
    windows.push_back(std::make_unique<Painted>());
    windows.back()->SetBounds(static_cast<int32_t>((i % 25) * 40), static_cast<int32_t>((i / 25) * 30), 40, 30);
    windows.back()->SetParent(&form);
  }
  session.pump();
  return windows;
}

void BM_ProcessMessagesInvalidated(benchmark::State& state) {
  Session session;
  auto windows = Windows(session, state.range(0));
  for (auto _ : state) {
    for (auto& w : windows) w->Invalidate();
    Application().ProcessMessages();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProcessMessagesInvalidated)->Arg(20)->Arg(200);

// Half of each window invalidated: the paint keeps the other half.
void BM_ProcessMessagesPartlyInvalidated(benchmark::State& state) {
  Session session;
  auto windows = Windows(session, state.range(0));
  const TRect half{0, 0, 20, 30};
  for (auto _ : state) {
    for (auto& w : windows) w->InvalidateRect(&half, true);
    Application().ProcessMessages();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProcessMessagesPartlyInvalidated)->Arg(20)->Arg(200);

}  // namespace
