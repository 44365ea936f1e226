// sound.h: the walk by ear. Owns the sound of a walk: one stream of 16-bit
// stereo samples at 48 kHz, made frame by frame in integer arithmetic from the
// view (the player's position and angle) and the command of each pass, the
// same in raywalk-replay --wav, the window and the page; the words of "where
// am I"; and the sound's settings (on or off, volume, rhythm).
//
// Each frame n of a walk (0 the first, uncounted frame) has the samples
// kSoundRate * n / 35 up to kSoundRate * (n + 1) / 35 of the stream (1371 or
// 1372 of them), whatever the frame pace. What they hold:
// - the walls: five directions (far left and far right a quarter turn off the
//   view, left and right an eighth, and ahead) are cast from the player with
//   the engine's casters, the hit record kept as it was; each sounds in turn,
//   left to right, as a short tone panned to its side whose pitch rises as its
//   wall comes nearer, in a sweep of six slots (the sixth a rest) that
//   soundRhythm times a second;
// - an opening: a far side whose wall lies at least twice as far as its
//   eighth-turn neighbour's and more than a cell away adds a high pip, on its
//   side alone, in its slot after the tone;
// - a tick when a step was taken, a low bump when the movement refused one
//   (the position did not change), a faint click when a turn ends facing
//   north, east, south or west; each begins with the frame of its pass.
// The program never knows: nothing the sound does reaches a frame.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t kSoundRate = 48000;
inline constexpr uint32_t kSoundChannels = 2;
// The frames a second the stream is timed by (the default frame pace).
inline constexpr uint32_t kSoundFramesPerSecond = 35;
// The most sample frames (a left and a right sample each) one frame holds.
inline constexpr uint32_t kSoundFrameSamplesMax = kSoundRate / kSoundFramesPerSecond + 1;

inline constexpr int kSoundVolumeDefault = 80; // 0..100
inline constexpr int kSoundRhythmDefault = 3;  // sweeps a second, 1..8
inline constexpr int kSoundRhythmMax = 8;

// The settings: whether the window and the page sound (off by default),
// the volume and the sweeps a second. Set by the programs from their
// settings before the walk; the volume and rhythm are part of the stream.
extern bool soundOn;
extern int soundVolume;
extern int soundRhythm;

// The samples of the frame SoundFrame made last: soundSampleCount pairs, left
// then right, little-endian in memory order on every target the project has.
extern int16_t soundSamples[kSoundFrameSamplesMax * kSoundChannels];
extern uint32_t soundSampleCount;

// The sound back to its start (no frame made, nothing sounding). Called
// before a walk and whenever the walk runs again from its start.
void SoundReset();
// Makes the samples of frame `frame` from the view as it is now and the pass
// before it. Frames must come in order from 0 (each program's frame hook);
// the casts leave the casters' hit record as it was.
void SoundFrame(uint64_t frame);

// What the stream carries from one frame to the next: kept and put back with
// a watched walk's checkpoints (watch.h), so that the sound after going back
// is the stream's own from there.
struct SoundState {
    uint32_t tonePhase;
    uint32_t cueAge[3];
    int16_t lastX, lastY;
    bool opening[5];
    uint32_t sweepPeriod;
    uint16_t distance[5];
};
void SaveSoundState(SoundState* state);
void RestoreSoundState(const SoundState& state);

// The five directions' distances of the last frame made, in distance-index
// units (farthest 2047), far left first; for the tests.
inline constexpr int kSoundDirections = 5;
extern uint16_t soundDistance[kSoundDirections];

// Where the player is, in words: "cell 3, 1, facing east; a wall 2 cells
// ahead". The view as it is now; casts as SoundFrame does.
std::string SoundWhereAmI();

// A WAV file's 44-byte header for `sampleFrames` pairs of samples (the
// stream's rate and shape); sizes of 0xFFFFFFFF where the length is unknown
// (`sampleFrames` of ~0u).
void SoundWavHeader(uint64_t sampleFrames, uint8_t header[44]);
