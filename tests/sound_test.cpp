// sound_test.cpp: the walk by ear (common/sound.h), in-process on the built
// data set with a map of each test's own: what the sound says of the walls
// ahead and beside, of steps, bumps and turns, measured from the samples by
// the ear of sound_ear.h; "where am I" in words; and the listening walker,
// which finds its way through a maze by the samples alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/sound.h"
#include "init/init.h"
#include "init/map.h"
#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "main/reset_all.h"
#include "platform/platform.h"
#include "raycast/casters.h"
#include "raycast/frame.h"
#include "sound_ear.h"
#include "support.h"
#include "view/view.h"
#include "world/maze.h"
#include "world_support.h"

namespace {

constexpr uint8_t kUp = 0x48;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEscReleased = 0x81;
constexpr uint8_t Release(uint8_t make) {
    return static_cast<uint8_t>(make | 0x80);
}

// What each frame's hook is told: the frame's number; it may type the next
// pass's keys with Kbd_Deliver. The whole stream so far is in `stream`.
std::function<void(uint64_t)> decide;
std::vector<int16_t> stream;
std::vector<size_t> frameStart; // each frame's first sample frame
uint64_t frameLimit = 0;

void OnSound(uint64_t frame) {
    SoundFrame(frame);
    frameStart.push_back(stream.size() / 2);
    stream.insert(stream.end(), soundSamples, soundSamples + 2 * soundSampleCount);
    if (frame >= frameLimit) {
        Kbd_Deliver(kEscReleased);
        return;
    }
    decide(frame);
}

// Walks the map `cells` (the player at its start, (96, 96) facing east) on
// the built data set, the sound made every frame, `keys` deciding after
// each; at most `limit` frames.
class SoundWalk : public ::testing::Test {
  protected:
    void Walk(const world::Cells& cells, std::function<void(uint64_t)> keys,
              uint64_t limit = 2000) {
        data_.CopyDataSet();
        WriteFile(data_ / kMapFile, world::MapText(cells));
        const auto home = std::filesystem::current_path();
        ASSERT_EQ(chdir(data_.path().c_str()), 0);
        PlatformInit(kFarHeapDefault);
        ResetAll();
        SoundReset();
        stream.clear();
        frameStart.clear();
        decide = std::move(keys);
        frameLimit = limit;
        StartUp();
        PlaceAtStart();
        frameSoundHook = OnSound;
        CastFrame();
        RunLoop();
        endX_ = playerX;
        endY_ = playerY;
        ShutDown();
        std::filesystem::current_path(home);
        PlatformInit(kFarHeapDefault);
        ResetAll();
    }

    // The bursts of wall tones from direction `direction`, in order.
    static std::vector<ear::Burst> Tones(int direction, size_t from = 0) {
        std::vector<ear::Burst> tones;
        for (const ear::Burst& burst : ear::Bursts(stream, from)) {
            if (ear::Direction(burst) == direction && burst.hertz > 250 && burst.hertz < 2400) {
                tones.push_back(burst);
            }
        }
        return tones;
    }

