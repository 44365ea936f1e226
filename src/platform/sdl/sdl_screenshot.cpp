// sdl_screenshot.cpp: the window's screenshots (F12, a controller's button):
// the frame on screen as raywalk-0001.png, 0002, ... in the current
// directory, never written over, named on standard error and in the title;
// a screenshot that cannot be written says why in both places as well.
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/window.h"

namespace {

int nextScreenshot = 1;
// A screenshot is of a frame the program showed: one asked for before the
// first (during the title picture) is taken when the first is shown.
bool screenshotPending = false;

// raywalk-0001.png, 0002, ...: the first name that does not exist yet, claimed
// with O_EXCL so that no file is ever written over.
void Screenshot() {
    for (; nextScreenshot <= 9999; ++nextScreenshot) {
        char name[32];
        std::snprintf(name, sizeof name, "raywalk-%04d.png", nextScreenshot);
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            WindowNotice(std::string("cannot write '") + name + "': " + std::strerror(errno));
            return;
        }
        close(fd);
        ++nextScreenshot;
        if (!WriteFramePng(name, windowSettings.scaledScreenshots)) { // says why on stderr
            const int error = errno;
            unlink(name);
            SdlTitleNotice(std::string("cannot write '") + name + "'" +
                           (error != 0 ? std::string(": ") + std::strerror(error) : ""));
            return;
        }
        char directory[PATH_MAX];
        std::fprintf(stderr, "raywalk: screenshot %s/%s\n",
                     getcwd(directory, sizeof directory) != nullptr ? directory : ".", name);
        SdlTitleNotice(std::string("screenshot ") + name);
        return;
    }
    WindowNotice("no free screenshot name left (raywalk-9999.png exists)");
}

} // namespace

void SdlRequestScreenshot() {
    if (FramesShown() == 0) {
        screenshotPending = true;
    } else {
        Screenshot();
    }
}

void SdlTakePendingScreenshot() {
    if (screenshotPending) {
        screenshotPending = false;
        Screenshot();
    }
}

void SdlScreenshotReset() {
    screenshotPending = false;
    nextScreenshot = 1;
}
