// sound.cpp: the walk by ear (sound.h).
#include "common/sound.h"

#include <array>
#include <cstring>

#include "init/map.h"
#include "init/tables.h"
#include "main/driver.h"
#include "raycast/casters.h"
#include "render/renderer.h"
#include "view/view.h"

bool soundOn = false;
int soundVolume = kSoundVolumeDefault;
int soundRhythm = kSoundRhythmDefault;
int16_t soundSamples[kSoundFrameSamplesMax * kSoundChannels];
uint32_t soundSampleCount = 0;
uint16_t soundDistance[kSoundDirections];

namespace {

// The directions off the view, far left first, and each one's share of the
// left and right channels (of 256).
constexpr int16_t kDirectionOffset[kSoundDirections] = {-kQuarterTurn, -kQuarterTurn / 2, 0,
                                                        kQuarterTurn / 2, kQuarterTurn};
constexpr int32_t kPanLeft[kSoundDirections] = {256, 216, 176, 120, 40};
constexpr int32_t kPanRight[kSoundDirections] = {40, 120, 176, 216, 256};

constexpr uint16_t kFarthest = 2047;
constexpr uint32_t kCellUnits = 64; // a cell's side in distance-index units with this table set

// One sine wave of 1024 steps, amplitude 32767, by Bhaskara's rational
// approximation in integers: sin(pi x / 512) for x in 0..511 is
// 16 x (512 - x) / (5 * 512^2 - 4 x (512 - x)), within 0.2 % of the true sine.
constexpr int kSineSteps = 1024;
constexpr std::array<int16_t, kSineSteps> MakeSine() {
    std::array<int16_t, kSineSteps> table{};
    for (int i = 0; i < kSineSteps; ++i) {
        const int64_t x = i % 512;
        const int64_t p = x * (512 - x);
        const int64_t value = 16 * p * 32767 / (5 * 512 * 512 - 4 * p);
        table[static_cast<size_t>(i)] = static_cast<int16_t>(i < 512 ? value : -value);
    }
    return table;
}
constexpr std::array<int16_t, kSineSteps> kSine = MakeSine();

// A phase is a 32-bit fraction of a turn; its top ten bits index the sine.
int32_t Sine(uint32_t phase) {
    return kSine[phase >> 22];
}
// The phase step of a tone of `hertz` at the stream's rate.
constexpr uint32_t PhaseStep(uint32_t hertz) {
    return static_cast<uint32_t>((static_cast<uint64_t>(hertz) << 32) / kSoundRate);
}

// A wall's tone: 311 Hz for the farthest wall, rising to 2200 Hz for one at
// the player's feet, every step nearer a few hertz higher.
uint32_t WallHertz(uint32_t distance) {
    return 200u + 240000u / (distance + 120u);
}

// The parts of the sound, each a level of the 16-bit range before the volume.
constexpr int32_t kToneLevel = 8000;
constexpr int32_t kPipLevel = 6000;
constexpr uint32_t kPipHertz = 2800;
constexpr uint32_t kPipRamp = 64;
// Samples of a tone's rise and fall: 5 ms, so that a tone's onset has none of
// the low thud of a bump.
constexpr uint32_t kRamp = 240;

struct Cue {
    uint32_t hertz;
    uint32_t length; // samples
    int32_t level;
};
enum CueKind { kTick, kBump, kClick, kCues };
constexpr Cue kCue[kCues] = {
    {4000, 240, 3000}, // a step taken: short and soft
    {80, 2400, 9000},  // a step refused: low and dull
    {6000, 192, 2000}, // a quarter reached: very short, faint
};
constexpr uint32_t kCueIdle = 0xFFFFFFFFu;

// What the stream carries from frame to frame.
uint32_t tonePhase = 0;         // the wall tone now sounding
uint32_t cueAge[kCues];         // samples since each cue began, or kCueIdle
int16_t lastX = 0, lastY = 0;   // the position at the last frame
bool opening[kSoundDirections]; // far left and far right: an opening there

// The casters' hit record, kept across the sound's own casts.
struct HitRecord {
    int16_t xHitX;
    int32_t xHitY;
    int16_t yHitY;
    int32_t yHitX;
};
HitRecord SaveHits() {
    return {xLineHitX, xLineHitY, yLineHitY, yLineHitX};
}
void RestoreHits(const HitRecord& hits) {
    xLineHitX = hits.xHitX;
    xLineHitY = hits.xHitY;
    yLineHitY = hits.yHitY;
    yLineHitX = hits.yHitX;
}

int16_t Turned(int16_t offset) {
    int32_t angle = playerAngle + offset;
    if (angle < 0) {
        angle += kFullTurn;
    } else if (angle >= kFullTurn) {
        angle -= kFullTurn;
    }
    return static_cast<int16_t>(angle);
}

// The distance of the wall along `angle` in distance-index units, as the
// wall probe measures it.
uint16_t WallDistance(int16_t angle) {
    const NearerHit hit = CastNearer(playerX, playerY, angle);
    if (hit.lines == kNoWall) {
        return kFarthest;
    }
    const uint32_t d = CorrectedDistance(hit.length, viewCorrection[kColumns / 2]);
    return static_cast<uint16_t>(d < kFarthest ? d : kFarthest);
}

// The five distances and the two sides' openings of the view as it is now.
void Listen() {
    const HitRecord hits = SaveHits();
    for (int i = 0; i < kSoundDirections; ++i) {
        soundDistance[i] = WallDistance(Turned(kDirectionOffset[i]));
    }
    RestoreHits(hits);
    for (int side : {0, kSoundDirections - 1}) {
        const uint32_t far = soundDistance[side];
        const uint32_t neighbour = soundDistance[side == 0 ? 1 : kSoundDirections - 2];
        opening[side] = far > kCellUnits && far >= 2 * neighbour;
    }
}

// A linear rise over the first `ramp` samples of a span of `length` and a
// fall over its last: 0..ramp.
int32_t Envelope(uint32_t at, uint32_t length, uint32_t ramp = kRamp) {
    const uint32_t toEnd = length - 1 - at;
    const uint32_t edge = at < toEnd ? at : toEnd;
    return static_cast<int32_t>(edge < ramp ? edge : ramp);
}

int16_t Clamp16(int32_t value) {
    return static_cast<int16_t>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
}

// The samples of one sweep (the five directions and a rest), from
// soundRhythm at the frame's start.
uint32_t sweepPeriod = kSoundRate / kSoundRhythmDefault;

// One sample pair at stream position `s`.
void Sample(uint64_t s, int32_t* left, int32_t* right) {
    const uint32_t period = sweepPeriod;
    const uint32_t slotLength = period / 6;
    const auto at = static_cast<uint32_t>(s % period);
    const uint32_t slot = at / slotLength;
    const uint32_t within = at % slotLength;
    int32_t l = 0;
    int32_t r = 0;
    if (slot < kSoundDirections) {
        const uint32_t toneLength = slotLength * 5 / 8;
        if (within == 0) {
            tonePhase = 0;
        }
        if (within < toneLength) {
            const int32_t wave =
                Sine(tonePhase) * Envelope(within, toneLength) / static_cast<int32_t>(kRamp);
            tonePhase += PhaseStep(WallHertz(soundDistance[slot]));
            const int32_t level = wave * kToneLevel / 32767;
            l += level * kPanLeft[slot] / 256;
            r += level * kPanRight[slot] / 256;
        }
        const uint32_t pipStart = slotLength * 6 / 8;
        const uint32_t pipLength = slotLength / 8;
        if (opening[slot] && within >= pipStart && within < pipStart + pipLength) {
            const uint32_t t = within - pipStart;
            const int32_t level = Sine(t * PhaseStep(kPipHertz)) *
                                  Envelope(t, pipLength, kPipRamp) /
                                  static_cast<int32_t>(kPipRamp) * kPipLevel / 32767;
            (slot == 0 ? l : r) += level;
        }
    }
    for (int kind = 0; kind < kCues; ++kind) {
        const Cue& cue = kCue[kind];
        const uint32_t age = cueAge[kind];
        if (age == kCueIdle) {
            continue;
        }
        // A cue fades from its level to nothing over its length.
        const int32_t fade = static_cast<int32_t>(cue.length - age);
        const int32_t level = Sine(age * PhaseStep(cue.hertz)) * cue.level / 32767 * fade /
                              static_cast<int32_t>(cue.length);
        l += level;
        r += level;
        cueAge[kind] = age + 1 < cue.length ? age + 1 : kCueIdle;
    }
    *left = l * soundVolume / 100;
    *right = r * soundVolume / 100;
}

uint64_t FrameStart(uint64_t frame) {
    return frame * kSoundRate / kSoundFramesPerSecond;
}

void Start(CueKind kind) {
    cueAge[kind] = 0;
}

} // namespace

