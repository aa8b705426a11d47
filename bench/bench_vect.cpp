// bench-link: qrcl_imaging_view qrcl_platform_testing
// The vector-object control with 10,000 objects of mixed kinds: saving and
// loading them as an object stream against a plain copy of the same bytes,
// and the nearest-object search against one pass over the table.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "imaging/view/vect/imvect.h"
#include "platform/testing/session.h"

namespace {

constexpr int kObjects = 10000;

void Fill(TImagingVect& v) {
  const uint8_t kinds[] = {vikLine, vikBox, vikEllipse, vikText, vikRuler, vikPolyline};
  for (int i = 0; i < kObjects; ++i) {
    TIMVItemRecord r;
    r.Kind = kinds[i % 6];
    r.X1 = (i * 37) % 5000;
    r.Y1 = (i * 91) % 4000;
    r.X2 = r.X1 + 20 + i % 50;
    r.Y2 = r.Y1 + 10 + i % 30;
    r.Name = "object";
    if (r.Kind == vikText) r.Text = std::make_unique<std::string>("label");
    if (r.Kind == vikPolyline) {
      r.PolyPoints = {{0, 0}, {10, 5}, {20, 0}};
      r.PolyFrame = {0, 0, 20, 5};
    }
    v.AppendObject(r);
  }
}

// A control with the objects, and their stream as saved.
struct Filled {
  Session session;
  TImagingVect v;
  TMemoryStream saved;
  Filled() {
    Fill(v);
    v.SaveObjectsToStream(saved);
  }
};

void BM_SaveObjects(benchmark::State& state) {
  Filled f;
  for (auto _ : state) {
    TMemoryStream m;
    f.v.SaveObjectsToStream(m);
    benchmark::DoNotOptimize(m.Memory());
  }
}
BENCHMARK(BM_SaveObjects)->Unit(benchmark::kMillisecond);

void BM_LoadObjects(benchmark::State& state) {
  Filled f;
  for (auto _ : state) {
    f.saved.SetPosition(0);
    benchmark::DoNotOptimize(f.v.LoadObjectsFromStream(f.saved));
  }
  state.counters["bytes"] = static_cast<double>(f.saved.GetSize());
}
BENCHMARK(BM_LoadObjects)->Unit(benchmark::kMillisecond);

// The floor both are measured against: copying the stream's bytes.
void BM_CopyStreamBytes(benchmark::State& state) {
  Filled f;
  for (auto _ : state) {
    TMemoryStream copy;
    copy.WriteBuffer(f.saved.Memory(), f.saved.GetSize());
    benchmark::DoNotOptimize(copy.Memory());
  }
}
BENCHMARK(BM_CopyStreamBytes)->Unit(benchmark::kMillisecond);

void BM_FindObjectAt(benchmark::State& state) {
  Filled f;
  int32_t x = 0;
  for (auto _ : state) {
    double d = 0;
    benchmark::DoNotOptimize(f.v.FindObjectAt(x, 2000, false, d));
    x = (x + 97) % 5000;
  }
}
BENCHMARK(BM_FindObjectAt)->Unit(benchmark::kMicrosecond);

// One pass over the table: the least any search must do.
void BM_TablePass(benchmark::State& state) {
  Filled f;
  for (auto _ : state) {
    int64_t sum = 0;
    for (ObjectHandle h : f.v.DrawOrder) sum += f.v.ObjectTable[size_t(h)].X1;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TablePass)->Unit(benchmark::kMicrosecond);

}  // namespace
