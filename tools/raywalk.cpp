// raywalk.cpp: the program in an SDL2 window.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/data_dir.h"
#include "common/dataset_hash.h"
#include "common/keyscript.h"
#include "common/settings.h"
#include "common/sound.h"
#include "common/verdict.h"
#include "common/watch.h"
#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "main/reset_all.h"
#include "platform/input/key_bindings.h"
#include "platform/machine/frame_pace.h"
#include "platform/platform.h"
#include "platform/sdl/window.h"
#include "world/bundle.h"

namespace {

// The frames shown so far: the walk's account at its end (verdict.h).
uint64_t framesShown = 0;

// Each frame's lines go to the recording; a recording that stops says so at
// once, and the walk goes on.
void OnRecordedFrame(uint64_t frame) {
    framesShown = frame + 1;
    AddFrameToHash();
    if (std::string failure; !WriteRecordedLines(&failure)) {
        WindowNotice(failure);
    }
}

// ---------------------------------------------------------------- the walk by ear
// Each frame's sound is made whether or not it is on (a walk's sound is the
// same wherever it is turned on) and played while it is on; the sound key
// turns it on and off, the where key says where the player is. Neither
// reaches the program.
bool soundToggled = false; // by its key in this run: kept in the settings file

void OnFrameSound(uint64_t frame) {
    SoundFrame(frame);
    if (soundOn) {
        WindowPlaySound(soundSamples, soundSampleCount);
    }
}

void OnOwnKey(int command) {
    if (command == kCommandSound) {
        soundOn = !soundOn;
        soundToggled = true;
        if (!soundOn) {
            WindowStopSound();
        }
        WindowNotice(soundOn ? "sound on" : "sound off");
    } else if (command == kCommandWhere) {
        WindowNotice(SoundWhereAmI());
    }
}

// The sound from the walk's start. Called after each PlatformInit.
void StartSound() {
    SoundReset();
    frameSoundHook = OnFrameSound;
    windowOwnKeyHook = OnOwnKey;
}

// What made the recording, as its opening comment.
std::string RecordingHeaderText(const std::string& dataSet, const std::string& world) {
    const std::string data = world.empty() ? "data directory: " + DataDirectoryInUse()
                                           : "world: " + PrintableText(world.c_str());
    const std::string option = world.empty() ? "--data DIR" : "--world FILE.raywalk";
    const uint32_t fps = FramePaceRate();
    return RecordingHeader(dataSet, data + "\nframe rate: " +
                                        (fps == 0 ? std::string("as fast as the window could show")
                                                  : std::to_string(fps) + " frames a second") +
                                        " (RAYWALK_FPS)\nplay it: `raywalk " + option +
                                        " --play FILE` or `raywalk-replay " + option +
                                        " FILE`; check it: `raywalk-replay " + option +
                                        " --verify FILE`\n");
}

// ---------------------------------------------------------------- watching a recording
// While --play shows a recording: Space pauses and resumes; '.' and ',' step
// a frame forward and back; PgDn and PgUp jump 35 frames forward and back;
// Home and End go to the first and the last frame (and pause); ']' and '['
// double and halve the speed (x1/4 to x8); T takes over; the screenshot key
// takes the frame shown. The watch (common/watch.h) says what each does;
// going back, the walk goes on from the nearest checkpoint before the frame
// asked for, or, before the first, runs again from its start (the engine
// reset in place, the window left open).

// Thrown from the frame hook to run the walk again up to `frame`.
struct RestartWalk {
    uint64_t frame;
};

std::string recordPath; // --record: where a taken-over walk goes
std::string shownTitle; // the title last set

void ShowWatchTitle(uint64_t frame, bool force) {
    if (!force && !WatchTitleDue(frame, watch.paused)) {
        return;
    }
    const std::string title = WatchTitle(frame, watch.last, watch.paused, watch.speed);
    if (title != shownTitle) {
        shownTitle = title;
        WindowSetTitle(title);
    }
}

// On the way to a frame, unseen: how far the walk has got, in the title.
void ShowGoingTitle(uint64_t frame) {
    if (WatchProgressDue(frame)) {
        shownTitle = WatchGoingTitle(frame, watch.target);
        WindowSetTitle(shownTitle);
    }
}

// The controls' keys (windowPlaybackKeyHook), by position: what they ask
// for is done at the next frame, in the frame hook.
void OnWatchKey(const KeyEntry* key) {
    static constexpr struct {
        const char* name;
        int command;
    } kKeys[] = {
        {"SPACE", kWatchPause},     {"PERIOD", kWatchForward},      {"COMMA", kWatchBack},
        {"PAGEDOWN", kWatchJumpOn}, {"PAGEUP", kWatchJumpBack},     {"HOME", kWatchFirst},
        {"END", kWatchLast},        {"RIGHTBRACKET", kWatchFaster}, {"LEFTBRACKET", kWatchSlower},
        {"T", kWatchTakeOver},
    };
    int command = -1;
    if (KeyWindowCommand(key, false) == kCommandScreenshot ||
        KeyWindowCommand(key, true) == kCommandScreenshot) {
        command = kWatchScreenshot;
    }
    for (const auto& entry : kKeys) {
        if (command < 0 && std::string(key->sdlName) == entry.name) {
            command = entry.command;
        }
    }
    switch (WatchCommand(command, 0)) {
    case kWatchShootNow:
        WindowScreenshot(); // of the frame on screen
        break;
    case kWatchChanged:
        ShowWatchTitle(watch.shown, true);
        break;
    default:
        break;
    }
}

// --play of a recording: its account, and the verdict on this showing of it,
// given once, as the window closes at the end of the walk.
RecordedWalk playedWalk;
std::string playedDataSet;
std::string verdictText;

void TakeOver(uint64_t frame);

// After each frame of a played recording: the watcher's controls, then the
// recording's keys for the next pass.
void OnPlayedFrame(uint64_t frame) {
    framesShown = frame + 1;
    AddFrameToHash(); // every frame, unseen or shown: for the verdict and a walk taken over
    switch (WatchAfterFrame(frame)) {
    case kWatchOnTheWay:
        ShowGoingTitle(frame);
        FeedKeyScript(frame);
        return;
    case kWatchArrived:
        windowSilent = false;
        WindowShowFrame();
        FramePaceRestart();
        break;
    default:
        break;
    }
    for (;;) {
        switch (WatchNext()) {
        case kWatchRunAgain:
            throw RestartWalk{watch.target};
        case kWatchTakeOn:
            TakeOver(frame);
            return;
        case kWatchShot:
            WindowScreenshot();
            break;
        case kWatchHold:
            ShowWatchTitle(frame, true);
            if (!WindowIdle(10)) {
                return; // a close: its Esc release ends the loop, and nothing may follow it
            }
            break;
        default: // kWatchGoOn, from the frame shown or a checkpoint
            windowSilent = watch.silent;
            ShowWatchTitle(watch.shown, false);
            FeedKeyScript(watch.shown);
            return;
        }
    }
}

std::string PlayVerdict() {
    if (verdictText.empty()) {
        verdictText = JudgeReplay(playedWalk, playedDataSet, framesShown, FrameSha256Hex()).text;
    }
    return "raywalk: " + verdictText;
}

// `text` broken at spaces into lines of at most 80 characters.
std::string Wrapped(const std::string& text) {
    std::string out;
    size_t lineStart = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : end;
        if (out.size() > lineStart && out.size() - lineStart + 1 + (end - start) > 80) {
            out += '\n';
            lineStart = out.size();
        } else if (out.size() > lineStart) {
            out += ' ';
        }
        out += text.substr(start, end - start);
        start = end + 1;
    }
    return out;
}

