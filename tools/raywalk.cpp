// raywalk.cpp: the program in an SDL2 window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/data_dir.h"
#include "common/keyscript.h"
#include "common/settings.h"
#include "common/verdict.h"
#include "main/driver.h"
#include "platform/frame_pace.h"
#include "platform/key_bindings.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

// The frames shown so far: the walk's account at its end (verdict.h).
uint64_t framesShown = 0;

// Each frame's lines go to the recording; a recording that stops says so at
// once, and the walk goes on.
void OnRecordedFrame(uint64_t frame) {
    framesShown = frame + 1;
    if (std::string failure; !WriteRecordedLines(&failure)) {
        WindowNotice(failure);
    }
}

// What made the recording, as its opening comment.
std::string RecordingHeaderText(const std::string& dataSet) {
    const std::string data = DataDirectoryInUse();
    const uint32_t fps = FramePaceRate();
    return RecordingHeader(
        dataSet, "data directory: " + data + "\nframe rate: " +
                     (fps == 0 ? std::string("as fast as the window could show")
                               : std::to_string(fps) + " frames a second") +
                     " (RAYWALK_FPS)\nplay it: `raywalk --data DIR --play FILE` or "
                     "`raywalk-replay --data DIR FILE`; check it: `raywalk-replay --data DIR "
                     "--verify FILE`\n");
}

// --play of a recording: its account, and the verdict on this showing of it,
// given once, as the window closes at the end of the walk.
RecordedWalk playedWalk;
std::string playedDataSet;
std::string verdictText;

void OnPlayedFrame(uint64_t frame) {
    framesShown = frame + 1;
    FeedKeyScript(frame);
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
    return 0;
}

// The window's size, place and fullscreen state as it closed, written into
// the settings file with the person's other lines kept; not when this run's
// window was set on the command line.
void RememberWindow(SettingsFile* file, const CommandLineSettings& given) {
    if (!windowWasOpen || file->path.empty() || given.fullscreen || !given.window.empty()) {
        return;
    }
    const SettingsFile before = *file;
    StoreWindowPlace(file, windowSettings);
    bool changed = before.lines.size() != file->lines.size();
    for (size_t i = 0; !changed && i < file->lines.size(); ++i) {
        changed = before.lines[i].text != file->lines[i].text;
    }
    std::string error;
    if (changed && !WriteSettingsFile(*file, &error)) {
        std::fprintf(stderr, "raywalk: cannot keep the window's place: %s\n", error.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Walk through a 64 x 64 grid world, drawn by ray casting.", "raywalk"};
    SetUpCommandLine(app);
    app.footer(
        "Keys: Up/Down (or W/S) walk, Left/Right (or A/D) turn, + / - (or keypad + / -)\n"
        "lighten and darken the view, Esc quits (on release), Alt+Enter fullscreen, F12\n"
        "screenshot. Each can be changed: --key-COMMAND=KEY,KEY... (or key-COMMAND = ...\n"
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
    std::string recordPath;
    std::string playPath;
    CLI::Option* record =
        app.add_option("--record", recordPath,
                       "Record the walk in FILE, a key script (never written over; -: standard "
                       "output, the report then on standard error)")
            ->type_name("FILE")
            ->check(kNonEmpty);
    app.add_option("--play", playPath, "Play the key script FILE in the window (-: standard input)")
        ->type_name("FILE")
        ->check(kNonEmpty)
        ->excludes(record);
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
    uint32_t capacity = 0;
    if (!FramePaceAndHeapFromEnv(&capacity)) {
        return 1;
    }
    if (const int status = UseDataDirectory(dataDir, 1); status != 0) {
        return status;
    }
    if (!recordPath.empty() && !OpenRecording(recordPath, &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return 1;
    }
    PlatformInit(capacity);
    if (!playPath.empty()) {
        StartKeyScript(KeyScriptEndPass());
        frameShownHook = OnPlayedFrame;
        windowPlayback = true;
        playedWalk = ReadRecordedWalk();
        if (playedWalk.told) {
            playedDataSet = DataSetSha256Hex(DataDirectoryInUse());
            windowEndTitle = PlayVerdict;
        }
    }
    if (!recordPath.empty()) {
        if (std::string failure; !WriteRecordingHeader(
                RecordingHeaderText(DataSetSha256Hex(DataDirectoryInUse())), &failure)) {
            WindowNotice(failure);
        }
        frameShownHook = OnRecordedFrame;
        keyByteHook = RecordByte;
        std::atexit(AbandonRecording); // a start-up failure leaves no empty recording
    }
    const int status = RunProgram();
    RememberWindow(&settingsFile, given);
    if (!verdictText.empty()) {
        std::fprintf(stderr, "raywalk: %s\n", verdictText.c_str());
    }
    if (!recordPath.empty()) {
        SetRecordingClosingLine(RecordingClosingLine(framesShown, FrameSha256Hex()));
    }
    if (!FinishRecording(&error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return 1;
    }
    return status;
}