void SoundReset() {
    tonePhase = 0;
    for (uint32_t& age : cueAge) {
        age = kCueIdle;
    }
    for (int i = 0; i < kSoundDirections; ++i) {
        soundDistance[i] = kFarthest;
        opening[i] = false;
    }
    soundSampleCount = 0;
    lastX = lastY = 0;
}

static_assert(sizeof(SoundState::cueAge) == sizeof cueAge);
static_assert(sizeof(SoundState::opening) == sizeof opening);
static_assert(sizeof(SoundState::distance) == sizeof soundDistance);

void SaveSoundState(SoundState* state) {
    state->tonePhase = tonePhase;
    std::memcpy(state->cueAge, cueAge, sizeof cueAge);
    state->lastX = lastX;
    state->lastY = lastY;
    std::memcpy(state->opening, opening, sizeof opening);
    state->sweepPeriod = sweepPeriod;
    std::memcpy(state->distance, soundDistance, sizeof soundDistance);
}

void RestoreSoundState(const SoundState& state) {
    tonePhase = state.tonePhase;
    std::memcpy(cueAge, state.cueAge, sizeof cueAge);
    lastX = state.lastX;
    lastY = state.lastY;
    std::memcpy(opening, state.opening, sizeof opening);
    sweepPeriod = state.sweepPeriod;
    std::memcpy(soundDistance, state.distance, sizeof soundDistance);
}

