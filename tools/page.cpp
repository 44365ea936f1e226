// page.cpp: raywalk in the page (build-web/raywalk.html), on the browser backend.
//
// The same start as the window's: RAYWALK_FPS and RAYWALK_HEAP (the page's
// ?fps= and ?heap=) checked before anything runs. In the page's test mode the
// key script of ?keys= is typed by pass number as raywalk-replay types it,
// with ?passes= as its --passes; a malformed script or pass count ends the
// page's program with status 2, as it ends the tool. The page's run for a GIF
// is a run in test mode whose frames go to the GIF writer as well.
//
// The page hashes its frames with the browser's SHA-256 where it has one, and
// with RaywalkSha256Hex (exported to the page) where it has not.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/gif_writer.h"
#include "common/keyscript.h"
#include "common/sha256.h"
#include "main/driver.h"
#include "platform/frame_pace.h"
#include "platform/platform.h"
#include "platform/web.h"

namespace {

// Reads the page's key script and its end pass; false (with the message
// printed) when either is malformed.
bool StartTestMode(const std::string& script, const std::string* passesText) {
    if (std::string error; !ParseKeyScript(script, "?keys=", &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return false;
    }
    uint64_t endPass = KeyScriptEndPass();
    if (passesText != nullptr && !ParsePassNumber(*passesText, &endPass)) {
        std::fprintf(stderr, "raywalk: ?passes=: '%s' is not a number of passes (0 to %llu)\n",
                     PrintableText(*passesText).c_str(),
                     static_cast<unsigned long long>(kMaxPassNumber));
        return false;
    }
    StartKeyScript(endPass);
    return true;
}

// The page's run for "Save as GIF": the walk of the key script again, every
// frame shown also a frame of the GIF (at the frame's own size).
void AddGifFrameAndType(uint64_t frame) {
    if (std::string error; !GifAddFrame(&error)) {
        std::fprintf(stderr, "raywalk: the GIF: %s\n", error.c_str());
    }
    FeedKeyScript(frame);
}

int RunForGif() {
    if (std::string error; !GifBegin(nullptr, 1, &error)) {
        std::fprintf(stderr, "raywalk: the GIF: %s\n", error.c_str());
        return 2;
    }
    frameShownHook = AddGifFrameAndType;
    const int status = RunProgram();
    if (std::string error; !GifEnd(&error)) {
        std::fprintf(stderr, "raywalk: the GIF: %s\n", error.c_str());
    }
    return status;
}

// Where the page asks for them (WebHashesFrames), every frame shown is
// hashed; in test mode the script types after it.
void OnFrame(uint64_t) {
    WebHashFrame();
}

void OnTestFrame(uint64_t frame) {
    WebHashFrame();
    FeedKeyScript(frame);
}

} // namespace

// The SHA-256 of `size` bytes at `data` as 64 lower-case hex digits and a NUL
// at `hex`. Called by the page (web/shell.html) with a frame's RGB rows.
extern "C" void RaywalkSha256Hex(const uint8_t* data, uint32_t size, char* hex) {
    const std::string digits = Sha256Hex(Sha256(data, size));
    std::memcpy(hex, digits.c_str(), digits.size() + 1);
}

int main() {
    if (const std::string* script = WebKeyScript(); script != nullptr) {
        if (!StartTestMode(*script, WebPasses())) {
            return 2;
        }
    }
    uint32_t capacity = 0;
    if (!FramePaceAndHeapFromEnv(&capacity)) {
        return 1;
    }
    PlatformInit(capacity);
    keyByteHook = WebRecordByte;
    if (WebGifWanted()) {
        return RunForGif();
    }
    if (WebKeyScript() != nullptr) {
        frameShownHook = WebHashesFrames() ? OnTestFrame : FeedKeyScript;
    } else if (WebHashesFrames()) {
        frameShownHook = OnFrame;
    }
    return RunProgram();
}
