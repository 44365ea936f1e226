// bare_sdl.cpp: raywalk-bare-sdl, the yardstick of the window's processor
// time: a bare SDL2 program that only uploads a 320 x 200 frame and presents
// it, paced like the raywalk window, in a window of the same size with the
// same renderer, texture and scaling. bench/window_cpu.sh runs it beside
// raywalk under Xvfb.
//
//   raywalk-bare-sdl [SECONDS [FPS]]     (default: 30 seconds at 35 f/s)
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;

int Fail(const char* what) {
    std::fprintf(stderr, "raywalk-bare-sdl: %s: %s\n", what, SDL_GetError());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 30;
    const long fps = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 35;
    if (seconds <= 0 || fps <= 0 || fps > 1000) {
        std::fprintf(stderr, "usage: raywalk-bare-sdl [SECONDS [FPS]]\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return Fail("SDL_Init");
    }
    SDL_Window* window =
        SDL_CreateWindow("raywalk-bare-sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kWindowWidth, kWindowHeight, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        return Fail("SDL_CreateWindow");
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        return Fail("SDL_CreateRenderer");
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (texture == nullptr) {
        return Fail("SDL_CreateTexture");
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        std::fprintf(stderr, "raywalk-bare-sdl: renderer %s\n", info.name);
    }

    // A frame with something in it, made once.
    std::vector<uint32_t> frame(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            frame[static_cast<size_t>(y * kWidth + x)] =
                0xFF000000u | static_cast<uint32_t>(((x * 3) & 255) << 16 | ((y * 5) & 255) << 8 |
                                                    ((x ^ y) & 255));
        }
    }

    const Clock::time_point start = Clock::now();
    const Clock::time_point stop = start + std::chrono::seconds(seconds);
    bool quit = false;
    for (uint64_t n = 0; !quit; ++n) {
        const Clock::time_point due =
            start + std::chrono::nanoseconds(static_cast<int64_t>(n * 1000000000ull / fps));
        if (due >= stop) {
            break;
        }
        std::this_thread::sleep_until(due);
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            quit = quit || event.type == SDL_QUIT;
        }
        SDL_UpdateTexture(texture, nullptr, frame.data(), kWidth * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
