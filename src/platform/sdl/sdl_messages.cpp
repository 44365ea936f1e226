// sdl_messages.cpp: the window program's failures for a person who has no
// terminal (started from the desktop's menu): a start-up failure and the
// assertion stop shown in a message box as well as on standard error.
//
// The box is shown only when standard error is not a terminal (a terminal
// shows the message already) and SDL_VIDEODRIVER is not dummy or offscreen
// (no one would see it, and an X11 box waits until it is dismissed). Then
// standard output and standard error are kept as they were but pass through
// streams of this file, which keep the first few KiB of what was printed:
// the box shows that, the message the program printed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/window.h"

namespace {

constexpr size_t kKeptBytes = 4096;
std::string printed; // the start of what went to standard output and standard error
bool boxWanted = false;

// A stream's write: everything to its file descriptor, the start kept.
ssize_t PassThrough(void* cookie, const char* data, size_t size) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
    if (printed.size() < kKeptBytes) {
        printed.append(data,
                       size < kKeptBytes - printed.size() ? size : kKeptBytes - printed.size());
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0) {
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

FILE* PassingStream(int fd, int buffering) {
    cookie_io_functions_t functions{};
    functions.write = PassThrough;
    FILE* stream = fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "w", functions);
    if (stream != nullptr) {
        std::setvbuf(stream, nullptr, buffering, buffering == _IONBF ? 0 : BUFSIZ);
    }
    return stream;
}

void ShowBox(const char* title, std::string text) {
    const size_t start = text.find_first_not_of(" \r\n");
    text = start == std::string::npos ? std::string() : text.substr(start);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        text = "raywalk stopped before it could start.";
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text.c_str(), nullptr);
}

// A start-up failure (an end with a status other than 0 before the first
// frame was shown), or the assertion stop at any time.
void OnExit(int status, const char* report) {
    if (!boxWanted) {
        return;
    }
    boxWanted = false; // one box, whatever follows
    if (report != nullptr) {
        ShowBox("raywalk: stopped", report);
    } else if (status != 0 && FramesShown() == 0) {
        std::fflush(nullptr);
        ShowBox("raywalk: cannot start", printed);
    }
}

} // namespace

void WindowCaptureMessages() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    boxWanted = isatty(STDERR_FILENO) == 0 &&
                !(driver != nullptr &&
                  (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0));
    if (!boxWanted) {
        return;
    }
    FILE* out = PassingStream(STDOUT_FILENO, isatty(STDOUT_FILENO) != 0 ? _IOLBF : _IOFBF);
    FILE* err = PassingStream(STDERR_FILENO, _IONBF);
    if (out == nullptr || err == nullptr) {
        boxWanted = false;
        return;
    }
    std::fflush(stdout);
    stdout = out;
    stderr = err;
    exitNotice = OnExit;
}

int WindowExit(int status) {
    OnExit(status, nullptr);
    return status;
}
