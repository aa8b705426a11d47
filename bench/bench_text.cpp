// bench-link: qrcl_platform
// TextOut of one line of Latin text on the system's fonts, shaped (the
// canvas's way) against unshaped (one glyph per character, as before
// shaping): what shaping costs a caption. TextWidth of the same line shows
// the cost of shaping alone, without the pixels. Glyph images come from the
// engine's cache in both.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/graphics.h"

namespace {

const std::string kLine = "Sonnenuntergang über dem Meer, the quick brown fox jumps over the lazy dog 1234";

void TextLine(benchmark::State& state, bool shaped, bool draw) {
  auto engine = CreateFreeTypeFontEngine();
  if (!engine) {
    state.SkipWithError("FreeType cannot start");
    return;
  }
  auto previous = SetFontEngine(std::move(engine));
  const bool was = TextShaping();
  SetTextShaping(shaped);
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(800, 40);
  b.Canvas().Brush.Color = clWhite;
  b.Canvas().FillRect(Rect(0, 0, 800, 40));
  b.Canvas().Brush.Style = bsClear;
  b.Canvas().Font.Name = "DejaVu Sans";
  b.Canvas().Font.SetHeight(-13);
  for (auto _ : state) {
    if (draw)
      b.Canvas().TextOut(4, 10, kLine);
    else
      b.Canvas().PenPos.X = b.Canvas().TextWidth(kLine);
    benchmark::DoNotOptimize(b.Canvas().PenPos);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
  SetTextShaping(was);
  SetFontEngine(std::move(previous));
}

void BM_TextOutShaped(benchmark::State& state) { TextLine(state, true, true); }
void BM_TextOutUnshaped(benchmark::State& state) { TextLine(state, false, true); }
void BM_TextWidthShaped(benchmark::State& state) { TextLine(state, true, false); }
void BM_TextWidthUnshaped(benchmark::State& state) { TextLine(state, false, false); }

}  // namespace

BENCHMARK(BM_TextOutShaped);
BENCHMARK(BM_TextOutUnshaped);
BENCHMARK(BM_TextWidthShaped);
BENCHMARK(BM_TextWidthUnshaped);