    ScratchDir data_;
    int16_t endX_ = 0, endY_ = 0; // where the walk ended
};

// A corridor along row 1 from the start, walled at column `end`, rock
// below it.
world::Cells Corridor(int end) {
    world::Cells cells = world::BoxCells();
    for (int row = 2; row < 63; ++row) {
        for (int column = 1; column < 63; ++column) {
            world::SetCell(cells, column, row, 1);
        }
    }
    world::SetCell(cells, end, 1, 1);
    return cells;
}

// Walking straight at a wall, a step between each two tones ahead (a step's
// tick and its new distance after the tone, before the next), each tone
// ahead is higher than the one before, until the wall refuses the step.
TEST_F(SoundWalk, PitchAheadRisesAsTheWallNears) {
    soundRhythm = 8;
    constexpr uint64_t kPeriod = 6000;    // samples a sweep
    constexpr uint64_t kAheadEnds = 2625; // the tone ahead: 2000 to 2625 of each
    uint64_t lastSweep = ~uint64_t{0};
    int16_t steppedFrom = -1; // x before the last step; once a step is refused, no more
    size_t refusedAt = 0;
    Walk(
        Corridor(9),
        [&](uint64_t frame) {
            const uint64_t next = (frame + 1) * 48000 / 35; // where the step's frame begins
            const bool step = steppedFrom != playerX && next % kPeriod >= kAheadEnds + 64 &&
                              next / kPeriod != lastSweep;
            if (step) {
                lastSweep = next / kPeriod;
                steppedFrom = playerX;
            } else if (steppedFrom == playerX && refusedAt == 0) {
                refusedAt = frameStart[frame]; // the refused step's bump sounds from here
            }
            Kbd_Deliver(step ? kUp : Release(kUp));
        },
        500);
    soundRhythm = kSoundRhythmDefault;
    std::vector<ear::Burst> ahead = Tones(2);
    ASSERT_GT(refusedAt, 0u);
    ahead.erase(std::find_if(ahead.begin(), ahead.end(),
                             [refusedAt](const ear::Burst& b) { return b.start >= refusedAt; }),
                ahead.end());
    ASSERT_GT(ahead.size(), 30u);
    // From 480 units away to the probe's 48: the wall at x = 576, the start at 96.
    size_t rising = 0;
    for (size_t i = 1; i < ahead.size(); ++i) {
        rising += ahead[i].hertz > ahead[i - 1].hertz + 2 ? 1 : 0;
        EXPECT_GE(ahead[i].hertz, ahead[i - 1].hertz - 2) << "tone " << i;
    }
    EXPECT_GE(rising, 25u);
    EXPECT_LT(ahead.front().hertz, 650);
    EXPECT_GT(ahead.back().hertz, 1600);
}

// Which cue each frame's first samples hold.
struct CueHeard {
    bool tick, bump, click;
};
CueHeard CuesOfFrame(uint64_t frame) {
    const size_t from = frameStart[frame];
    return {ear::Loudness(stream, from, 240, 2, 4000) > 800,
            ear::Loudness(stream, from, 1371, 2, 80) > 3000,
            ear::Loudness(stream, from, 192, 2, 6000) > 600};
}

// A step taken ticks, a step the wall refuses bumps, a turn that ends facing
// a quarter clicks, and nothing else does.
TEST_F(SoundWalk, StepsBumpsAndQuarterTurnsEachHaveTheirCue) {
    struct Case {
        const char* name;
        int wallColumn; // the wall ahead of the start
        uint8_t key;
        int presses;
        CueHeard last;  // at the last press's frame
        CueHeard other; // at every earlier one
    };
    const Case cases[] = {
        {"step taken", 9, kUp, 3, {true, false, false}, {true, false, false}},
        {"step refused", 2, kUp, 2, {false, true, false}, {false, true, false}},
        {"quarter turn right", 9, kRight, 15, {false, false, true}, {false, false, false}},
        {"quarter turn left", 9, kLeft, 15, {false, false, true}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Case* now = &c;
        Walk(
            Corridor(c.wallColumn),
            [now](uint64_t frame) {
                Kbd_Deliver(frame < static_cast<uint64_t>(now->presses) ? now->key
                                                                        : Release(now->key));
            },
            static_cast<uint64_t>(c.presses) + 6);
        for (int press = 1; press <= c.presses; ++press) {
            const CueHeard heard = CuesOfFrame(static_cast<uint64_t>(press));
            const CueHeard& want = press == c.presses ? c.last : c.other;
            EXPECT_EQ(heard.tick, want.tick) << "frame " << press;
            EXPECT_EQ(heard.bump, want.bump) << "frame " << press;
            EXPECT_EQ(heard.click, want.click) << "frame " << press;
        }
        const CueHeard after = CuesOfFrame(static_cast<uint64_t>(c.presses) + 3);
        EXPECT_FALSE(after.tick || after.bump || after.click);
    }
}

// A side corridor south of the start: its pip sounds on its side alone (the
// pip's pitch loud in that channel, silent in the other), on the right facing
// east and on the left once turned to face west; a plain corridor has none.
TEST_F(SoundWalk, AnOpeningBesideSoundsOnItsSide) {
    struct Case {
        const char* name;
        bool opened;
        int turns; // passes turning right before listening
        int loud;  // the channel the pip is heard in, -1 for none
    };
    const Case cases[] = {{"opening on the right", true, 0, 1},
                          {"opening on the left", true, 30, 0},
                          {"no opening", false, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::Cells cells = Corridor(9);
        for (int row = 2; row < 6 && c.opened; ++row) {
            world::SetCell(cells, 1, row, 0);
        }
        const Case* now = &c;
        Walk(
            cells,
            [now](uint64_t frame) {
                Kbd_Deliver(frame < static_cast<uint64_t>(now->turns) ? kRight : Release(kRight));
            },
            80);
        double pip[2] = {0, 0};
        for (const ear::Burst& burst : ear::Bursts(stream, frameStart[40])) {
            if (burst.start == frameStart[40] || burst.length > 600) {
                continue; // the walls' tones, or the end of one
            }
            for (int channel = 0; channel < 2; ++channel) {
                pip[channel] = std::max(
                    pip[channel], ear::Loudness(stream, burst.start, burst.length, channel, 2800));
            }
        }
        for (int channel = 0; channel < 2; ++channel) {
            if (channel == c.loud) {
                EXPECT_GT(pip[channel], 1500) << "channel " << channel;
            } else {
                EXPECT_LT(pip[channel], 50) << "channel " << channel;
            }
        }
    }
}

// "Where am I": the cell, the facing and what lies ahead, and the openings
// the sound cues.
TEST(SoundWords, WhereAmI) {
    world::Cells cells = Corridor(9);
    for (int row = 2; row < 6; ++row) {
        world::SetCell(cells, 4, row, 0); // a side corridor south from (4, 1) to (4, 5)
    }
    world::LoadWorld(cells);
    struct Case {
        int16_t x, y, angle;
        const char* words;
    };
    const Case cases[] = {
        {96, 96, 0, "cell 1, 1, facing east; 7 open cells ahead, then a wall"},
        {288, 96, 0,
         "cell 4, 1, facing east; 4 open cells ahead, then a wall; an opening on the right"},
        {288, 100, 480,
         "cell 4, 1, facing south; 4 open cells ahead, then a wall; openings left and right"},
        {550, 96, 0, "cell 8, 1, facing east; a wall in the next cell ahead"},
        {96, 96, 224, "cell 1, 1, facing about south-east; a wall in the next cell ahead"},
        {96, 96, 960, "cell 1, 1, facing west; a wall in the next cell ahead"},
    };
    for (const Case& c : cases) {
        playerX = c.x;
        playerY = c.y;
        playerAngle = c.angle;
        xLineHitX = 7;
        EXPECT_EQ(SoundWhereAmI(), c.words);
        EXPECT_EQ(xLineHitX, 7) << "the hit record kept";
    }
    world::UnloadWorld();
}

// The WAV header of a known length and of one not known (a pipe).
TEST(SoundWords, WavHeader) {
    uint8_t header[44];
    SoundWavHeader(1000, header);
    const std::string known(reinterpret_cast<char*>(header), 44);
    EXPECT_EQ(known.substr(0, 4), "RIFF");
    EXPECT_EQ(known.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(header[40] | header[41] << 8 | header[42] << 16, 4000);
    EXPECT_EQ(header[4] | header[5] << 8, 4036);
    EXPECT_EQ(header[24] | header[25] << 8 | header[26] << 16, 48000);
    SoundWavHeader(~uint64_t{0}, header);
    EXPECT_EQ(header[40] & header[41] & header[42] & header[43], 0xFF);
}

// ---------------------------------------------------------------- the listening walker
// Given nothing but the samples, it walks a seeded maze of raywalk-map maze
// from the start to a named cell. It knows the program's start ((96, 96),
// facing east), that a step is 8 units and a cell 64, that a quarter turn
// ends at a click and a step the wall refuses at 48 units; what lies around
// it, whether a step was taken and when a turn is done it hears. Where it
// stops it listens to one whole sweep heard after its last key: the pitch of
// far left, ahead and far right gives each one's distance, so that it knows
// the ways open and how many steps the way ahead allows (into a cell with a
// wall beyond, not as far as its centre). It goes on depth-first, trying
// first the open way that leads nearest the cell it is looking for, and back
// when a way ends.
class Walker {
  public:
    Walker(int goalColumn, int goalRow) : goal_{goalColumn, goalRow} {}

    // After frame `frame`: what it heard, and the keys of the next pass.
    void Frame(uint64_t frame) {
        const CueHeard cues = CuesOfFrame(frame);
        switch (doing_) {
        case kListening:
            Listen();
            break;
        case kTurning:
            if (cues.click) {
                Kbd_Deliver(Release(turnKey_));
                facing_ = (facing_ + (turnKey_ == kRight ? 1 : 3)) % 4;
                Quiet(frame);
                Next();
            }
            break;
        case kStepping:
            if (cues.bump) {
                ++bumpsHeard;
                Kbd_Deliver(Release(kUp));
                Quiet(frame);
                Moved();
            } else if (cues.tick) {
                x_ += kColumnStep[facing_] * 8;
                y_ += kRowStep[facing_] * 8;
                if (--steps_ == 0) {
                    Kbd_Deliver(Release(kUp));
                    Quiet(frame);
                    Moved();
                }
            }
            break;
        case kArrived:
            Kbd_Deliver(kEscReleased);
            break;
        }
    }

    bool arrived() const { return doing_ == kArrived; }
    int bumpsHeard = 0;
    int listens = 0;

  private:
    struct Cell {
        int column, row;
        bool operator<(const Cell& o) const {
            return column != o.column ? column < o.column : row < o.row;
        }
        bool operator==(const Cell& o) const { return column == o.column && row == o.row; }
    };
    enum Doing { kListening, kTurning, kStepping, kArrived };
    // Facings: 0 east, 1 south, 2 west, 3 north (the angle's quarters).
    static constexpr int kColumnStep[4] = {1, 0, -1, 0};
    static constexpr int kRowStep[4] = {0, 1, 0, -1};
    static Cell Beside(Cell cell, int way) {
        return {cell.column + kColumnStep[way], cell.row + kRowStep[way]};
    }
    Cell Here() const { return {x_ >> 6, y_ >> 6}; }

    void Quiet(uint64_t frame) {
        // The cues of the pass just released last at most 2400 samples.
        quietFrom_ = frameStart[frame] + 1372 + 2400;
    }

    void Moved() {
        distance_.fill(-1);
        Next();
    }

    // One sweep's far left, ahead and far right, heard after the last key.
    void Listen() {
        double hertz[5] = {0, 0, 0, 0, 0};
        for (const ear::Burst& burst : ear::Bursts(stream, quietFrom_)) {
            const int direction = ear::Direction(burst);
            if (direction >= 0 && burst.hertz > 250 && burst.hertz < 2400) {
                hertz[direction] = burst.hertz;
            }
        }
        if (hertz[0] == 0 || hertz[2] == 0 || hertz[4] == 0) {
            return; // not yet a whole sweep
        }
        ++listens;
        const int turns[3] = {3, 0, 1}; // far left, ahead, far right
        const int heard[3] = {0, 2, 4};
        for (int i = 0; i < 3; ++i) {
            const int way = (facing_ + turns[i]) % 4;
            // The tone's pitch is 200 + 240000 / (distance + 120) hertz.
            distance_[static_cast<size_t>(way)] =
                static_cast<int>(240000.0 / (hertz[heard[i]] - 200.0) - 120.0 + 0.5);
            // A wall of this cell is at most 48 away, the nearest beyond it 80.
            open_[Here()][static_cast<size_t>(way)] = distance_[static_cast<size_t>(way)] > 64;
            known_[Here()][static_cast<size_t>(way)] = true;
        }
        Next();
    }

    bool Known(int way) { return known_[Here()][static_cast<size_t>(way % 4)]; }

    // The next thing to do where it stands.
    void Next() {
        const Cell here = Here();
        if (here == goal_) {
            doing_ = kArrived;
            return;
        }
        if (!Known(facing_) || !Known(facing_ + 1) || !Known(facing_ + 3)) {
            doing_ = kListening;
            return;
        }
        visited_.insert(here);
        // Where to go: the open way not yet walked that leads nearest the goal.
        int best = -1;
        int bestDistance = 1 << 30;
        for (int way = 0; way < 4; ++way) {
            const Cell next = Beside(here, way);
            if (!Known(way) || !open_[here][static_cast<size_t>(way)] ||
                visited_.count(next) != 0) {
                continue;
            }
            const int distance =
                std::abs(next.column - goal_.column) + std::abs(next.row - goal_.row);
            if (distance < bestDistance) {
                best = way;
                bestDistance = distance;
            }
        }
        if (best < 0 && !Known(facing_ + 2)) {
            Turn((facing_ + 2) % 4); // behind, at the start: turn and hear it
            return;
        }
        if (best >= 0) {
            Go(best, false);
            return;
        }
        // Back the way it came.
        for (int way = 0; way < 4; ++way) {
            if (Beside(here, way) == path_.back()) {
                Go(way, true);
                return;
            }
        }
        ADD_FAILURE() << "the walker is lost";
        doing_ = kArrived;
    }

    // Turns to `way` or steps along it (`back`: the way it came).
    void Go(int way, bool back) {
        if (way != facing_) {
            Turn(way);
            return;
        }
        const int distance = distance_[static_cast<size_t>(way)];
        if (distance < 0) {
            doing_ = kListening; // not heard from here
            return;
        }
        // To the next cell's centre, as far as the wall beyond lets it: a step
        // goes while its wall is more than 48 away (a margin of 4 for the ear).
        const int along = kColumnStep[way] != 0 ? x_ : y_;
        const int sign = kColumnStep[way] + kRowStep[way];
        const int centre = ((along >> 6) + sign) * 64 + 32;
        const int need = std::abs(centre - along) / 8;
        if (back) {
            path_.pop_back();
        } else {
            path_.push_back(Here());
        }
        steps_ = 0;
        while (steps_ < need && distance - 8 * steps_ > 52) {
            ++steps_;
        }
        doing_ = kStepping;
        Kbd_Deliver(kUp);
    }

    // A quarter turn toward `way` (a half turn is two, each ending at its click).
    void Turn(int way) {
        turnKey_ = (way - facing_ + 4) % 4 == 3 ? kLeft : kRight;
        doing_ = kTurning;
        Kbd_Deliver(turnKey_);
    }

    Cell goal_;
    int x_ = 96, y_ = 96;
    int facing_ = 0;
    std::array<int, 4> distance_{-1, -1, -1, -1}; // heard from where it stands, by way
    Doing doing_ = kListening;
    size_t quietFrom_ = 0;
    int steps_ = 0;
    uint8_t turnKey_ = kRight;
    std::map<Cell, std::array<bool, 4>> open_;
    std::map<Cell, std::array<bool, 4>> known_;
    std::set<Cell> visited_;
    std::vector<Cell> path_;
};

TEST_F(SoundWalk, ListeningWalkerFindsItsWayThroughAMaze) {
    constexpr uint32_t kSeed = 7;
    constexpr int kGoalColumn = 31;
    constexpr int kGoalRow = 31;
    world::Cells cells(4096);
    MakeMaze(kSeed, cells.data());
    ASSERT_EQ(cells[kGoalColumn + 64 * kGoalRow], 0);
    Walker walker(kGoalColumn, kGoalRow);
    // Refused steps counted from the engine, which the walker never sees.
    int refused = 0;
    int16_t lastX = playerX;
    int16_t lastY = playerY;
    uint64_t frames = 0;
    Walk(
        cells,
        [&](uint64_t frame) {
            if (frame > 0 && (passScan == kUp) && playerX == lastX && playerY == lastY) {
                ++refused;
            }
            lastX = playerX;
            lastY = playerY;
            frames = frame + 1;
            walker.Frame(frame);
        },
        200000);
    EXPECT_TRUE(walker.arrived());
    EXPECT_EQ(endX_ >> 6, kGoalColumn);
    EXPECT_EQ(endY_ >> 6, kGoalRow);
    EXPECT_LE(refused, 5);
    EXPECT_EQ(walker.bumpsHeard, refused);
    std::printf("listening walker: maze seed %u, cell (%d, %d) reached in %llu frames, %d "
                "sweeps listened to, %d refused steps\n",
                kSeed, kGoalColumn, kGoalRow, static_cast<unsigned long long>(frames),
                walker.listens, refused);
}

} // namespace

namespace {

// raywalk-replay --wav: the walk's sound as a WAV, its length in the header
// (a file) or unknown (a pipe), every frame and pass as without it.
TEST(SoundReplay, WavIsTheWalksSoundAndMovesNoFrame) {
    ScratchDir dir;
    const std::string script = "0 48\n20 c8\n21 4d\n40 cd\n41 4a\n";
    const std::vector<std::string> plain = {"--passes",           "60",      "--frames",
                                            dir / "plain.frames", "--trace", dir / "plain.trace"};
    const RunResult without = RunReplay(RAYWALK_DATA_DIR, script, plain);
    ASSERT_EQ(without.status, 0) << without.err;
    const RunResult with = RunReplay(RAYWALK_DATA_DIR, script,
                                     {"--passes", "60", "--frames", dir / "sound.frames", "--trace",
                                      dir / "sound.trace", "--wav", dir / "walk.wav"});
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(ReadFile(dir / "plain.frames"), ReadFile(dir / "sound.frames"));
    EXPECT_EQ(ReadFile(dir / "plain.trace"), ReadFile(dir / "sound.trace"));

    const std::string wav = ReadFile(dir / "walk.wav");
    const uint64_t sampleFrames = 61 * 48000 / 35; // frames 0 to 60
    ASSERT_EQ(wav.size(), 44 + 4 * sampleFrames);
    uint8_t header[44];
    SoundWavHeader(sampleFrames, header);
    EXPECT_EQ(wav.substr(0, 44), std::string(reinterpret_cast<char*>(header), 44));
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos) << "not silence";

    const RunResult piped = RunReplay(RAYWALK_DATA_DIR, script, {"--passes", "60", "--wav", "-"});
    ASSERT_EQ(piped.status, 0) << piped.err;
    SoundWavHeader(~uint64_t{0}, header);
    EXPECT_EQ(piped.out.substr(0, 44), std::string(reinterpret_cast<char*>(header), 44));
    EXPECT_EQ(piped.out.substr(44), wav.substr(44));

    // The volume and the rhythm are part of the stream.
    const RunResult quiet =
        RunReplay(RAYWALK_DATA_DIR, script,
                  {"--passes", "60", "--wav", "-", "--sound-volume", "0", "--sound-rhythm", "8"});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out.find_first_not_of('\0', 44), std::string::npos) << "volume 0 is silence";
    const RunResult bad =
        RunReplay(RAYWALK_DATA_DIR, script, {"--sound-rhythm", "9", "--wav", "-"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("sound-rhythm"), std::string::npos) << bad.err;
}

} // namespace
