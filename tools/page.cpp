// page.cpp: raywalk in the page (build-web/raywalk.html), on the browser backend.
//
// The same start as the window's: RAYWALK_FPS and RAYWALK_HEAP (the page's
// ?fps= and ?heap=, every byte of each value) checked before anything runs. In
// the page's test mode the key script of ?keys= is typed by pass number as
// raywalk-replay types it, with ?passes= as its --passes; a malformed script
// or pass count ends the page's program with status 2, as it ends the tool.
// The page's run for a GIF is a run in test mode whose frames go to the GIF
// writer as well. A world given to the page (a .raywalk dropped or picked,
// or the address's #world=) is unpacked and walked as raywalk --world walks it.
//
// The page hashes its frames with the browser's SHA-256 where it has one, and
// with RaywalkSha256Hex (exported to the page) where it has not.
//
// Every walk is recorded: one of the document's keys as raywalk --record
// records it (in the page's memory, /tmp/walk.keys), a played one as the
// script it played. When the walk ends, the page gets the recording and, for
// a script that is a recording (verdict.h), the verdict on this showing of it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/gif_writer.h"
#include "common/keyscript.h"
#include "common/sha256.h"
#include "common/verdict.h"
#include "main/driver.h"
#include "platform/frame_pace.h"
#include "platform/platform.h"
#include "platform/web.h"
#include "platform/web_world.h"
#include "world/bundle.h"

namespace {

// The name of the world the page was given ("#world=" or a file's), or "".
std::string givenWorld;

constexpr const char* kRecordingPath = "/tmp/walk.keys";

uint64_t framesShown = 0; // by the frame hook

// Reads the page's key script and its end pass; false (with the message
// printed) when either is malformed.
bool StartTestMode(const std::string& script, const std::string* passesText) {
    if (std::string error; !ParseKeyScript(script, WebKeyScriptName(), &error)) {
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
// A walk of the document's keys: its lines go to the recording frame by frame.
void OnFrame(uint64_t frame) {
    framesShown = frame + 1;
    if (WebHashesFrames()) {
        WebHashFrame();
    }
    if (std::string failure; !WriteRecordedLines(&failure)) {
        std::fprintf(stderr, "raywalk: %s\n", failure.c_str());
    }
}

// A byte the handler got from the document's keys: recorded, and shown to the page.
void OnKeyByte(uint64_t pass, uint8_t byte) {
    RecordByte(pass, byte);
    WebKeyByteSeen(byte);
}

void OnTestFrame(uint64_t frame) {
    framesShown = frame + 1;
    if (WebHashesFrames()) {
        WebHashFrame();
    }
    FeedKeyScript(frame);
}

// The data set the page reads from (its own, or the world it was given).
std::string DataSetHex() {
    return DataSetSha256Hex(Sys_DataFilePath("."));
}

void StartRecording() {
    std::string error;
    if (!OpenRecording(kRecordingPath, &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return;
    }
    const uint32_t fps = FramePaceRate();
    // A world the page was given is named, and the programs open it with --world.
    const std::string world =
        givenWorld.empty() ? "" : "world: " + PrintableText(givenWorld.c_str()) + "\n";
    const std::string option = givenWorld.empty() ? "--data DIR" : "--world FILE.raywalk";
    const std::string header = RecordingHeader(
        DataSetHex(), "recorded in the page (raywalk.html)\n" + world + "frame rate: " +
                          (fps == 0 ? std::string("as fast as the page could show")
                                    : std::to_string(fps) + " frames a second") +
                          " (?fps=)\nplay it: drop it on raywalk.html, or `raywalk " + option +
                          " --play FILE`; check it: `raywalk-replay " + option +
                          " --verify FILE`\n");
    if (std::string failure; !WriteRecordingHeader(header, &failure)) {
        std::fprintf(stderr, "raywalk: %s\n", failure.c_str());
    }
}

// The walk's recording, closed with what it showed.
std::string FinishedRecording() {
    SetRecordingClosingLine(RecordingClosingLine(framesShown, FrameSha256Hex()));
    if (std::string error; !FinishRecording(&error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
    }
    std::ifstream file(kRecordingPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::remove(kRecordingPath);
    return text.str();
}

// Unpacks the world the page was given, if any, and walks it instead of the
// built-in one: 0, or 1 after the message.
int OpenGivenWorld() {
    WebWorld world;
    if (!WebGivenWorld(&world)) {
        return 0;
    }
    givenWorld = world.label;
    if (world.link) {
        // base64url grows a file by a third: a link longer than that of the
        // largest world is none.
        if (world.bytes.size() > kBundleFileLimit / 3 * 4 + 4) {
            std::fprintf(stderr, "raywalk: '%s' is longer than any world's link\n",
                         PrintableText(world.label.c_str()).c_str());
            return 1;
        }
        std::string bytes;
        size_t badAt = 0;
        if (!DecodeBase64Url(world.bytes, &bytes, &badAt)) {
            std::fprintf(stderr,
                         "raywalk: '%s' is damaged: its character %zu is not one of base64url "
                         "(A-Z a-z 0-9 - _)\n",
                         PrintableText(world.label.c_str()).c_str(), badAt + 1);
            return 1;
        }
        world.bytes = std::move(bytes);
    }
    return UseWorld(world.label, world.bytes);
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
    if (!FramePaceAndHeapFromText(WebFps(), WebHeap(), &capacity)) {
        return 1;
    }
    if (OpenGivenWorld() != 0) {
        return 1;
    }
    PlatformInit(capacity);
    if (WebGifWanted()) {
        return RunForGif();
    }
    const std::string* script = WebKeyScript();
    RecordedWalk played;
    std::string dataSet;
    if (script != nullptr) {
        frameShownHook = OnTestFrame;
        played = ReadRecordedWalk();
        if (played.told) {
            dataSet = DataSetHex();
        }
    } else {
        StartRecording();
        frameShownHook = OnFrame;
        keyByteHook = OnKeyByte;
    }
    const int status = RunProgram();
    if (script == nullptr) {
        WebWalkEnded(FinishedRecording(), -1, "");
    } else if (played.told) {
        const Verdict verdict = JudgeReplay(played, dataSet, framesShown, FrameSha256Hex());
        WebWalkEnded(*script, verdict.status, verdict.text);
    } else {
        WebWalkEnded(*script, -1, "");
    }
    return status;
}
