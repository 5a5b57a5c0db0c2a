// Costs of the drawing the game does every tick: the map view's doubled copy
// (against a plain copy of the same bytes) and one line of small text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "data/files/sjis.h"
#include "platform/backend.h"
#include "platform/form.h"

namespace {

void StartOnce() {
    static bool started = false;
    if (started) return;
    PlatformOptions opt;
    opt.headless = true;
    std::string error;
    if (!InitPlatform(opt, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    CreateForm1();
    Picture& map = Form1->Image100.Picture;
    for (size_t i = 0; i < map.pixels.size(); ++i)
        map.pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    started = true;
}

// One tick of a walk: 208 x 144 map pixels doubled onto the 416 x 288 view.
void BM_FieldViewCopyRect(benchmark::State& state) {
    StartOnce();
    TCanvas& screen = Form1->Image4.Canvas;
    const TCanvas& map = Form1->Image100.Canvas;
    int step = 0;
    for (auto _ : state) {
        const int vx = 400 + (step & 15), vy = 400;
        screen.CopyRect({0, 0, 416, 288}, map, {vx, vy, vx + 208, vy + 144});
        benchmark::DoNotOptimize(screen.picture().pixels.data());
        ++step;
    }
    state.SetBytesProcessed(state.iterations() * 416 * 288 * 4);
}
BENCHMARK(BM_FieldViewCopyRect);

// The floor for the same amount of output: a memcpy of the view's rows.
void BM_FieldViewMemcpy(benchmark::State& state) {
    StartOnce();
    Picture& screen = Form1->Image4.Picture;
    const Picture& map = Form1->Image100.Picture;
    for (auto _ : state) {
        for (int y = 0; y < 288; ++y)
            std::memcpy(&screen.pixels[static_cast<size_t>(y) * screen.width],
                        &map.pixels[static_cast<size_t>(400 + y) * map.width + 400], 416 * 4);
        benchmark::DoNotOptimize(screen.pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * 416 * 288 * 4);
}
BENCHMARK(BM_FieldViewMemcpy);

// A full message line in Label2: 33 full-width characters on a black box.
void BM_Label2TextOut(benchmark::State& state) {
    StartOnce();
    TCanvas& c = Form1->Image4.Canvas;
    c.SetFont(Form1->Label2);
    c.brushColor = clBlack;
    const char* line = SJ("勇者は洞窟の奥で古い地図を見つけた。東の塔に向かえと書かれている。");
    for (auto _ : state) {
        c.TextOut(12, 305, line);
        benchmark::DoNotOptimize(c.picture().pixels.data());
    }
}
BENCHMARK(BM_Label2TextOut);

}  // namespace
