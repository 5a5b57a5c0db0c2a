// What a frame tick of each busy scene costs when the real game runs on the
// built data, set beside the least the tick could cost: a plain copy of the
// bytes it changes on the screen. Also the start-up against reading and
// decoding the data files alone, and the peak memory of a headless run.
// The summary at the end puts each figure beside its floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "data/files/data_files.h"
#include "data/files/file_io.h"
#include "game_session.h"
#include "menu/status_window.h"
#include "platform/canvas.h"
#include "platform/form.h"
#include "present/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLeft = 37, kRight = 39, kEnter = 13, kOne = 0x31;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// One line of the closing summary.
struct Figure {
    double medianUs = 0, p90Us = 0, maxUs = 0, floorUs = 0;
    size_t bytes = 0;
    std::string floorName;
};
std::map<std::string, Figure>& Figures() {
    static std::map<std::string, Figure> f;
    return f;
}

// Median time of the plainest way to put a w x h rectangle of new pixels on
// the screen: a row-by-row memcpy between two screen-sized pictures.
double CopyFloorUs(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    constexpr int kW = 576, kH = 384;
    std::vector<uint32_t> a(kW * kH, 1), b(kW * kH, 2);
    std::vector<double> t;
    for (int i = 0; i < 301; ++i) {
        const auto t0 = Clock::now();
        for (int y = 0; y < h; ++y)
            std::memcpy(&b[static_cast<size_t>(y) * kW], &a[static_cast<size_t>(y) * kW],
                        static_cast<size_t>(w) * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        t.push_back(Us(Clock::now() - t0));
        a[static_cast<size_t>(i)] ^= 1;
    }
    return Percentile(t, 0.5);
}

// The smallest rectangle that holds every pixel that differs, as width and
// height (0 x 0 when nothing changed).
struct Changed {
    int w = 0, h = 0;
    size_t Bytes() const { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
};
Changed ChangedRect(const PixelVector& before, const Picture& after) {
    int x0 = after.width, y0 = after.height, x1 = -1, y1 = -1;
    for (int y = 0; y < after.height; ++y) {
        const uint32_t* a = &before[static_cast<size_t>(y) * after.width];
        const uint32_t* b = &after.pixels[static_cast<size_t>(y) * after.width];
        if (std::memcmp(a, b, static_cast<size_t>(after.width) * 4) == 0) continue;
        y0 = std::min(y0, y);
        y1 = y;
        for (int x = 0; x < after.width; ++x) {
            if (a[x] != b[x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
        }
    }
    if (x1 < 0) return {};
    return {x1 - x0 + 1, y1 - y0 + 1};
}

// The summary line of a scene from its tick times: the floor is the copy of
// the largest rectangle any of its ticks changed.
void RecordTickFigure(benchmark::State& state, const char* name, const std::vector<double>& times,
                      const Changed& changed) {
    Figure f;
    f.medianUs = Percentile(times, 0.5);
    f.p90Us = Percentile(times, 0.9);
    f.maxUs = Percentile(times, 1.0);
    f.bytes = changed.Bytes();
    f.floorUs = CopyFloorUs(changed.w, changed.h);
    f.floorName = "memcpy of the changed rectangle";
    Figures()[name] = f;
    state.counters["median_us"] = f.medianUs;
    state.counters["p90_us"] = f.p90Us;
    state.counters["max_us"] = f.maxUs;
    state.counters["changed_bytes"] = static_cast<double>(f.bytes);
    state.counters["copy_us"] = f.floorUs;
    state.counters["ratio"] = f.floorUs > 0 ? f.medianUs / f.floorUs : 0;
}

// Times single frame ticks of one scene. `prepare` runs untimed (it may
// press keys and run ticks) until `busy` says the next tick is one of those
// measured; then that one tick is timed, along with what it changed.
template <class Prepare, class Busy>
void TimeTicks(benchmark::State& state, const char* name, Prepare prepare, Busy busy, Changed written = {}) {
    if (!zqbench::StartGame()) {
        state.SkipWithError("the built game data is missing or does not start");
        return;
    }
    prepare(true);
    std::vector<double> times;
    Changed most = written;
    PixelVector before;
    for (auto _ : state) {
        int guard = 0;
        while (!busy()) {
            if (++guard > 20000) {
                state.SkipWithError("the scene never came back to its busy ticks");
                return;
            }
            prepare(false);
        }
        const Picture& screen = Form1->Image4.Picture;
        before = screen.pixels;
        const auto t0 = Clock::now();
        zqbench::Tick();
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        times.push_back(Us(t1 - t0));
        const Changed c = ChangedRect(before, screen);
        if (c.Bytes() > most.Bytes()) most = c;
    }
    // A tick that writes more than it visibly changes (the map view copied
    // over a plain sea) is held to the rectangle it writes.
    RecordTickFigure(state, name, times, most);
}

// The field of a freshly started game, as a sub-scene leaves it.
void BackToField() {
    ChangeScene(SCENE_FIELD, -1);
    DrawStatusWindow();
    PresentMap();
}

void BM_WalkStepTick(benchmark::State& state) {
    int dir = kLeft;
    TimeTicks(
        state, "walk step",
        [&](bool first) {
            G.encounterCount = 1000000;
            if (first || (G.scene != SCENE_FIELD && G.scene != SCENE_WALK)) {
                BackToField();
            } else if (G.scene == SCENE_FIELD && G.keyWait == 1) {
                // Back and forth between two cells.
                dir = dir == kLeft ? kRight : kLeft;
                zqbench::Key(dir);
            }
            zqbench::Tick();
        },
        [] { return G.scene == SCENE_WALK; }, Changed{416, 288});
}
BENCHMARK(BM_WalkStepTick)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A plain enemy of the data, so no skill changes the length of a battle.
int32_t PlainEnemy() {
    for (int32_t e = 1; e < 61; ++e) {
        const ENEMY_ST& r = G.gameData.enemy[e];
        if (r.maxHp >= 10 && r.name[0] != '\0' && r.skills[0] == 0 && r.skills[1] == 0 && r.skills[2] == 0 &&
            r.skills[3] == 0)
            return e;
    }
    return 1;
}

void StartBattle() {
    BackToField();
    G.enemyNo = PlainEnemy();
    G.skillState = 0;
    ChangeScene(SCENE_ENCOUNTER, -1);
}

void BM_EncounterWipeTick(benchmark::State& state) {
    TimeTicks(
        state, "encounter wipe",
        [](bool) {
            StartBattle();
            zqbench::Tick();  // the tick that starts it is counted as busy again below
        },
        [] { return G.scene == SCENE_ENCOUNTER && G.keyWait == 0; });
}
BENCHMARK(BM_EncounterWipeTick)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_QuizCrawlTick(benchmark::State& state) {
    TimeTicks(
        state, "quiz text crawl",
        [](bool first) {
            MY_STATUS_ST& me = G.myStatus;
            me.hp = me.maxHp = 999;
            me.attack = 1;
            if (first ||
                (G.scene != SCENE_ENCOUNTER && G.scene != SCENE_QUIZ && G.scene != SCENE_ENEMY_TURN)) {
                StartBattle();
            } else if (G.keyWait == 1) {
                if (G.scene == SCENE_ENCOUNTER) {
                    zqbench::Key(kOne);  // fight
                } else if (G.scene == SCENE_QUIZ && G.quizStep == 401) {
                    G.enemyHp = G.gameData.enemy[G.enemyNo].maxHp;
                    zqbench::Key(kOne + G.rightAnswer);
                } else {
                    zqbench::Key(kEnter);
                }
            }
            zqbench::Tick();
        },
        [] { return G.scene == SCENE_QUIZ && G.quizPhase == 2 && G.quizStep < 400; });
}
BENCHMARK(BM_QuizCrawlTick)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_ScriptTypingTick(benchmark::State& state) {
    TimeTicks(
        state, "script typing",
        [](bool first) {
            if (first || G.scene != SCENE_SCRIPT) {
                if (!first) zqbench::StartGame();
                BackToField();
                G.scriptNo = 0;  // the opening: several pages of dialogue
                ChangeScene(SCENE_SCRIPT, SCENE_FIELD);
            } else if (G.keyWait == 1) {
                zqbench::Key(kEnter);
            }
            zqbench::Tick();
        },
        [] { return G.scene == SCENE_SCRIPT && G.keyWait == 0; });
}
BENCHMARK(BM_ScriptTypingTick)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_EndingTick(benchmark::State& state) {
    TimeTicks(
        state, "ending steps",
        [](bool first) {
            if (first || G.scene != SCENE_EVENT) {
                BackToField();
                G.setting.soundOff = 1;
                G.myStatus.level = 12;
                G.eventNo = 99;
                ChangeScene(SCENE_EVENT, SCENE_FIELD);
            } else if (G.keyWait == 1) {
                zqbench::Key(kEnter);
            }
            zqbench::Tick();
        },
        [] { return G.scene == SCENE_EVENT; });
}
BENCHMARK(BM_EndingTick)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The status window as the end of every sub-scene redraws it, with the map
// view over it: the whole screen is painted again.
void BM_StatusWindowRedraw(benchmark::State& state) {
    if (!zqbench::StartGame()) {
        state.SkipWithError("the built game data is missing or does not start");
        return;
    }
    BackToField();
    std::vector<double> times;
    PixelVector before;
    Changed changed;
    for (auto _ : state) {
        Picture& screen = Form1->Image4.Picture;
        // A screen that differs everywhere, so the rectangle measured is the
        // one the redraw really paints.
        std::fill(screen.pixels.begin(), screen.pixels.end(), 0x123456u);
        before = screen.pixels;
        G.myStatus.hp = 1 + static_cast<int32_t>(times.size() % 50);
        const auto t0 = Clock::now();
        DrawStatusWindow();
        PresentMap();
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        times.push_back(Us(t1 - t0));
        const Changed c = ChangedRect(before, screen);
        if (c.Bytes() > changed.Bytes()) changed = c;
    }
    RecordTickFigure(state, "status window redraw", times, changed);
}
BENCHMARK(BM_StatusWindowRedraw)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Reading and decoding what the start sequence loads, and nothing else: the
// data file split into its parts as the game does, its five pictures and the
// built-in ones decoded, the question bank decoded.
double ReadAndDecodeOnce() {
    namespace fs = std::filesystem;
    const std::string& dir = zqbench::GameFolder();
    static QUIZ_ST bank[kQuizRecords];
    const auto t0 = Clock::now();
    std::vector<uint8_t> kt, qz, bmp;
    ReadFileBytes(dir + "KT.DAT", &kt, nullptr);
    ReadFileBytes(dir + "QZ.DAT", &qz, nullptr);
    KtLayout layout;
    SplitKtDat(kt.data(), kt.size(), &layout, nullptr);
    Picture pic;
    for (int k = 0; k < kKtPictureCount; ++k)
        pic.LoadBmp(kt.data() + layout.pictureOffset[k], layout.pictureSize[k], nullptr);
    DecodeQuizBank(qz, bank, nullptr);
    for (const auto& e : fs::directory_iterator(dir + "pictures")) {
        ReadFileBytes(e.path().string(), &bmp, nullptr);
        pic.LoadBmp(bmp.data(), bmp.size(), nullptr);
    }
    benchmark::DoNotOptimize(bank);
    return Us(Clock::now() - t0);
}

void BM_ReadAndDecodeData(benchmark::State& state) {
    if (zqbench::GameFolder().empty()) {
        state.SkipWithError("the built game data is missing");
        return;
    }
    std::vector<double> t;
    for (auto _ : state) {
        const double us = ReadAndDecodeOnce();
        state.SetIterationTime(us / 1e6);
        t.push_back(us);
    }
    Figures()["read and decode data"].medianUs = Percentile(t, 0.5);
    state.counters["median_us"] = Percentile(t, 0.5);
}
BENCHMARK(BM_ReadAndDecodeData)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// A fresh form and game state, the whole start sequence and the first tick,
// which draws the title.
void BM_StartupToTitleFrame(benchmark::State& state) {
    std::vector<double> t;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool ok = zqbench::StartGame();
        if (ok) zqbench::Tick();
        const double us = Us(Clock::now() - t0);
        if (!ok || G.scene != SCENE_TITLE) {
            state.SkipWithError("the game did not reach its title");
            return;
        }
        state.SetIterationTime(us / 1e6);
        t.push_back(us);
    }
    // Both sides as best and median of as many runs: on a shared machine the
    // best is the figure least disturbed by others.
    std::vector<double> d;
    for (size_t i = 0; i < t.size(); ++i) d.push_back(ReadAndDecodeOnce());
    Figure& f = Figures()["start-up to title frame"];
    f.medianUs = Percentile(t, 0.5);
    f.p90Us = Percentile(t, 0.0);  // best
    f.maxUs = Percentile(d, 0.5);  // decoding alone, median
    f.floorUs = Percentile(d, 0.0);
    f.floorName = "read and decode the data files";
    state.counters["median_us"] = f.medianUs;
    state.counters["best_us"] = f.p90Us;
    state.counters["decode_median_us"] = f.maxUs;
    state.counters["decode_best_us"] = f.floorUs;
    state.counters["ratio_best"] = f.p90Us / f.floorUs;
}
BENCHMARK(BM_StartupToTitleFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The real program as a child process, headless, for `ticks` ticks: its
// wall time and its peak resident memory in kB.
bool RunHeadlessGame(int ticks, double* wallMs, long* maxRssKb) {
    namespace fs = std::filesystem;
    const std::string exe = std::string(ZQ_BIN_DIR) + "/zentoquest";
    const std::string& dir = zqbench::GameFolder();
    if (dir.empty() || !fs::exists(exe)) return false;
    const std::string ticksArg = std::to_string(ticks);
    const std::string config = dir + "bench-config.txt";
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        execl(exe.c_str(), exe.c_str(), "--headless", "--data-dir", dir.c_str(), "--save-dir", dir.c_str(),
              "--config", config.c_str(), "--ticks", ticksArg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return false;
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) != pid) return false;
    *wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    *maxRssKb = ru.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PrintSummary() {
    auto& figs = Figures();
    std::printf("\n%-26s %10s %10s %10s %12s %12s %8s\n", "tick of", "median us", "p90 us", "max us",
                "changed B", "copy us", "ratio");
    for (const char* name : {"walk step", "encounter wipe", "quiz text crawl", "status window redraw",
                             "script typing", "ending steps"}) {
        auto it = figs.find(name);
        if (it == figs.end()) continue;
        const Figure& f = it->second;
        std::printf("%-26s %10.1f %10.1f %10.1f %12zu %12.1f %8.2f\n", name, f.medianUs, f.p90Us, f.maxUs,
                    f.bytes, f.floorUs, f.floorUs > 0 ? f.medianUs / f.floorUs : 0.0);
    }
    auto st = figs.find("start-up to title frame");
    if (st != figs.end()) {
        const Figure& f = st->second;
        std::printf("\nstart-up to the first title frame (in process): %.2f ms best, %.2f ms median\n",
                    f.p90Us / 1000, f.medianUs / 1000);
        std::printf("read and decode the data files alone:           %.2f ms best, %.2f ms median\n",
                    f.floorUs / 1000, f.maxUs / 1000);
        std::printf("ratio:                                           %.2f best, %.2f median\n",
                    f.p90Us / f.floorUs, f.medianUs / f.maxUs);
    }
    double wall = 0;
    long rss = 0;
    std::vector<double> walls;
    for (int i = 0; i < 7; ++i)
        if (RunHeadlessGame(1, &wall, &rss)) walls.push_back(wall);
    if (!walls.empty())
        std::printf(
            "whole program, headless, to its first tick and out: %.1f ms best, %.1f ms median of %zu\n",
            Percentile(walls, 0.0), Percentile(walls, 0.5), walls.size());
    if (RunHeadlessGame(3000, &wall, &rss))
        std::printf("peak memory of a headless run of 3000 ticks: %.1f MB (ru_maxrss)\n",
                    static_cast<double>(rss) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    if (!zqbench::GameFolder().empty()) std::filesystem::remove_all(zqbench::GameFolder());
    return 0;
}
