// What a play frame costs on this machine, beside the physical floor of the
// same work: the frame without its rest and its presentation, the
// presentation alone, the shots' hit tests and the march step.
#include <benchmark/benchmark.h>

#include <allegro.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/main_loop.h"
#include "app/present.h"
#include "app/startup.h"
#include "benchmarks/play_state.h"
#include "desktop/display.h"
#include "play/formation.h"
#include "play/player_shots.h"

namespace
{

// Copy rates in bytes per second: a block far larger than the caches, and a
// block the size of the back buffer, which stays in the caches.
double memory_rate = 0;
double cache_rate = 0;

double copy_rate(size_t bytes, int rounds)
{
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 0);
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        from[static_cast<size_t>(round) % bytes] = to[bytes / 2];
    }
    return static_cast<double>(bytes) / best;
}

void measure_copy_rates()
{
    memory_rate = copy_rate(size_t{256} << 20, 8);
    cache_rate = copy_rate(320 * 240, 2000);
}

// The frame's figures beside the floor of touching `bytes` at each copy rate.
void report_floor(benchmark::State &state, double bytes)
{
    state.counters["bytes_touched"] = bytes;
    state.counters["floor_ram_ns"] = bytes / memory_rate * 1e9;
    state.counters["floor_cache_ns"] = bytes / cache_rate * 1e9;
}

// The CPU time of the calling thread: on a shared machine the time other
// processes take the core from us is not the frame's cost.
double thread_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times `work` by the thread's CPU time, and reports its wall time beside it.
template <typename Prepare, typename Work>
void time_work(benchmark::State &state, Prepare prepare, Work work)
{
    double wall = 0;
    for (auto _ : state) {
        prepare();
        auto wall_start = std::chrono::steady_clock::now();
        double start = thread_seconds();
        work();
        benchmark::ClobberMemory();
        state.SetIterationTime(thread_seconds() - start);
        wall +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    }
    state.counters["wall_ns"] = wall / static_cast<double>(state.iterations()) * 1e9;
}

// Times one call of `work` per iteration from the same snapshot, the
// restoring left out of the time.
template <typename Work>
void time_from_snapshot(benchmark::State &state, const FrameEvents &events, Work work)
{
    build_worst_case(events);
    time_work(
        state, [] { restore_worst_case(); }, work);
}

void play_frame_bench(benchmark::State &state, const FrameEvents &events)
{
    time_from_snapshot(state, events, [] { play_frame(); });
    report_floor(state, static_cast<double>(bytes_touched_by_frame()));
}

// The whole frame at its heaviest: a shot strikes an alien and the formation
// marches, over eighty shots in flight.
void BM_PlayFrame_HitAndMarch(benchmark::State &state)
{
    play_frame_bench(state, FrameEvents{true, true});
}

// The common frame: everything moves, nothing is hit, no march step.
void BM_PlayFrame_Plain(benchmark::State &state)
{
    play_frame_bench(state, FrameEvents{false, false});
}

// The player's shot: two steps, each tested against eighty shots and the field.
void BM_PlayerShotHitTests_Flying(benchmark::State &state)
{
    time_from_snapshot(state, FrameEvents{false, false}, [] { update_player_shots(); });
}

// As above, with the strike: the alien search, its removal and the score panel.
void BM_PlayerShotHitTests_Strike(benchmark::State &state)
{
    time_from_snapshot(state, FrameEvents{true, false}, [] { update_player_shots(); });
}

// The formation's turn without a march step: eighty shots fall and test what
// their tips meet, the formation is erased and its shapes taken off.
void BM_FormationTurn_NoMarch(benchmark::State &state)
{
    time_from_snapshot(state, FrameEvents{false, false}, [] { update_enemies(); });
}

// The same turn with the march step; the difference is the step itself.
void BM_FormationTurn_March(benchmark::State &state)
{
    time_from_snapshot(state, FrameEvents{false, true}, [] { update_enemies(); });
}

// The copy of the back buffer to the X server's screen, as after every frame.
void BM_PresentFrame(benchmark::State &state)
{
    build_worst_case(FrameEvents{false, false});
    time_work(
        state, [] {}, [] { present_frame(); });
    // The library converts the 8-bit picture into the 32-bit image it sends.
    report_floor(state, static_cast<double>(game.screen_w * game.screen_h * (1 + 4)));
}

// The clock's own cost: the figures above include it once per iteration.
void BM_TimerOverhead(benchmark::State &state)
{
    time_work(
        state, [] {}, [] {});
}

// The waits that pace the blocking screens: they sleep, so their CPU time is
// small beside their wall time.
void BM_Vsync(benchmark::State &state)
{
    time_work(
        state, [] {}, [] { vsync(); });
}

void BM_SetPalette(benchmark::State &state)
{
    time_work(
        state, [] {}, [] { set_palette(game.game_palette); });
}

// A fade out to black and back in over the whole play field, as between two
// screens: its wall time is the retrace's pace, whatever the scale; its CPU
// time is what the palette steps cost (on a true-colour screen, the rows they
// send again).
void BM_FadeOutAndIn(benchmark::State &state)
{
    build_worst_case(FrameEvents{false, false});
    present_frame();
    time_work(
        state, [] {},
        [] {
            fade_out_palette(5);
            fade_in_palette(game.game_palette, 5);
        });
    state.counters["scale"] = display_in_use().scale;
}

void BM_CopyRates(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(memory_rate);
    }
    state.counters["memory_copy_GBps"] = memory_rate / 1e9;
    state.counters["cache_copy_GBps"] = cache_rate / 1e9;
}

BENCHMARK(BM_CopyRates)->Iterations(1);
BENCHMARK(BM_PlayFrame_HitAndMarch)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlayFrame_Plain)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlayerShotHitTests_Flying)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlayerShotHitTests_Strike)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FormationTurn_NoMarch)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FormationTurn_March)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PresentFrame)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_TimerOverhead)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Vsync)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(BM_SetPalette)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(BM_FadeOutAndIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The game starts as it always does, in a private copy of its run folder so
// that nothing it writes lands beside the real one.
bool start_game_in_copy()
{
    char folder[] = "/tmp/quasmoor-bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return false;
    }
    for (const auto &entry : std::filesystem::directory_iterator(QUASMOOR_RUN_DIR)) {
        if (entry.is_regular_file() && entry.path().filename() != "quasmoor") {
            std::filesystem::copy(entry.path(),
                                  std::filesystem::path(folder) / entry.path().filename());
        }
    }
    if (chdir(folder) != 0) {
        std::perror("chdir");
        return false;
    }
    init_system();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!start_game_in_copy()) {
        return 1;
    }
    std::string folder = std::filesystem::current_path().string();
    measure_copy_rates();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
