// platform.h: the machine the engine runs on.
//
// Stands in for what the engine would take from MS-DOS, the run-time library,
// the video BIOS, the VGA and the keyboard controller: the far heap, the timer,
// program exit and the assertion stop, the mode-13h frame and DAC, and the
// keyboard interrupt. The machine's state is plain data here; the engine
// reaches it only through these declarations.
//
// Three backends implement the display, the delay and the live keys: headless
// (headless_machine.cpp: tests, benchmarks, raywalk-replay), SDL2 (the
// raywalk window: sdl_video.cpp, sdl_screenshot.cpp, sdl_input.cpp and
// sdl_pads.cpp) and the browser (web_machine.cpp: the raywalk page). CMake
// picks one per executable. The rest is common to all, one file per part:
// far_heap.cpp, clock.cpp, exits.cpp, files.cpp, messages.cpp,
// frame_memory.cpp, key_feed.cpp (with the hooks), frame_pace.cpp and the
// live keys' key_delivery.cpp, with the power-on state in power_on.cpp;
// the PNG writer is the native builds' (png_file.cpp). Nothing outside
// src/platform includes SDL or emscripten.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// ---------------------------------------------------------------- far heap
// Blocks of 1..64000 bytes, zero-filled. A request for 0 bytes, for more than
// 64000 bytes or for more than is free fails with nullptr. Capacity is
// kFarHeapDefault, or RAYWALK_HEAP (bytes) when set.

// 520 KiB: 640 KiB of conventional memory less about 60 KiB of DOS with its
// drivers and 60 KiB for a program of this size with its stack and near heap.
inline constexpr uint32_t kFarHeapDefault = 520u * 1024u;
inline constexpr uint32_t kFarBlockMax = 64000u;

// Allocates a zero-filled block (farcalloc). Called by the loaders at start-up.
void* FarAlloc(uint32_t bytes);
// Frees a block from FarAlloc; nullptr is ignored. Called by FreeAll and the loaders.
void FarFree(void* block);
// Free bytes: capacity less the live blocks (farcoreleft). Called by the main routine.
uint32_t FarCoreLeft();
// Number of live blocks; for tests and the soak check.
uint32_t FarLiveBlocks();
// Frees every live block and sets the capacity. Called by PlatformInit and by tests.
void FarHeapReset(uint32_t capacity);
// How many times the far heap has been reset: a holder of blocks over several
// calls (the workshop's view, world/mapwork.h) knows by it whether they are still live.
uint32_t FarHeapResets();
// Reads RAYWALK_HEAP into *capacity (kFarHeapDefault when unset). Prints a message
// on standard error and returns false when it is malformed.
bool FarHeapCapacityFromEnv(uint32_t* capacity);
// The same from the setting's text, every byte of it (a NUL is a byte like
// any other); nullptr: unset. The page's ?heap=.
bool FarHeapCapacityFromText(const std::string* text, uint32_t* capacity);

// ---------------------------------------------------------------- exits
// Ends the program through the normal exit (buffered output flushed). The
// loaders' fatal paths (status 1) and the assertion stops (status 3) end here.
// A fuzz build replaces it with a return to the fuzz target.
[[noreturn]] void Sys_Exit(int status);
// The assertion stop: "Assertion failed: EXPR, file FILE, line LINE\n" and
// "Abnormal program termination\r\n" written straight to standard error, then
// status 3 without flushing standard output or running exit handlers.
[[noreturn]] void Sys_AssertStop(const char* expression, const char* file, int line);

// The base name of a source path, so that messages name "vga.cpp", not a build path.
constexpr const char* SourceBaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            base = p + 1;
        }
    }
    return base;
}

// assert(): checks COND, and on failure stops with the text of COND, this
// source file's name and LINE. Each check passes its own fixed LINE rather
// than __LINE__: the message is part of the program's output, and it must not
// move when the lines above the check are edited.
#define FAR_ASSERT(cond, line)                                                                     \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            Sys_AssertStop(#cond, SourceBaseName(__FILE__), (line));                               \
        }                                                                                          \
    } while (0)

// ---------------------------------------------------------------- files
// fopen for reading ("r", "rb"), with the name taken from the data directory.
// Only a regular file opens: a directory, FIFO, device or socket where a data
// file should be is a file that cannot be opened (nullptr, errno set), and
// nothing blocks on the way. Called by every loader.
std::FILE* Sys_OpenFile(const char* name, const char* mode);
// The same check for a file named from the current directory: every file the
// programs read that must be a file (a data set's, the settings file) opens
// through it; EINVAL for what is no regular file, EISDIR for a directory.
std::FILE* Sys_OpenRegularFile(const char* path, const char* mode);
// The directory Sys_OpenFile names its files from: `dir`, or the current
// directory when nullptr (the start state). False (errno set) when `dir`
// cannot be opened as a directory; the setting is then unchanged. Called by
// the programs' main before anything runs, and by tests.
bool Sys_SetDataDirectory(const char* dir);
// The path by which the user names the data file `name` from the directory the
// program was started in: `name` itself in the current directory, else the
// data directory as it was given, a '/' and `name`. For messages that tell
// the user what to run on a file.
std::string Sys_DataFilePath(const char* name);

// ---------------------------------------------------------------- messages
// The name the platform's own messages begin with: "raywalk" unless the
// program running is another (raywalk-replay sets its own).
extern const char* programName;
// `text` for a message: control characters (C0, NUL included, DEL and the C1
// range in UTF-8) as \xNN, so that a name from a file cannot reach a
// terminal raw.
std::string PrintableText(std::string_view text);

