// raywalk.cpp: the program in an SDL2 window.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "common/cli.h"
#include "common/data_dir.h"
#include "common/keyscript.h"
#include "main/driver.h"
#include "platform/frame_pace.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

void OnRecordedFrame(uint64_t) {
    FlushRecordingEachSecond();
}

// What made the recording, as its opening comment.
std::string RecordingHeader() {
    const std::time_t now = std::time(nullptr);
    char date[32] = "?";
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    const std::string data = DataDirectoryInUse();
    const uint32_t fps = FramePaceRate();
    return std::string("raywalk ") + kRaywalkVersion + " key script, recorded " + date +
           "\ndata directory: " + data + "\nframe rate: " +
           (fps == 0 ? std::string("as fast as the window could show")
                     : std::to_string(fps) + " frames a second") +
           " (RAYWALK_FPS)\nplay it: `raywalk --data DIR --play FILE` or "
           "`raywalk-replay --data DIR FILE`\n";
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Walk through a 64 x 64 grid world, drawn by ray casting.", "raywalk"};
    SetUpCommandLine(app);
    app.footer("Keys: Up/Down walk, Left/Right turn, + / - (or keypad + / -) lighten and darken\n"
               "the view, Esc quits (on release), Alt+Enter fullscreen, F12 screenshot.\n\n"
               "Environment: RAYWALK_FPS, at most this many frames a second (0 to " +
               std::to_string(kFramePaceMax) + ", default\n" + std::to_string(kFramePaceDefault) +
               ", 0 as fast as possible); RAYWALK_HEAP, the far heap in bytes (default " +
               std::to_string(kFarHeapDefault) + ").");
    std::string dataDir;
    app.add_option("--data", dataDir, kDataOptionHelp)->type_name("DIR");
    std::string recordPath;
    std::string playPath;
    CLI::Option* record =
        app.add_option("--record", recordPath,
                       "Record the walk in FILE, a key script (never written over)")
            ->type_name("FILE");
    app.add_option("--play", playPath, "Play the key script FILE in the window")
        ->type_name("FILE")
        ->excludes(record);
    if (const int status = ParseCommandLine(app, argc, argv); status >= 0) {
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
        windowFrameHook = FeedKeyScript;
        windowPlayback = true;
    }
    if (!recordPath.empty()) {
        WriteRecordingHeader(RecordingHeader());
        windowFrameHook = OnRecordedFrame;
        windowByteHook = RecordByte;
        std::atexit(AbandonRecording); // a start-up failure leaves no empty recording
    }
    const int status = RunProgram();
    if (!FinishRecording(&error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return 1;
    }
    return status;
}