// The settings of this run: the settings file's, then the command line's
// (each setting's option, and --fullscreen, --window, --integer-scale). A
// setting that cannot be used is a mistake: its message and status 2.
struct CommandLineSettings {
    std::vector<std::string> values = std::vector<std::string>(static_cast<size_t>(kSettingCount));
    bool fullscreen = false;
    std::string window;
    bool integerScale = false;
    bool sound = false;
};

int ApplySettings(const SettingsFile& file, const CommandLineSettings& given) {
    std::string error;
    if (!ApplySettingsFile(file, &windowSettings, &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return 2;
    }
    for (int i = 0; i < kSettingCount; ++i) {
        if (given.values[static_cast<size_t>(i)].empty()) {
            continue;
        }
        const std::string why =
            ApplySetting(kSettingNames[i], given.values[static_cast<size_t>(i)], &windowSettings);
        if (!why.empty()) {
            std::fprintf(stderr, "raywalk: --%s: %s: '%s'\n", kSettingNames[i], why.c_str(),
                         given.values[static_cast<size_t>(i)].c_str());
            return 2;
        }
    }
    if (const std::string why = CheckBindings(); !why.empty()) {
        std::fprintf(stderr, "raywalk: %s\n", why.c_str());
        return 2;
    }
    if (!given.window.empty()) {
        const std::string why = ApplySetting("window", given.window, &windowSettings);
        if (!why.empty()) {
            std::fprintf(stderr, "raywalk: --window: %s: '%s'\n", why.c_str(),
                         given.window.c_str());
            return 2;
        }
        windowSettings.placed = false;
    }
    windowSettings.fullscreen = windowSettings.fullscreen || given.fullscreen;
    windowSettings.integerScale = windowSettings.integerScale || given.integerScale;
    soundOn = soundOn || given.sound;
    return 0;
}

// The window's size, place and fullscreen state as it closed, kept in the
// settings file with the person's other lines, as they stand now
// (KeepWindowPlace); not when this run's window was set on the command line.
void RememberWindow(const std::string& path, const CommandLineSettings& given) {
    if (!windowWasOpen || path.empty() || given.fullscreen || !given.window.empty()) {
        return;
    }
    if (std::string error; !KeepWindowPlace(path, windowSettings, &error)) {
        std::fprintf(stderr, "raywalk: cannot keep the window's place: %s\n", error.c_str());
    }
}

// The sound as its key left it, kept in the settings file with the person's
// other lines (the file read again at close, as for the window's place).
void RememberSound(const std::string& path) {
    if (!soundToggled || path.empty()) {
        return;
    }
    if (std::string error; !KeepSettings(path, StoreSound, &error)) {
        std::fprintf(stderr, "raywalk: cannot keep the sound's setting: %s\n", error.c_str());
    }
}

// The walk of a played recording goes on live from the frame shown: the
// person's keys from the next pass on, recorded (with --record) after the
// played recording's own passes up to here. What the recording held is let go
// first, so that the walk does not go on by itself.
void TakeOver(uint64_t frame) {
    windowPlayback = false;
    windowPlaybackKeyHook = nullptr;
    windowEndTitle = nullptr;
    FramePaceSetRate(watch.baseRate);
    const bool recording = !recordPath.empty();
    if (recording) {
        RecordKeyScriptTyped();
        frameShownHook = OnRecordedFrame;
        keyByteHook = RecordByte;
    } else {
        frameShownHook = [](uint64_t shown) { framesShown = shown + 1; };
    }
    if (scanCode != 0 && scanCode < 0x80) {
        const auto release = static_cast<uint8_t>(scanCode | 0x80);
        Kbd_Deliver(release);
        if (recording) {
            RecordByte(frame, release);
        }
    }
    WindowSetTitle(WatchLiveTitle(frame) +
                   (recording ? ", recorded in " + recordPath
                              : " (not recorded: --record FILE keeps a walk taken over)"));
}

// --play: the recording typed by the frame hook, the watcher's controls on.
// Called before each run of the program, once the watch has begun or is to
// run the walk again.
void StartPlayback() {
    StartKeyScript(KeyScriptEndPass());
    StartFramesHash(); // the walk runs from its start
    frameShownHook = OnPlayedFrame;
    windowPlayback = true;
    windowPlaybackKeyHook = OnWatchKey;
    if (playedWalk.told) {
        windowEndTitle = PlayVerdict;
    }
    shownTitle.clear();
    windowSilent = watch.silent;
}

// The whole run; its exit status.
int Run(int argc, char** argv) {
    CLI::App app{"Walk through a 64 x 64 grid world, drawn by ray casting.", "raywalk"};
    SetUpCommandLine(app);
    app.footer(
        "Keys: Up/Down (or W/S) walk, Left/Right (or A/D) turn, + / - (or keypad + / -)\n"
        "lighten and darken the view, Esc quits (on release), Alt+Enter fullscreen, F12\n"
        "screenshot, M the walk by ear on and off, L where am I (the cell, the facing and\n"
        "what is ahead, in words). Each can be changed: --key-COMMAND=KEY,KEY... (or key-COMMAND = "
        "...\n"
        "in the settings file), the keys named as SDL names them:\n" +
        Wrapped(KeyNamesHelp() + ".") +
        "\nController inputs: --button-COMMAND=INPUT,... with SDL's names (a, b, x, y, back,\n"
        "start, leftshoulder, rightshoulder, lefttrigger, righttrigger, dpup, dpdown,\n"
        "dpleft, dpright, -leftx, +leftx, -lefty, +lefty, ...).\n\n"
        "Settings file: $XDG_CONFIG_HOME/raywalk/raywalk.conf (~/.config/raywalk/raywalk.conf),\n"
        "`name = value` lines (the options' names without --); the window's size, place\n"
        "and fullscreen state are kept there when it closes.\n\n"
        "Environment: RAYWALK_FPS, at most this many frames a second (0 to " +
        std::to_string(kFramePaceMax) + ", default\n" + std::to_string(kFramePaceDefault) +
        ", 0 as fast as possible); RAYWALK_HEAP, the far heap in bytes (default " +
        std::to_string(kFarHeapDefault) + ").");
    std::string dataDir;
    app.add_option("--data", dataDir, kDataOptionHelp)->type_name("DIR")->check(kNonEmpty);
    std::string worldPath;
    app.add_option("--world", worldPath, "Walk the world FILE (a .raywalk bundle)")
        ->type_name("FILE.raywalk")
        ->check(kNonEmpty)
        ->excludes("--data");
    std::string playPath;
    app.add_option("--record", recordPath,
                   "Record the walk in FILE, a key script (never written over; -: standard "
                   "output, the report then on standard error)")
        ->type_name("FILE")
        ->check(kNonEmpty);
    app.add_option("--play", playPath,
                   "Play the key script FILE in the window (-: standard input); Space pauses, "
                   "'.' and ',' step, PgDn and PgUp jump 35 frames, Home and End, ']' and '[' "
                   "the speed, T takes over (into --record's FILE)")
        ->type_name("FILE")
        ->check(kNonEmpty);
    uint64_t startFrame = kNoFrame;
    app.add_option("--frame", startFrame, "With --play: open the recording paused at frame N")
        ->type_name("N");
    CommandLineSettings given;
    for (int i = 0; i < kSettingCount; ++i) {
        const std::string name = kSettingNames[i];
        if (name.compare(0, 4, "key-") == 0) {
            app.add_option(
                   "--" + name, given.values[static_cast<size_t>(i)],
                   "The keys of " + name.substr(4) + " (default: " +
                       KeyBindingText(static_cast<Command>(FindCommand(name.substr(4).c_str()))) +
                       ")")
                ->type_name("KEYS")
                ->group("Keys");
        } else if (name.compare(0, 7, "button-") == 0) {
            const std::string inputs =
                PadBindingText(static_cast<Command>(FindCommand(name.substr(7).c_str())));
            app.add_option("--" + name, given.values[static_cast<size_t>(i)],
                           "The controller inputs of " + name.substr(7) +
                               " (default: " + (inputs.empty() ? "none" : inputs) + ")")
                ->type_name("INPUTS")
                ->group("Controller");
        } else if (name == "sound-volume" || name == "sound-rhythm") {
            app.add_option("--" + name, given.values[static_cast<size_t>(i)],
                           name == "sound-volume"
                               ? "The sound's volume, 0 to 100 (default " +
                                     std::to_string(kSoundVolumeDefault) + ")"
                               : "The sound's sweeps of the walls a second, 1 to " +
                                     std::to_string(kSoundRhythmMax) + " (default " +
                                     std::to_string(kSoundRhythmDefault) + ")")
                ->type_name("N")
                ->group("Sound");
        } else if (name == "screenshot") {
            app.add_option("--screenshot", given.values[static_cast<size_t>(i)],
                           "F12 writes the frame 'exact' (320 x 200, the default) or 'scaled' "
                           "(1600 x 1200, as the 4:3 window shows it)")
                ->type_name("SHAPE")
                ->group("Window");
        }
    }
    app.add_flag("--fullscreen", given.fullscreen, "Start fullscreen (this run only)")
        ->group("Window");
    app.add_flag("--sound", given.sound,
                 "Start with the walk by ear on (this run only; M turns it on and off)")
        ->group("Sound");
    app.add_option("--window", given.window, "Start with the window WIDTHxHEIGHT (this run only)")
        ->type_name("WxH")
        ->group("Window");
    app.add_flag("--integer-scale", given.integerScale,
                 "Show each frame pixel as a whole block of 5k x 6k screen pixels")
        ->group("Window");
    if (const int status = ParseCommandLine(app, argc, argv); status >= 0) {
        return status;
    }
    SettingsFile settingsFile;
    settingsFile.path = SettingsPath();
    std::string settingsError;
    if (!settingsFile.path.empty() &&
        !ReadSettingsFile(settingsFile.path, &settingsFile, &settingsError)) {
        std::fprintf(stderr, "raywalk: %s\n", settingsError.c_str());
        return 2;
    }
    if (const int status = ApplySettings(settingsFile, given); status != 0) {
        return status;
    }
    // A malformed script is the command line's mistake: nothing runs.
    std::string error;
    if (!playPath.empty() && !ReadKeyScript(playPath, &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return 2;
    }
    const uint64_t lastFrame = KeyScriptLastFrame(KeyScriptEndPass());
    if (startFrame != kNoFrame && (playPath.empty() || startFrame > lastFrame)) {
        std::fprintf(
            stderr, "raywalk: --frame %llu: %s\n", static_cast<unsigned long long>(startFrame),
            playPath.empty()
                ? "needs --play FILE"
                : ("the recording shows frames 0 to " + std::to_string(lastFrame)).c_str());
        return 2;
    }
    uint32_t capacity = 0;
    if (!FramePaceAndHeapFromEnv(&capacity)) {
        return 1;
    }
    if (const int status =
            worldPath.empty() ? UseDataDirectory(dataDir, 1) : UseWorldFile(worldPath);
        status != 0) {
        return status;
    }
    // The data set a recording names, taken before its file is made: a set
    // that cannot be read (a FIFO in it) leaves no empty recording.
    std::string recordedDataSet;
    if (Sha256Digest digest{}; !recordPath.empty()) {
        if (!DataSetSha256(DataDirectoryInUse(), &digest, &error)) {
            std::fprintf(stderr, "raywalk: cannot record the walk: %s\n", error.c_str());
            return 1;
        }
        recordedDataSet = Sha256Hex(digest);
    }
    if (!recordPath.empty() && !OpenRecording(recordPath, &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return 1;
    }
    // A recording into a pipe whose reader has gone stops, as on a full disk,
    // rather than end the walk.
    if (!recordPath.empty()) {
        std::signal(SIGPIPE, SIG_IGN);
    }
    PlatformInit(capacity);
    StartSound();
    if (!playPath.empty()) {
        if (std::getenv("RAYWALK_FPS") == nullptr) {
            FramePaceSetRate(RecordedFrameRate(kFramePaceDefault));
        }
        playedWalk = ReadRecordedWalk();
        if (playedWalk.told) {
            playedDataSet = DataSetSha256Hex(DataDirectoryInUse());
        }
        WatchBegin(lastFrame, startFrame, true);
        StartPlayback();
    }
    if (!recordPath.empty()) {
        if (std::string failure;
            !WriteRecordingHeader(RecordingHeaderText(recordedDataSet, worldPath), &failure)) {
            WindowNotice(failure);
        }
        if (!watch.on) { // with --play, a walk taken over is recorded from then on
            frameShownHook = OnRecordedFrame;
            keyByteHook = RecordByte;
        }
        std::atexit(AbandonRecording); // a start-up failure leaves no empty recording
    }
    int status = 0;
    if (!watch.on) {
        StartFramesHash();
    }
    for (;;) {
        try {
            status = RunProgram();
            break;
        } catch (const RestartWalk& restart) {
            // The machine and the engine back to their start, the window open.
            PlatformInit(capacity);
            ResetAll();
            StartSound();
            WatchRunAgain(restart.frame);
            StartPlayback();
        }
    }
    WindowCloseSound();
    RememberWindow(settingsFile.path, given);
    RememberSound(settingsFile.path);
    if (!verdictText.empty()) {
        std::fprintf(stderr, "raywalk: %s\n", verdictText.c_str());
    }
    if (watch.on && !watch.tookOver) {
        AbandonRecording(); // nothing was taken over: no recording
    } else if (!recordPath.empty()) {
        SetRecordingClosingLine(RecordingClosingLine(framesShown, FrameSha256Hex()));
    }
    if (!FinishRecording(&error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return 1;
    }
    return status;
}

} // namespace

// A start-up failure is shown in a message box as well, for a person who
// started the program from the desktop's menu (window.h).
int main(int argc, char** argv) {
    WindowCaptureMessages();
    return WindowExit(Run(argc, argv));
}
