// bench-link: qrcl_imaging_view qrcl_platform_testing
// Typing into the formatted text control: 100 characters typed into a memo
// of 20,000 characters (each key inserts, then the control lays out and
// paints at once) against laying the memo out and painting it once with
// every character measured. Typing measures again only what lies after the
// edit point, so typing at the end is cheap and typing at the start costs a
// full layout per key; the counter "measured_per_key" says how many
// characters each keystroke measured. Run on the synthetic font engine
// (arg 0) and on the system's fonts (arg 1).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "imaging/view/text/imtextcontrol.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/testing/session.h"
#include "platform/ui/forms.h"

namespace {

constexpr int32_t kMemoLength = 20000;
constexpr int kKeys = 100;

// Words of 1 to 9 letters, a paragraph about every 400 characters.
std::string Memo() {
  std::string text;
  uint32_t seed = 7;
  while (text.size() < kMemoLength) {
    seed = seed * 1103515245u + 12345u;
    const int letters = 1 + static_cast<int>((seed >> 16) % 9);
    for (int i = 0; i < letters; ++i) text += static_cast<char>('a' + (seed >> (i + 3)) % 26);
    text += (text.size() % 400) < 10 ? '\n' : ' ';
  }
  text.resize(kMemoLength);
  return text;
}

struct Editor {
  explicit Editor(bool systemFonts) {
    if (systemFonts) {
      auto engine = CreateFreeTypeFontEngine();
      ok = engine != nullptr;
      if (ok) previous = SetFontEngine(std::move(engine));
    }
    c = TComponent::CreateOwned<TIMTextControl>(form);
    c->DefaultFont.Name = "DejaVu Sans";
    c->DefaultFont.SetHeight(-13);
    c->SetBounds(0, 0, 640, 480);
    c->SetParent(&form);
    session.pump();
  }
  ~Editor() {
    if (previous) SetFontEngine(std::move(previous));
  }
  void Lend(const std::string& text) {
    c->TextBuffer = text;
    c->Formats.clear();
    c->CharFormats.clear();
    c->Reset();
  }

  Session session;
  TForm& form = session.hostForm(640, 480);
  TIMTextControl* c = nullptr;
  std::unique_ptr<TFontEngine> previous;
  bool ok = true;
};

void LayOutOnce(benchmark::State& state) {
  Editor e(state.range(0) != 0);
  if (!e.ok) {
    state.SkipWithError("FreeType cannot start");
    return;
  }
  e.Lend(Memo());
  const int64_t before = e.c->MeasuredChars;
  for (auto _ : state) {
    e.c->InvalidateMetrics(0, e.c->TextLength + 1);
    e.c->Paint();
  }
  state.counters["measured"] =
      benchmark::Counter(static_cast<double>(e.c->MeasuredChars - before), benchmark::Counter::kAvgIterations);
}

// 100 keys typed with the caret at `where` (0 start, 1 middle, 2 end).
void Type100(benchmark::State& state) {
  Editor e(state.range(0) != 0);
  if (!e.ok) {
    state.SkipWithError("FreeType cannot start");
    return;
  }
  const std::string memo = Memo();
  int64_t measured = 0, keys = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.Lend(memo);
    e.c->Paint();  // the memo is on screen, every character measured
    e.c->CaretPos = state.range(1) == 0 ? 0 : state.range(1) == 1 ? kMemoLength / 2 : kMemoLength;
    const int64_t before = e.c->MeasuredChars;
    state.ResumeTiming();
    for (int k = 0; k < kKeys; ++k) {
      uint32_t key = static_cast<uint32_t>('a' + k % 26);
      e.c->KeyPress(key);
    }
    measured += e.c->MeasuredChars - before;
    keys += kKeys;
  }
  state.counters["measured_per_key"] = benchmark::Counter(static_cast<double>(measured) / static_cast<double>(keys));
}

}  // namespace

BENCHMARK(LayOutOnce)->ArgNames({"fonts"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Type100)
    ->ArgNames({"fonts", "at"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
