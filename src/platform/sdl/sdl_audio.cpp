// sdl_audio.cpp: the window's sound (window.h): one SDL audio device of
// 48 kHz 16-bit stereo, opened at the first samples played, fed each frame's
// samples as that frame is shown. SDL_AUDIODRIVER chooses the driver
// (dummy or disk for tests: disk writes what it plays to SDL_DISKAUDIOFILE).
#include <SDL.h>

#include <cstdio>

#include "platform/sdl/window.h"

namespace {

constexpr int kRate = 48000;
// More than this queued (a fifth of a second) and a frame's samples are left
// out: the sound keeps in step with the frames shown when frames come faster
// than 35 a second.
constexpr uint32_t kQueuedMost = kRate / 5 * 4;

// The device starts playing once this much is queued (three frames), so that
// a frame a little late does not leave it without samples.
constexpr uint32_t kQueuedToStart = kRate / 35 * 3 * 4;

SDL_AudioDeviceID device = 0;
bool playing = false;
bool failed = false; // the device could not be opened: said once, no sound

bool OpenDevice() {
    if (device != 0 || failed) {
        return device != 0;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        (device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0)) == 0) {
        failed = true;
        std::fprintf(stderr, "raywalk: no sound: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

void WindowPlaySound(const int16_t* samples, uint32_t pairs) {
    if (windowSilent || pairs == 0 || !OpenDevice()) {
        return;
    }
    if (SDL_GetQueuedAudioSize(device) > kQueuedMost) {
        return;
    }
    SDL_QueueAudio(device, samples, pairs * 4);
    if (!playing && SDL_GetQueuedAudioSize(device) >= kQueuedToStart) {
        SDL_PauseAudioDevice(device, 0);
        playing = true;
    }
}

void WindowStopSound() {
    if (device != 0) {
        SDL_ClearQueuedAudio(device);
    }
}

void WindowCloseSound() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
        playing = false;
    }
}
