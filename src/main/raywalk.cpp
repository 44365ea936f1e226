// raywalk.cpp: the program in an SDL2 window.
#include "cli.h"
#include "data_dir.h"
#include "main/driver.h"
#include "platform/platform.h"
#include "platform/window.h"

// Goes through the start in a fixed order: command line, environment settings, data directory,
// platform, then the engine through RunProgram. Each step before PlatformInit can end the start
// with its own exit status, so a refused start never reaches the platform or the engine.
int main(int argc, char** argv) {
    CLI::App app{"Walk through a 64 x 64 grid world, drawn by ray casting.", "raywalk"};
    SetUpCommandLine(app);
    app.footer("Keys: Up/Down walk, Left/Right turn, + / - (or keypad + / -) lighten and darken\n"
               "the view, Esc quits (on release), Alt+Enter fullscreen, F12 screenshot.");
    std::string dataDir;
    app.add_option("--data", dataDir,
                   "Read the data set from DIR (default: the current directory when it holds "
                   "tables.dat, else the installed data set)")
        ->type_name("DIR");
    // A negative status means carry on; 0 also returns here, so a command line that is answered
    // successfully still ends the program.
    if (const int status = ParseCommandLine(app, argc, argv); status >= 0) {
        return status;
    }
    // Both settings are checked before anything runs; either one malformed stops the start.
    const bool paceOk = WindowPaceFromEnv();
    uint32_t capacity = 0;
    const bool heapOk = FarHeapCapacityFromEnv(&capacity);
    if (!paceOk || !heapOk) {
        return 1;
    }
    if (const int status = UseDataDirectory(dataDir, 1); status != 0) {
        return status;
    }
    PlatformInit(capacity);
    return RunProgram();
}