// ---------------------------------------------------------------- clock
// Ticks of 1/18.2 s since PlatformInit, from a monotonic clock, with fractions.
double Sys_Ticks();
// Waits `ms` milliseconds. Sleeps; the SDL backend keeps the window responsive
// and delivers keys meanwhile, the page's lets the browser run. The headless
// backend takes no real time, nor does the page's test mode.
void Sys_Delay(uint32_t ms);

// ---------------------------------------------------------------- video
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr uint32_t kScreenBytes = 64000u;

// The mode-13h frame (segment A000h) and the 256 DAC entries of 6-bit values.
extern uint8_t vgaFrame[kScreenBytes];
extern uint8_t vgaDac[768];

// Mode 13h: clears vgaFrame; the SDL backend opens the window, the page shows its
// canvas. Called by InitScreen.
void Vid_SetMode13h();
// Text mode: the SDL backend closes the window, the page shows its console panel.
// Called by SetTextMode.
void Vid_SetTextMode();
// A DAC value's low 6 bits as 8 bits, (v << 2) | (v >> 4): 63 is 255. Every
// picture of a frame goes through it: each backend's, the PNG and GIF writers'.
inline uint8_t DacTo8Bit(uint8_t value) {
    const uint32_t v = value & 63u;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}
// vgaFrame through vgaDac as 320 x 200 8-bit RGB, R, G, B a pixel, row 0
// first (DacTo8Bit): the bytes a frame's hash is taken of (frame_memory.cpp).
inline constexpr uint32_t kFrameRgbBytes = 3 * kScreenBytes;
void FrameRgb(uint8_t* rgb);
// Loads the 256 DAC entries from a 768-byte block. Called by SetPalette.
void Vid_SetDac(const uint8_t* palette);
// Stands where the retrace wait stood: paces the frames (RAYWALK_FPS, SDL and
// page backends) and delivers pending keys. Called by ShowScreenBuffer before its copy.
void Vid_WaitRetrace();
// Shows vgaFrame: the SDL backend presents it, the page puts it on its canvas,
// the headless one records it and feeds the key script. Called by
// ShowScreenBuffer after its copy.
void Vid_Present();

// Writes vgaFrame through vgaDac as a 320 x 200 PNG, each 6-bit value v as
// (v << 2) | (v >> 4); `scaled`, each frame pixel as a block of
// kScaledBlockWidth x kScaledBlockHeight (1600 x 1200, the 4:3 shape of the
// screen). Returns false (and prints why) on failure. Native builds only
// (png_file.cpp).
inline constexpr int kScaledBlockWidth = 5;
inline constexpr int kScaledBlockHeight = 6;
bool WriteFramePng(const char* path, bool scaled = false);

// ---------------------------------------------------------------- keyboard
// The keyboard interrupt (vector 09h): the platform puts each set-1 byte in
// keyboardPort (port 60h) and calls the installed handler.
using InterruptHandler = void (*)();
extern volatile uint8_t keyboardPort;
// Get and set interrupt vector 09h. Called by InstallKeyboard and RestoreKeyboard.
InterruptHandler Kbd_GetVector();
void Kbd_SetVector(InterruptHandler handler);
// Raises the keyboard interrupt with one byte: the backends call it for each
// key byte, key scripts and tests to type. The system's own handler discards
// the byte (and so does the frame hook's typing in the frame of the quitting
// Esc release: see frameShownHook).
void Kbd_Deliver(uint8_t byte);

// ---------------------------------------------------------------- hooks
// What the programs and the tests watch the machine by, the same on every
// backend. Each may be null; PlatformInit clears them.

// Called after each frame ShowScreenBuffer shows, with its number (0: the
// first frame): raywalk-replay writes its outputs there and types its key
// script, the window plays and records, the page hashes its frames (when
// asked) and types its test script. In the frame in which the live keys' Esc release arrived
// (the release that ends the loop), what the hook types does not reach the
// program: the release stays the last byte the loop's test sees.
extern void (*frameShownHook)(uint64_t frame);
// Called with each byte the live keys (the window's, the page's) deliver to
// the program's own keyboard handler, and the pass before whose test it
// arrives: the number of frames shown by then (0 up to the first frame). The
// window's --record and the page's record of the keys write it down.
extern void (*keyByteHook)(uint64_t pass, uint8_t byte);
// Called before frameShownHook with the same number: the window and the page
// make and play the frame's sound there (tools/common/sound.h), whatever else
// watches the frames, from the state the frame was drawn from.
extern void (*frameSoundHook)(uint64_t frame);

// The frames shown since PlatformInit (the next frame hook's number), and
// the count put back to FRAMES: a walk put back at a checkpoint
// (main/checkpoint.h) counts on from there.
uint64_t FramesShown();
void SetFramesShown(uint64_t frames);

// ---------------------------------------------------------------- life cycle
// Puts the machine in its power-on state: far heap with the given capacity,
// frame and DAC cleared, keyboard vector at the system handler, no key
// queued or held, no frame shown and no hook, clock started.
// Called by each executable's main and by tests.
void PlatformInit(uint32_t heapCapacity);
// Called by RunLoop after each pass's command, before its frame is cast: the
// headless backend writes the pass's trace line; the SDL backend does nothing.
void Sys_PassDone(uint8_t dispatchedScan);
