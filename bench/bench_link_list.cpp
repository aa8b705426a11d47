// bench-link: qrcl_base
// Walking a picture list: cursor iteration against indexed access, which
// resumes from the last position asked for and so stays linear overall.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/link_list.h"

namespace {

void Fill(TLinkList& list, int n) {
  for (int i = 0; i < n; ++i) list.Append(std::make_unique<TListNode>());
}

void BM_CursorWalk(benchmark::State& state) {
  TLinkList list;
  Fill(list, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TListNode* c;
    int32_t n = 0;
    list.StartIteration(c);
    while (list.NextNode(c)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetComplexityN(state.range(0));
}

void BM_IndexedWalk(benchmark::State& state) {
  TLinkList list;
  Fill(list, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int32_t i = 0; i < list.Count(); ++i) benchmark::DoNotOptimize(list.ItemAt(i));
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_CursorWalk)->RangeMultiplier(8)->Range(64, 32768)->Complexity(benchmark::oN);
BENCHMARK(BM_IndexedWalk)->RangeMultiplier(8)->Range(64, 32768)->Complexity(benchmark::oN);
