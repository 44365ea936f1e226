// frame_bench.cpp: raywalk-bench, the cost of a frame on the project's own
// data set, headless.
//
// Each view is drawn two ways: by CastFrame as the program draws it (the
// fast column drawer), and with the plain per-texel loop in place of the
// fast drawer. The floor is what a frame costs without a single wall pixel:
// ClearScreenBuffer and ShowScreenBuffer. After the run a table gives every
// frame as time per frame, as a multiple of the floor and against the plain
// loop, all from the same run. The workshop's redraw after an edit of a cell
// (DrawEngineView, world/mapwork.h) is timed from the set kept since the last
// draw and, beside it, with the set loaded anew at every edit.
//
//   raywalk-bench [Google Benchmark options, e.g. --benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "init/init.h"
#include "init/map.h"
#include "init/tables.h"
#include "main/driver.h"
#include "platform/platform.h"
#include "raycast/casters.h"
#include "raycast/frame.h"
#include "render/renderer.h"
#include "vga/vga.h"
#include "world/mapwork.h"

namespace {

constexpr int16_t kCell = 64;
constexpr int16_t kTurnStep = 32;
constexpr int kTurns = 1920 / kTurnStep; // a full sweep: 60 turns

struct View {
    int16_t x, y, angle;
};

// The places of the sweep: the start, the great hall, the plaza, the
// bathhouse and the temple (cell column, row).
constexpr int kSweepCells[][2] = {{1, 1}, {31, 8}, {32, 29}, {54, 30}, {32, 56}};

bool worldUp = false;

void WorldUp() {
    if (!worldUp) {
        StartUp();
        worldUp = true;
    }
}

void WorldDown() {
    if (worldUp) {
        ShutDown();
        worldUp = false;
    }
}

bool Solid(int column, int row) {
    return column < 0 || column > 63 || row < 0 || row > 63 || map[64 * row + column] != 0;
}

void Place(const View& view) {
    playerX = view.x;
    playerY = view.y;
    playerAngle = view.angle;
    SetDirection(playerAngle);
}

// The frame as the program draws it.
void FastFrame() {
    CastFrame();
}

// The same frame with the plain per-texel loop in place of the fast drawer.
void PlainFrame() {
    CastColumns();
    ClearScreenBuffer();
    DrawStripsPlain();
    ShowScreenBuffer();
}

// The length of the centre ray of a view, the nearer of the two hits, as the
// frame caster compares them (unsigned; 2^31 - 1 when neither caster hits).
uint32_t CentreRay(const View& view) {
    const NearerHit hit = CastNearer(view.x, view.y, view.angle);
    return static_cast<uint32_t>(hit.lines == kNoWall ? kNoHit : hit.length);
}

// The longest centre ray from the middle of any open cell at any angle the
// player can face.
View LongestSightline() {
    View best{kStartX, kStartY, kStartAngle};
    uint32_t bestLength = 0;
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            if (Solid(column, row)) {
                continue;
            }
            for (int turn = 0; turn < kTurns; ++turn) {
                const View view{static_cast<int16_t>(kCell * column + kCell / 2),
                                static_cast<int16_t>(kCell * row + kCell / 2),
                                static_cast<int16_t>(kTurnStep * turn)};
                const uint32_t length = CentreRay(view);
                if (length != static_cast<uint32_t>(kNoHit) && length > bestLength) {
                    bestLength = length;
                    best = view;
                }
            }
        }
    }
    return best;
}