void SoundFrame(uint64_t frame) {
    if (frame > 0) {
        const uint8_t scan = passScan;
        const bool still = playerX == lastX && playerY == lastY;
        if (scan == 0x48 || scan == 0x50) {
            Start(still ? kBump : kTick);
        } else if ((scan == 0x4B || scan == 0x4D) && playerAngle % kQuarterTurn == 0) {
            Start(kClick);
        }
    }
    lastX = playerX;
    lastY = playerY;
    Listen();
    const int rhythm =
        soundRhythm < 1 ? 1 : (soundRhythm > kSoundRhythmMax ? kSoundRhythmMax : soundRhythm);
    sweepPeriod = kSoundRate / static_cast<uint32_t>(rhythm);
    const uint64_t first = FrameStart(frame);
    const uint64_t end = FrameStart(frame + 1);
    soundSampleCount = static_cast<uint32_t>(end - first);
    for (uint32_t i = 0; i < soundSampleCount; ++i) {
        int32_t left = 0;
        int32_t right = 0;
        Sample(first + i, &left, &right);
        soundSamples[2 * i] = Clamp16(left);
        soundSamples[2 * i + 1] = Clamp16(right);
    }
}

namespace {

const char* const kCompass[8] = {"east", "south-east", "south", "south-west",
                                 "west", "north-west", "north", "north-east"};

std::string Cells(uint32_t count) {
    return std::to_string(count) + (count == 1 ? " open cell" : " open cells");
}

} // namespace

std::string SoundWhereAmI() {
    const HitRecord hits = SaveHits();
    const NearerHit hit = CastNearer(playerX, playerY, playerAngle);
    // The cell beyond the line the ray met: the wall's own.
    int32_t wallColumn = 0;
    int32_t wallRow = 0;
    if (hit.lines == kXLineWall) {
        wallColumn = (xLineHitX >> 6) - (xLineHitX < playerX ? 1 : 0);
        wallRow = (xLineHitY >> 16) >> 6;
    } else if (hit.lines == kYLineWall) {
        wallColumn = (yLineHitX >> 16) >> 6;
        wallRow = (yLineHitY >> 6) - (yLineHitY < playerY ? 1 : 0);
    }
    RestoreHits(hits);
    const int32_t column = playerX >> 6;
    const int32_t row = playerY >> 6;
    const int point = ((playerAngle + kFullTurn / 16) % kFullTurn) / (kFullTurn / 8);
    const bool exact = playerAngle % (kFullTurn / 8) == 0;
    std::string text = "cell " + std::to_string(column) + ", " + std::to_string(row) + ", facing " +
                       (exact ? "" : "about ") + kCompass[point] + "; ";
    if (hit.lines == kNoWall) {
        text += "no wall ahead";
    } else {
        const int32_t across = wallColumn > column ? wallColumn - column : column - wallColumn;
        const int32_t down = wallRow > row ? wallRow - row : row - wallRow;
        const auto between = static_cast<uint32_t>((across > down ? across : down) - 1);
        text +=
            between == 0 ? "a wall in the next cell ahead" : Cells(between) + " ahead, then a wall";
    }
    // Openings beside, as the sound cues them.
    Listen();
    RestoreHits(hits);
    if (opening[0] && opening[kSoundDirections - 1]) {
        text += "; openings left and right";
    } else if (opening[0] || opening[kSoundDirections - 1]) {
        text += opening[0] ? "; an opening on the left" : "; an opening on the right";
    }
    return text;
}

void SoundWavHeader(uint64_t sampleFrames, uint8_t header[44]) {
    const uint32_t blockAlign = kSoundChannels * 2;
    const uint64_t bytes = sampleFrames * blockAlign;
    const bool known = sampleFrames != ~uint64_t{0} && bytes + 36 <= 0xFFFFFFFFu;
    const uint32_t dataBytes = known ? static_cast<uint32_t>(bytes) : 0xFFFFFFFFu;
    const uint32_t riffBytes = known ? dataBytes + 36 : 0xFFFFFFFFu;
    const auto put32 = [header](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            header[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    const auto put16 = [header](int at, uint32_t value) {
        header[at] = static_cast<uint8_t>(value);
        header[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    const char* tags = "RIFF....WAVEfmt ";
    for (int i = 0; i < 16; ++i) {
        header[i] = static_cast<uint8_t>(tags[i]);
    }
    put32(4, riffBytes);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, kSoundChannels);
    put32(24, kSoundRate);
    put32(28, kSoundRate * blockAlign);
    put16(32, blockAlign);
    put16(34, 16);
    const char* data = "data";
    for (int i = 0; i < 4; ++i) {
        header[36 + i] = static_cast<uint8_t>(data[i]);
    }
    put32(40, dataBytes);
}