// Every column the same wall at distance index 10: the whole screen one
// texture, 200 rows in every column. The first open cell, scanned row by row,
// that faces a wall east, south, west or north across the middle of its side,
// with the player as far back as the view stays at index 10.
bool WallView(View* found) {
    static constexpr int kDirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int row = 1; row < 63; ++row) {
        for (int column = 1; column < 63; ++column) {
            if (Solid(column, row)) {
                continue;
            }
            for (int dir = 0; dir < 4; ++dir) {
                const int dx = kDirs[dir][0], dy = kDirs[dir][1];
                if (!Solid(column + dx, row + dy)) {
                    continue;
                }
                for (int back = kCell / 2; back >= 1; --back) {
                    const int centreX = kCell * column + kCell / 2;
                    const int centreY = kCell * row + kCell / 2;
                    // Distance `back` from the face, on the middle of the side.
                    const View view{static_cast<int16_t>(dx == 0 ? centreX
                                                                 : centreX + dx * (kCell / 2) -
                                                                       (dx > 0 ? back : -back)),
                                    static_cast<int16_t>(dy == 0 ? centreY
                                                                 : centreY + dy * (kCell / 2) -
                                                                       (dy > 0 ? back : -back)),
                                    static_cast<int16_t>(kQuarterTurn * dir)};
                    Place(view);
                    CastColumns();
                    bool whole = true;
                    for (const ColumnEntry& entry : columns) {
                        whole = whole && entry.wall == columns[0].wall && entry.wall != 0 &&
                                entry.distIndex == 10;
                    }
                    if (whole) {
                        *found = view;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

std::vector<View> SweepViews() {
    std::vector<View> views;
    for (const auto& cell : kSweepCells) {
        for (int turn = 0; turn < kTurns; ++turn) {
            views.push_back({static_cast<int16_t>(kCell * cell[0] + kCell / 2),
                             static_cast<int16_t>(kCell * cell[1] + kCell / 2),
                             static_cast<int16_t>(kTurnStep * turn)});
        }
    }
    return views;
}

// The fast drawer must give the plain loop's frame on every view it is timed on.
bool DrawersAgree(const std::vector<View>& views) {
    static uint8_t plain[kScreenBytes];
    for (const View& view : views) {
        Place(view);
        PlainFrame();
        std::memcpy(plain, VideoMemory, kScreenBytes);
        FastFrame();
        if (std::memcmp(plain, VideoMemory, kScreenBytes) != 0) {
            return false;
        }
    }
    return true;
}

// One frame per iteration of one of `views`, in turn; with several views an
// iteration is all of them and the counter gives the time per frame.
void BenchViews(benchmark::State& state, std::vector<View> views, void (*frame)()) {
    WorldUp();
    ResetView();
    if (!DrawersAgree(views)) {
        state.SkipWithError("the fast drawer differs from the plain loop");
        return;
    }
    if (views.size() == 1) {
        Place(views[0]);
        for (auto _ : state) {
            frame();
            benchmark::ClobberMemory();
        }
    } else {
        for (auto _ : state) {
            for (const View& view : views) {
                Place(view);
                frame();
                benchmark::ClobberMemory();
            }
        }
    }
    state.counters["frame"] = benchmark::Counter(static_cast<double>(views.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BenchFloor(benchmark::State& state) {
    WorldUp();
    ResetView();
    for (auto _ : state) {
        ClearScreenBuffer();
        ShowScreenBuffer();
        benchmark::ClobberMemory();
    }
}

// The column table alone, for the caster's share of a sweep frame.
void BenchCastSweep(benchmark::State& state, std::vector<View> views) {
    WorldUp();
    for (auto _ : state) {
        for (const View& view : views) {
            Place(view);
            CastColumns();
            benchmark::ClobberMemory();
        }
    }
    state.counters["frame"] = benchmark::Counter(static_cast<double>(views.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

// One drawer alone on the column tables of `views`, cast beforehand, into a
// cleared buffer: the drawer's own share of a frame.
void BenchDrawer(benchmark::State& state, std::vector<View> views, void (*drawer)()) {
    WorldUp();
    ResetView();
    std::vector<ColumnEntry> tables(views.size() * kColumns);
    for (size_t v = 0; v < views.size(); ++v) {
        Place(views[v]);
        CastColumns();
        std::memcpy(&tables[v * kColumns], columns, sizeof columns);
    }
    for (auto _ : state) {
        for (size_t v = 0; v < views.size(); ++v) {
            std::memcpy(columns, &tables[v * kColumns], sizeof columns);
            drawer();
            benchmark::ClobberMemory();
        }
    }
    state.counters["frame"] = benchmark::Counter(static_cast<double>(views.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

// From the start of start-up to the first frame shown, as the main routine
// runs them; the title picture's wait takes no time on the headless machine.
void BenchStartUp(benchmark::State& state) {
    WorldDown();
    for (auto _ : state) {
        StartUp();
        PlaceAtStart();
        CastFrame();
        state.PauseTiming();
        ShutDown();
        ResetRenderer();
        state.ResumeTiming();
    }
}

// The workshop's redraw after an edit: a cell in sight of the start painted
// and cleared in turn, and the engine's frame drawn, from the set kept (KEPT)
// or loaded anew as at every edit before the set was kept. The world of the
// other benchmarks is taken down first and built again by the next.
void BenchWorkshopEdit(benchmark::State& state, std::vector<uint8_t> cells, bool kept) {
    WorldDown();
    int k = 0;
    std::string error;
    for (auto _ : state) {
        cells[64 * kStartRow + kStartColumn + 2] = (++k & 1) != 0 ? 7 : 0;
        if (!kept) {
            ForgetEngineViewSet();
        }
        if (!DrawEngineView(cells.data(), ".", kStartX, kStartY, kStartAngle, 0, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(vgaFrame);
    }
    ForgetEngineViewSet();
    PlatformInit(kFarHeapDefault);
}

// ------------------------------------------------------------ the summary

// The console report, keeping each benchmark's time per frame (the median
// when the run has repetitions) for the table at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    SummaryReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) {
                continue;
            }
            std::string name = run.run_name.function_name;
            double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto frames = run.counters.find("frame");
            if (frames != run.counters.end() && frames->second.value > 0) {
                // The counter is seconds per frame already when it is reported.
                seconds = frames->second.value;
            }
            if (median || medians_.count(name) == 0) {
                perFrame_[name] = seconds;
            }
            if (median) {
                medians_[name] = true;
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void PrintSummary(const View& wall, const View& sightline) const {
        const auto get = [this](const std::string& name) {
            const auto it = perFrame_.find(name);
            return it == perFrame_.end() ? 0.0 : it->second;
        };
        const double floor = get("Floor");
        std::printf("\nTime per frame, in one run (floor: ClearScreenBuffer + ShowScreenBuffer "
                    "= %.2f us)\n",
                    floor * 1e6);
        std::printf("%-10s %12s %9s %12s %9s\n", "view", "fast us", "x floor", "plain us",
                    "plain/fast");
        for (const char* view : {"wall", "sightline", "start", "sweep"}) {
            const double fast = get(std::string("Frame/") + view);
            const double plain = get(std::string("Plain/") + view);
            if (fast == 0.0) {
                continue;
            }
            std::printf("%-10s %12.2f %9.2f %12.2f %9.2f\n", view, fast * 1e6,
                        floor > 0 ? fast / floor : 0.0, plain * 1e6,
                        plain > 0 ? plain / fast : 0.0);
        }
        const double cast = get("Cast/sweep");
        if (cast > 0) {
            std::printf("%-10s %12.2f %9.2f   (the column table alone, sweep)\n", "cast",
                        cast * 1e6, floor > 0 ? cast / floor : 0.0);
        }
        const double strips = get("Strips/sweep");
        const double stripsPlain = get("StripsPlain/sweep");
        if (strips > 0) {
            std::printf("%-10s %12.2f %9.2f %12.2f %9.2f   (the drawers alone, sweep)\n", "strips",
                        strips * 1e6, floor > 0 ? strips / floor : 0.0, stripsPlain * 1e6,
                        stripsPlain > 0 ? stripsPlain / strips : 0.0);
        }
        const double kept = get("WorkshopEdit/kept");
        const double anew = get("WorkshopEdit/anew");
        if (kept > 0 && anew > 0) {
            std::printf("workshop edit and redraw (DrawEngineView): %.2f us from the set kept, "
                        "%.2f us with the set loaded anew: %.3f of it, %.2f x the start view\n",
                        kept * 1e6, anew * 1e6, kept / anew,
                        get("Frame/start") > 0 ? kept / get("Frame/start") : 0.0);
        }
        const double startUp = get("StartUp");
        if (startUp > 0) {
            std::printf("start-up to the first frame shown: %.2f ms\n", startUp * 1e3);
        }
        std::printf("views: wall (%d, %d) angle %d; sightline (%d, %d) angle %d; start (%d, %d) "
                    "angle %d; sweep: %d turns at %zu places\n",
                    wall.x, wall.y, wall.angle, sightline.x, sightline.y, sightline.angle, kStartX,
                    kStartY, kStartAngle, kTurns, std::size(kSweepCells));
    }

  private:
    std::map<std::string, double> perFrame_;
    std::map<std::string, bool> medians_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    if (chdir(RAYWALK_DATA_DIR) != 0) {
        std::fprintf(stderr, "raywalk-bench: cannot enter the data set %s\n", RAYWALK_DATA_DIR);
        return 1;
    }
    PlatformInit(kFarHeapDefault);
    WorldUp();
    for (const auto& cell : kSweepCells) {
        if (Solid(cell[0], cell[1])) {
            std::fprintf(stderr, "raywalk-bench: sweep cell (%d, %d) is not open\n", cell[0],
                         cell[1]);
            return 1;
        }
    }
    View wall{};
    if (!WallView(&wall)) {
        std::fprintf(stderr, "raywalk-bench: no wall to face at distance index 10\n");
        return 1;
    }
    const View sightline = LongestSightline();
    const View start{kStartX, kStartY, kStartAngle};
    const std::vector<View> sweep = SweepViews();

    benchmark::RegisterBenchmark("Floor", BenchFloor);
    const struct {
        const char* name;
        std::vector<View> views;
    } sets[] = {{"wall", {wall}}, {"sightline", {sightline}}, {"start", {start}}, {"sweep", sweep}};
    for (const auto& set : sets) {
        benchmark::RegisterBenchmark((std::string("Frame/") + set.name).c_str(), BenchViews,
                                     set.views, FastFrame);
        benchmark::RegisterBenchmark((std::string("Plain/") + set.name).c_str(), BenchViews,
                                     set.views, PlainFrame);
    }
    benchmark::RegisterBenchmark("Cast/sweep", BenchCastSweep, sweep);
    benchmark::RegisterBenchmark("Strips/sweep", BenchDrawer, sweep, DrawStrips);
    benchmark::RegisterBenchmark("StripsPlain/sweep", BenchDrawer, sweep, DrawStripsPlain);
    benchmark::RegisterBenchmark("StartUp", BenchStartUp)->Unit(benchmark::kMillisecond);
    const std::vector<uint8_t> cells(map, map + kMapCells);
    benchmark::RegisterBenchmark("WorkshopEdit/kept", BenchWorkshopEdit, cells, true);
    benchmark::RegisterBenchmark("WorkshopEdit/anew", BenchWorkshopEdit, cells, false);

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary(wall, sightline);
    WorldDown();
    benchmark::Shutdown();
    return 0;
}
