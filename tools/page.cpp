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
// The page's workshop (web/workshop/) has a module of its own that runs no
// program: it calls the Raywalk* exports below, which hold the world being
// made (the map the page edits, and its palette and pictures), bring the
// person's own pictures into it as raywalk-assets does (and fit its palette
// to them as --fit-palette does), draw the engine's
// frame of a view of it, list the map's problems, make the maps it starts from and make its
// .raywalk. A
// walk of the edited world ("Walk it") is a walk of that .raywalk, as any
// world given to the page is walked.
//
// The page hashes its frames with the browser's SHA-256 where it has one, and
// with RaywalkSha256Hex (exported to the page) where it has not.
//
// Every walk is recorded: one of the document's keys as raywalk --record
// records it (in the page's memory, /tmp/walk.keys), a played one as the
// script it played. When the walk ends, the page gets the recording and, for
// a script that is a recording (verdict.h), the verdict on this showing of it.
//
// A played walk (a recording played, dropped or shared: not ?keys=) is
// watched: the page's controls pause it, step and jump through it, change its
// speed and hand it over to the person (RaywalkWatch), every frame shown the
// walk's own. Forward, the frames between run unseen; back, the walk goes on
// unseen from the nearest checkpoint before the frame asked for (watch.h), or,
// before the first, the page runs the walk again from its start (a new run of
// the program: the page's build catches no exceptions, and a run the browser
// holds in a turn of its own cannot be unwound from within). A walk taken over
// goes on live, recorded as the played passes up to there and then the
// person's, and that recording is the one the page gets at its end.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/gif_writer.h"
#include "common/keyscript.h"
#include "common/sha256.h"
#include "common/sound.h"
#include "common/verdict.h"
#include "common/version.h"
#include "common/watch.h"
#include "common/words.h"
#include "init/map.h"
#include "init/maprules.h"
#include "init/tables.h"
#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "page_map.h"
#include "pictures/bitmaps.h"
#include "platform/input/pad_delivery.h"
#include "platform/machine/frame_pace.h"
#include "platform/platform.h"
#include "platform/web/web.h"
#include "platform/web/web_world.h"
#include "vga/vga.h"
#include "world/bundle.h"
#include "world/dataset.h"
#include "world/files.h"
#include "world/import.h"
#include "world/mapwork.h"
#include "world/maze.h"
#include "world/palette_fit.h"
#include "world/png_reader.h"
#include "world/worldmap.h"

namespace {

// The name of the world the page was given ("#world=" or a file's), or "".
std::string givenWorld;

constexpr const char* kRecordingPath = "/tmp/walk.keys";

uint64_t endPass = 0; // test mode: the key script's, or ?passes=

uint64_t framesShown = 0; // by the frame hook
// Every frame goes into the running hash (verdict.h): for the page's own
// recording, and for a played recording that holds the hash to judge it by
// (a script without it costs nothing more a frame).
bool hashingFrames = false;

void HashFrame() {
    if (hashingFrames) {
        AddFrameToHash();
    }
}

// The page's frame hook: the map panel notes the view (page_map.h), then the
// walk's own handler does its part (the GIF's, test mode's, a watched walk's
// or a live one's).
void (*pageFrame)(uint64_t frame) = nullptr;
void OnPageFrame(uint64_t frame) {
    PageMapNoteFrame(frame);
    pageFrame(frame);
}
void UsePageFrame(void (*handler)(uint64_t frame)) {
    pageFrame = handler;
    frameShownHook = OnPageFrame;
}

// Reads the page's key script and its end pass; false (with the message
// printed) when either is malformed.
bool StartTestMode(const std::string& script, const std::string* passesText) {
    if (std::string error; !ParseKeyScript(script, WebKeyScriptName(), &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return false;
    }
    endPass = KeyScriptEndPass();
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
// frame shown also a frame of the GIF, at the scale the page asks for
// (raywalk-replay --gif-scale's: 1, the frame's own size; 2 to 8, 4:3).
void AddGifFrameAndType(uint64_t frame) {
    if (std::string error; !GifAddFrame(&error)) {
        std::fprintf(stderr, "raywalk: the GIF: %s\n", error.c_str());
    }
    WebGifProgress(frame + 1, endPass + 1);
    FeedKeyScript(frame);
}

int RunForGif(int scale) {
    if (std::string error; !GifBegin(nullptr, scale, &error)) {
        std::fprintf(stderr, "raywalk: the GIF: %s\n", error.c_str());
        return 2;
    }
    UsePageFrame(AddGifFrameAndType);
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
    HashFrame(); // for the recording's hash of every frame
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
    HashFrame(); // for the verdict
    if (WebHashesFrames()) {
        WebHashFrame();
    }
    FeedKeyScript(frame);
    if (WebStopWanted()) {
        Kbd_Deliver(kEscReleased); // the person stopped the recording being played
    }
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
    std::string text;
    ReadFileLimited(kRecordingPath, SIZE_MAX, &text);
    std::remove(kRecordingPath);
    return text;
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

// The built-in set's tables.dat, palette, pictures and bitmaps.def are made as
// the page starts, as raywalk-assets makes them, rather than carried in the
// page (the page carries world.map alone): written where the rest of the set
// is, before any run or the workshop reads it. The page's C library starts
// with a mask of 0777, under which the files written could not be read back:
// the usual one instead.
const bool tablesMade = [] {
    umask(022);
    return WriteFileBytes(kTablesFile, MakeTablesFile()) && WritePictures(".");
}();

// ---------------------------------------------------------------- the workshop

uint8_t workshopCells[kMapCells];     // the edited map, written by the page
uint32_t workshopView[kScreenBytes];  // the last view drawn, RGBA
uint8_t workshopUnreached[kMapCells]; // 1: an open cell the start does not reach
constexpr int kProblemLimit = 2 * kMapCells;
int32_t workshopProblems[4 * kProblemLimit]; // kind, column, row, value or size
std::string workshopText;

// The world's palette and pictures beside its map (empty: the built-in ones),
// and the data set they make with the built-in one: the page's own while they
// are all built-in, else written into kWorkshopDir. The live view draws from
// it, and workshopSet holds its palette and pictures as read back.
constexpr const char* kWorkshopDir = "/workshop";
constexpr size_t kPictureLimit = kScreenBytes; // the title, the largest picture, is the screen
WorldContent workshopWorld;
std::string workshopDataDir = ".";
DataSet workshopSet;
uint8_t workshopBuffer[kPictureLimit];         // a picture or a palette the page hands over
uint32_t workshopPicture[kPictureLimit];       // a picture of the set, RGBA
uint32_t workshopDropped[kPictureLimit];       // the last PNG imported, RGBA, as it was
std::vector<uint8_t> workshopImported;         // and in the world's palette
ColourError workshopImportError;               // how far it landed from the PNG
RgbImage workshopFitImages[kWallTextures + 1]; // the PNGs given for the next fitting
std::string workshopFitNames[kWallTextures + 1];
FittedSet workshopFitted;                  // the last fitting
BundleInfo workshopOpened;                 // world.json of the last .raywalk opened
std::vector<DataSetFile> workshopMembers;  // of the last bundle made
std::vector<uint32_t> workshopMemberTable; // its count, then name, bytes and size each

// A colour of the DAC as the canvas stores it: R, G, B, 255 in memory order.
uint32_t CanvasColour(uint8_t index) {
    const uint8_t* entry = &vgaDac[3 * index];
    return static_cast<uint32_t>(DacTo8Bit(entry[0])) |
           static_cast<uint32_t>(DacTo8Bit(entry[1])) << 8 |
           static_cast<uint32_t>(DacTo8Bit(entry[2])) << 16 | 0xFF000000u;
}

// An 8-bit colour as the canvas stores it.
uint32_t CanvasRgb(const uint8_t* rgb) {
    return static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8 |
           static_cast<uint32_t>(rgb[2]) << 16 | 0xFF000000u;
}

// The built-in set's files; false with the message printed when the page's
// own cannot be read.
bool WorkshopBuiltIn(std::vector<DataSetFile>* builtIn) {
    if (std::string error; !BuiltInDataSetFiles(builtIn, &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The data set of the world's palette and pictures, made and read back
// (workshopSet); false with the message printed when it cannot be.
bool UseWorkshopSet() {
    ForgetEngineViewSet(); // its files may change under the same name
    bool own = !workshopWorld.palette.empty();
    for (const std::vector<uint8_t>& picture : workshopWorld.pictures) {
        own = own || !picture.empty();
    }
    std::string dir = ".";
    if (own) {
        std::vector<DataSetFile> builtIn;
        if (!WorkshopBuiltIn(&builtIn)) {
            return false;
        }
        WorldContent content = workshopWorld;
        content.cells.assign(workshopCells, workshopCells + kMapCells);
        if (mkdir(kWorkshopDir, 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "raywalk: cannot make '%s': %s\n", kWorkshopDir,
                         std::strerror(errno));
            return false;
        }
        if (!WriteWorldFiles(kWorkshopDir, WorldFiles(content, builtIn))) {
            return false;
        }
        dir = kWorkshopDir;
    }
    DataSet set;
    if (!ReadDataSet(dir, &set)) {
        return false;
    }
    workshopDataDir = dir;
    workshopSet = std::move(set);
    return true;
}

// The world's palette as read back, 768 bytes (the set read first if need
// be); null when it cannot be read.
const uint8_t* WorkshopPalette() {
    if (workshopSet.pictures.empty() && !UseWorkshopSet()) {
        return nullptr;
    }
    return workshopSet.palette.data();
}

// An RGB picture as RGBA.
void ToCanvas(const RgbImage& image, uint32_t* out) {
    for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i) {
        out[i] = CanvasRgb(&image.rgb[3 * i]);
    }
}

// ---------------------------------------------------------------- watching a played walk
// The page's controls (RaywalkWatch): what they ask for is done after the
// frame shown, in the hold that follows it (webHoldHook), before the
// recording's keys for the next pass are typed.

// The page's own of a watched walk.
bool watchDue = false;        // a frame shown whose hold has not let it go
bool watchRestarting = false; // the page runs the walk again: this run holds for ever

// The watch bar, and the document's title as the window's for --play (every
// change with FORCE, else as the title follows frames).
void ShowWatchState(bool force) {
    const bool going = WatchGoing() || watchRestarting;
    WebWatchState(watch.shown, watch.last, watch.paused, WatchSpeedText(watch.speed), going,
                  watch.tookOver);
    if (!watch.tookOver && (force || WatchTitleDue(watch.shown, watch.paused))) {
        WebSetTitle(WatchTitle(watch.shown, watch.last, watch.paused, watch.speed));
    }
}

// The walk goes on live from the frame shown: the person's keys from the next
// pass on, recorded after the played recording's own passes up to here. What
// the recording held is let go first, so that the walk does not go on by itself.
void TakeOver(uint64_t frame) {
    webHoldHook = nullptr;
    FramePaceSetRate(watch.baseRate);
    StartRecording();
    RecordKeyScriptTyped();
    pageFrame = OnFrame;
    keyByteHook = OnKeyByte;
    if (scanCode != 0 && scanCode < 0x80) {
        const auto release = static_cast<uint8_t>(scanCode | 0x80);
        Kbd_Deliver(release);
        RecordByte(frame, release);
    }
    WebTakeOver();
    WebSetTitle(WatchLiveTitle(frame) + ", recorded in the page");
    ShowWatchState(true);
}

// The recording's keys for the pass after FRAME, and Esc's release after them
// when the person stopped the walk (Esc, WebStopWanted).
void FeedWatchedKeys(uint64_t frame) {
    FeedKeyScript(frame);
    if (WebStopWanted()) {
        Kbd_Deliver(kEscReleased);
    }
}

// On the way to a frame, unseen: how far the walk has got, in the watch bar
// and the title.
void ShowWatchProgress(uint64_t frame) {
    if (WatchProgressDue(frame)) {
        WebWatchProgress(frame, watch.target);
        WebSetTitle(WatchGoingTitle(frame, watch.target));
    }
}

// After each frame of a watched walk: on the way to a frame asked for, the
// recording's keys for the next pass at once (unseen); else the frame hashed
// where the page asks, and held (HoldWatchedFrame).
void OnWatchedFrame(uint64_t frame) {
    framesShown = frame + 1;
    HashFrame(); // the walk's every frame, unseen or shown: for the verdict
    switch (WatchAfterFrame(frame)) {
    case kWatchOnTheWay:
        ShowWatchProgress(frame);
        FeedWatchedKeys(frame);
        return;
    case kWatchArrived:
        webSilent = false;
        FramePaceRestart();
        break;
    default:
        break;
    }
    if (WebHashesFrames()) {
        WebHashFrame();
    }
    watchDue = true;
}

// The hold after a frame shown (webHoldHook): true while it stays (paused, or
// the walk being run again); the controls' requests done, then the
// recording's keys for the next pass.
bool HoldWatchedFrame() {
    if (!watchDue) {
        return false;
    }
    if (watchRestarting) {
        return true;
    }
    const uint64_t frame = watch.shown;
    int next = WatchNext();
    while (next == kWatchShot) { // the page's screenshots are its own: none is asked for here
        next = WatchNext();
    }
    switch (next) {
    case kWatchRunAgain:
        watchRestarting = true;
        WebRestartWalk(watch.target, watch.paused, watch.speed);
        return true;
    case kWatchTakeOn:
        watchDue = false;
        TakeOver(frame);
        return false;
    case kWatchHold:
        ShowWatchState(false);
        if (!WebStopWanted()) {
            return true;
        }
        break;
    default: // kWatchGoOn, from the frame shown or a checkpoint
        webSilent = watch.silent;
        if (!watch.silent) {
            ShowWatchState(false);
        }
        break;
    }
    watchDue = false;
    FeedWatchedKeys(watch.shown);
    return false;
}

// Watches the played walk, from its start or (a run again, or the page's
// #walk=...&frame=N) unseen up to the page's frame, paused there when the
// page says. False with the message printed when the frame is not one of the
// walk's.
bool StartWatch() {
    if (WebFps() == nullptr) { // the walk at its recording's rate, paced as in the window
        FramePaceSetRate(RecordedFrameRate(kFramePaceDefault));
        WebKeepPace();
    }
    const uint64_t last = KeyScriptLastFrame(endPass);
    uint64_t from = kNoFrame;
    if (const std::optional<std::string> text = WebTestSetting("frame")) {
        if (!ParsePassNumber(*text, &from) || from > last) {
            std::fprintf(stderr, "raywalk: the link's frame=%s: the walk shows frames 0 to %llu\n",
                         PrintableText(*text).c_str(), static_cast<unsigned long long>(last));
            return false;
        }
    }
    WatchBegin(last, from, WebTestSetting("paused").value_or("1") == "1");
    webSilent = watch.silent;
    if (const std::optional<std::string> text = WebTestSetting("speed")) {
        WatchSetSpeed(std::atoi(text->c_str()));
    }
    UsePageFrame(OnWatchedFrame);
    webHoldHook = HoldWatchedFrame;
    return true;
}

} // namespace

// The 4096 cells the page edits (column + 64 * row).
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* RaywalkWorkshopCells() {
    return workshopCells;
}

// The engine's frame from (x, y) facing `angle` at the darkness of `presses`
// presses of + on the edited world, as raywalk-map frame draws it: 320 x 200
// RGBA, or null (with the message printed) when it cannot be drawn.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t* RaywalkWorkshopView(int x, int y, int angle,
                                                              int presses) {
    std::string error;
    if (!DrawEngineView(workshopCells, workshopDataDir, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), static_cast<int16_t>(angle), presses, &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return nullptr;
    }
    uint32_t colours[256];
    for (int c = 0; c < 256; ++c) {
        colours[c] = CanvasColour(static_cast<uint8_t>(c));
    }
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        workshopView[i] = colours[vgaFrame[i]];
    }
    return workshopView;
}

// Picture K of the edited world (0 the title, 320 x 200; 1..16 the wall
// textures, 64 x 64) as RGBA row by row; null for another number or when the
// world's set cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t* RaywalkWorkshopPicture(int k) {
    if (k < 0 || k > kWallTextures || WorkshopPalette() == nullptr ||
        workshopSet.pictures.size() <= static_cast<size_t>(k)) {
        return nullptr;
    }
    const DataSetPicture& picture = workshopSet.pictures[static_cast<size_t>(k)];
    ToCanvas(InPalette(picture.pixels, picture.width, picture.height, workshopSet.palette.data()),
             workshopPicture);
    return workshopPicture;
}

// 64000 bytes where the page puts a picture or a palette for the calls below.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* RaywalkWorkshopBuffer() {
    return workshopBuffer;
}

// Picture K of the world becomes the buffer's (its palette indices, row by
// row) when OWN, or the built-in one; the palette the buffer's 768 bytes of
// 6-bit values when OWN, or the built-in one (K -1). RaywalkWorkshopUse makes
// the world's set of them. 0 for a number that is no picture or a palette
// value above 63.
extern "C" EMSCRIPTEN_KEEPALIVE int RaywalkWorkshopSetPicture(int k, int own) {
    if (k < -1 || k > kWallTextures) {
        return 0;
    }
    if (k == -1) {
        if (own &&
            std::any_of(workshopBuffer, workshopBuffer + 768, [](uint8_t v) { return v > 63; })) {
            return 0;
        }
        workshopWorld.palette.assign(workshopBuffer, workshopBuffer + (own ? 768 : 0));
        return 1;
    }
    const auto slot = static_cast<size_t>(k);
    const size_t size = static_cast<size_t>(BundlePictureWidth(slot)) * BundlePictureHeight(slot);
    workshopWorld.pictures[slot].assign(workshopBuffer, workshopBuffer + (own ? size : 0));
    return 1;
}

// The world's own picture K (its palette indices) or palette (K -1), or null
// when it is the built-in one.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* RaywalkWorkshopOwnPicture(int k) {
    if (k < -1 || k > kWallTextures) {
        return nullptr;
    }
    const std::vector<uint8_t>& own =
        k == -1 ? workshopWorld.palette : workshopWorld.pictures[static_cast<size_t>(k)];
    return own.empty() ? nullptr : own.data();
}

// The world's set made of its palette and pictures as they now stand, for the
// views and pictures after: 1, or 0 with the message printed.
extern "C" EMSCRIPTEN_KEEPALIVE int RaywalkWorkshopUse() {
    return UseWorkshopSet() ? 1 : 0;
}

// The PNG of `size` bytes at `png`, named `label` (UTF-8), for picture K, as
// raywalk-assets --texture K (or --title for 0) takes it: decoded at the
// picture's size and brought into the world's palette (with ordered
// dithering when DITHER). "" when it is, with RaywalkWorkshopImported its
// palette indices, RaywalkWorkshopDropped the picture as decoded (RGBA), and
// RaywalkWorkshopImportOff and RaywalkWorkshopImportFar how far the one lands
// from the other; else why not, as the importer says it ("'LABEL': ...").
// The world is not changed either way.
extern "C" EMSCRIPTEN_KEEPALIVE const char*
RaywalkWorkshopImport(int k, const uint8_t* png, uint32_t size, int dither, const char* label) {
    static std::string message;
    const std::string name = "'" + PrintableText(label) + "'";
    const uint8_t* palette = WorkshopPalette();
    std::string error;
    RgbImage image;
    if (k < 0 || k > kWallTextures || palette == nullptr) {
        message = "raywalk: there is no picture " + std::to_string(k) + " to bring " + name + " in";
    } else if (size > kPngFileLimit) {
        message = name + " is too long (more than " + std::to_string(kPngFileLimit) + " bytes)";
    } else if (const auto slot = static_cast<size_t>(k);
               !DecodePng(png, size, BundlePictureWidth(slot), BundlePictureHeight(slot), &image,
                          &error)) {
        message = name + ": " + error;
    } else {
        ToCanvas(image, workshopDropped);
        workshopImported =
            ImportPicture(image, palette, k == 0 ? AllIndices() : TextureIndices(), dither != 0);
        workshopImportError = MeasureColourError(image, workshopImported, palette);
        message.clear();
    }
    return message.c_str();
}
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* RaywalkWorkshopImported() {
    return workshopImported.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t* RaywalkWorkshopDropped() {
    return workshopDropped;
}
// How far the picture last brought in landed from its PNG: the mean colour of
// its worst 8 x 8 block off by so many 8-bit RGB units (rounded); and whether
// that is far (LandsFar: 1, a fitting of the palette is worth it; else 0).
extern "C" EMSCRIPTEN_KEEPALIVE int RaywalkWorkshopImportOff() {
    return static_cast<int>(workshopImportError.region + 0.5);
}
extern "C" EMSCRIPTEN_KEEPALIVE int RaywalkWorkshopImportFar() {
    return LandsFar(workshopImportError) ? 1 : 0;
}

// Picture K (0 the title, 1..16 the wall textures) for the next fitting is
// the PNG named `label` (UTF-8) that `rgba` holds as decoded (RGBA row by row
// at the picture's size, as RaywalkWorkshopDropped gives it): raywalk-assets'
// --texture K (or --title) with --fit-palette. 0 for a number that is no picture.
extern "C" EMSCRIPTEN_KEEPALIVE int RaywalkWorkshopFitPicture(int k, const uint32_t* rgba,
                                                              const char* label) {
    if (k < 0 || k > kWallTextures || rgba == nullptr) {
        return 0;
    }
    const auto slot = static_cast<size_t>(k);
    RgbImage& image = workshopFitImages[slot];
    image.width = BundlePictureWidth(slot);
    image.height = BundlePictureHeight(slot);
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    image.rgb.resize(3 * pixels);
    for (size_t i = 0; i < pixels; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            image.rgb[3 * i + c] = static_cast<uint8_t>(rgba[i] >> (8 * c));
        }
    }
    workshopFitNames[slot] = PrintableText(label);
    return 1;
}

// The world's palette fitted to its pictures as raywalk-assets --fit-palette
// fits a data set's (with --dither when DITHER): the PNGs given with
// RaywalkWorkshopFitPicture as decoded, every other picture as the world has
// it. Its account of each picture (DescribeFit's), with RaywalkWorkshopFitted
// the palette and the pictures made; null (with the message printed) when the
// world's set cannot be read. The PNGs given are let go; the world is not changed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* RaywalkWorkshopFit(int dither) {
    FitSet set;
    constexpr auto kSlots = static_cast<size_t>(kWallTextures + 1);
    if (WorkshopPalette() != nullptr && workshopSet.pictures.size() == kSlots) {
        set.palette = workshopSet.palette;
        for (size_t k = 0; k < kSlots; ++k) {
            const DataSetPicture& picture = workshopSet.pictures[k];
            const bool own = !workshopFitImages[k].rgb.empty();
            set.pictures.push_back(
                FitPicture{picture.name + (own ? " (" + workshopFitNames[k] + ")" : ""),
                           workshopFitImages[k], k > 0});
            set.pixels.push_back(picture.pixels);
            set.own.push_back(own);
        }
    }
    for (RgbImage& image : workshopFitImages) {
        image = RgbImage{};
    }
    if (set.pictures.empty()) {
        return nullptr;
    }
    workshopFitted = FitSetPalette(std::move(set), dither != 0);
    return workshopFitted.report.c_str();
}
// The last fitting's palette (K -1, 768 bytes) or picture K (its palette
// indices); null before any.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* RaywalkWorkshopFitted(int k) {
    if (k < -1 || k > kWallTextures || workshopFitted.pixels.empty()) {
        return nullptr;
    }
    return k == -1 ? workshopFitted.palette.data()
                   : workshopFitted.pixels[static_cast<size_t>(k)].data();
}

// The edited map's problems (init/maprules.h: kind 0 no wall number, 1 an
// open border cell, 2 a solid start, each with its cell and value), then its
// open cells the start does not reach (kind 3: a region's first cell and its
// size), four numbers each in RaywalkWorkshopProblemTable; returns how many.
// RaywalkWorkshopUnreached marks the unreached cells.
extern "C" EMSCRIPTEN_KEEPALIVE int RaywalkWorkshopProblems() {
    static MapProblem found[kProblemLimit];
    const int count = std::min(FindMapProblems(workshopCells, found, kProblemLimit), kProblemLimit);
    int n = 0;
    for (int i = 0; i < count; ++i, ++n) {
        int32_t* entry = &workshopProblems[4 * n];
        entry[0] = static_cast<int32_t>(found[i].fault);
        entry[1] = found[i].column;
        entry[2] = found[i].row;
        entry[3] = found[i].value;
    }
    std::vector<int> regionOfCell;
    for (const UnreachableRegion& region : FindUnreachableRegions(workshopCells, &regionOfCell)) {
        if (n == kProblemLimit) {
            break;
        }
        int32_t* entry = &workshopProblems[4 * n++];
        entry[0] = 3;
        entry[1] = region.first % kMapSide;
        entry[2] = region.first / kMapSide;
        entry[3] = region.size;
    }
    for (int i = 0; i < kMapCells; ++i) {
        workshopUnreached[i] = regionOfCell[static_cast<size_t>(i)] >= 0 ? 1 : 0;
    }
    return n;
}
extern "C" EMSCRIPTEN_KEEPALIVE int32_t* RaywalkWorkshopProblemTable() {
    return workshopProblems;
}
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* RaywalkWorkshopUnreached() {
    return workshopUnreached;
}

// The data set's own map into the cells, read as the program reads it.
extern "C" EMSCRIPTEN_KEEPALIVE void RaywalkWorkshopDefaultMap() {
    PlatformInit(kFarHeapDefault);
    ResetMap();
    ReadMap(kMapFile);
    std::memcpy(workshopCells, map, kMapCells);
}

// The maze of the seed SEED (its decimal digits, as raywalk-map maze --seed
// takes them) into the cells: 1, or 0 (with the message printed, the cells as
// they were) when SEED is none.
extern "C" EMSCRIPTEN_KEEPALIVE int RaywalkWorkshopMaze(const char* seed) {
    uint32_t value = 0;
    if (std::string why; !ParseMazeSeed(seed, &value, &why)) {
        std::fprintf(stderr, "raywalk: %s\n", why.c_str());
        return 0;
    }
    MakeMaze(value, workshopCells);
    return 1;
}

// The name of wall texture `wall` (1..16) as the data set's bitmaps.def gives
// it (its 3rd to 18th names), or "".
extern "C" EMSCRIPTEN_KEEPALIVE const char* RaywalkWorkshopTextureName(int wall) {
    static std::string name;
    name.clear();
    if (std::string def;
        wall > -2 && ReadFileLimited(Sys_DataFilePath(kBitmapsFile), SIZE_MAX, &def)) {
        const std::vector<std::string> words = TextWords(def, static_cast<size_t>(wall) + 2);
        if (words.size() == static_cast<size_t>(wall) + 2) {
            name = words.back();
        }
    }
    return name.c_str();
}

// The reason of a problem of kind 0, 1 or 2, as the loader's message ends.
extern "C" EMSCRIPTEN_KEEPALIVE const char* RaywalkWorkshopFaultReason(int kind) {
    return MapFaultReason(static_cast<MapFault>(kind));
}

// The members of the .raywalk of the edited world named NAME, by AUTHOR, with
// DESCRIPTION (UTF-8 each; null as empty), as raywalk-assets --bundle makes
// them (bundle.h): a table of their count, then for each the addresses of its
// name (NUL-terminated) and bytes and its size; null (with the message
// printed) when the map is not usable or the world's set cannot be made. The
// page zips them.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t*
RaywalkWorkshopBundle(const char* name, const char* author, const char* description) {
    std::vector<DataSetFile> builtIn;
    if (!WorkshopBuiltIn(&builtIn)) {
        return nullptr;
    }
    MapFile edited;
    edited.path = "the workshop's map";
    edited.cells.assign(workshopCells, workshopCells + kMapCells);
    edited.known.assign(kMapCells, true);
    if (MapProblem problem; FindMapProblems(workshopCells, &problem, 1) != 0) {
        std::fprintf(stderr, "raywalk: the map is not usable\n");
        return nullptr;
    }
    std::vector<std::string> names(kWallTextures + 1);
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        names[static_cast<size_t>(wall)] = BundlePictureName(builtIn, static_cast<size_t>(wall));
        names[static_cast<size_t>(wall)].resize(names[static_cast<size_t>(wall)].size() - 4);
    }
    std::string text;
    if (!MapText(edited, names, "The world's map as a text map", "the world", &text)) {
        std::fprintf(stderr, "raywalk: the map holds too many values for a legend\n");
        return nullptr;
    }
    WorldContent content = workshopWorld;
    content.cells = edited.cells;
    BundleInfo info;
    info.name = name != nullptr ? name : "";
    info.author = author != nullptr ? author : "";
    info.description = description != nullptr ? description : "";
    workshopMembers = BundleMembers(content, text, builtIn, &info);
    if (workshopMembers.empty()) {
        std::fprintf(stderr, "raywalk: the world's pictures cannot be made PNG files\n");
        return nullptr;
    }
    workshopMemberTable.assign(1, static_cast<uint32_t>(workshopMembers.size()));
    for (const DataSetFile& member : workshopMembers) {
        workshopMemberTable.push_back(
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(member.name.c_str())));
        workshopMemberTable.push_back(
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(member.bytes.data())));
        workshopMemberTable.push_back(static_cast<uint32_t>(member.bytes.size()));
    }
    return workshopMemberTable.data();
}

// Opens the .raywalk of `size` bytes at `bytes`, named `label` (UTF-8), into
// the edited world: its map into the cells, its palette and pictures as the
// world's. 1, or 0 (with the message printed, the world as it was) when it is
// no sound world; RaywalkWorkshopOpened then gives what its world.json says.
extern "C" EMSCRIPTEN_KEEPALIVE int RaywalkWorkshopOpenBundle(const uint8_t* bytes, uint32_t size,
                                                              const char* label) {
    std::vector<DataSetFile> files;
    BundleInfo info;
    WorldContent content;
    std::string error;
    if (!UnpackBundle(label, std::string(reinterpret_cast<const char*>(bytes), size), &files, &info,
                      &error, &content)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return 0;
    }
    const WorldContent before = workshopWorld;
    uint8_t cells[kMapCells];
    std::memcpy(cells, workshopCells, kMapCells);
    std::memcpy(workshopCells, content.cells.data(), kMapCells);
    workshopWorld.palette = content.palette;
    workshopWorld.pictures = content.pictures;
    if (!UseWorkshopSet()) {
        workshopWorld = before;
        std::memcpy(workshopCells, cells, kMapCells);
        UseWorkshopSet();
        return 0;
    }
    workshopOpened = info;
    return 1;
}

// Of the world last opened (RaywalkWorkshopOpenBundle), what its world.json
// says: FIELD 0 its name, 1 its author, 2 its description (UTF-8, perhaps
// empty; null for another field).
extern "C" EMSCRIPTEN_KEEPALIVE const char* RaywalkWorkshopOpened(int field) {
    return field == 0   ? workshopOpened.name.c_str()
           : field == 1 ? workshopOpened.author.c_str()
           : field == 2 ? workshopOpened.description.c_str()
                        : nullptr;
}

// The edited map as world.map (NUL-terminated text).
extern "C" EMSCRIPTEN_KEEPALIVE const char* RaywalkWorkshopMapText() {
    const std::vector<uint8_t> bytes =
        WorldMapBytes(std::vector<uint8_t>(workshopCells, workshopCells + kMapCells));
    workshopText.assign(bytes.begin(), bytes.end());
    return workshopText.c_str();
}

// Whether a game controller's stick direction or trigger, `held` until now,
// is held at `value` (how far along its direction, on SDL's scale), by the
// walk's thresholds: the workshop's controller moves its cursor and viewpoint
// as a walk's does.
extern "C" EMSCRIPTEN_KEEPALIVE int RaywalkWorkshopPadHeld(int held, int value) {
    return PadAxisHeld(held != 0, value) ? 1 : 0;
}

// One of the page's controls for the walk watched (a WatchCommand; FRAME for
// kWatchSeek), while the program waits for the browser's turn.
extern "C" EMSCRIPTEN_KEEPALIVE void RaywalkWatch(int command, double frame) {
    if (watchRestarting || command == kWatchScreenshot || !(frame >= 0.0) ||
        frame > static_cast<double>(kMaxPassNumber)) {
        return;
    }
    if (WatchCommand(command, static_cast<uint64_t>(frame)) == kWatchChanged) {
        ShowWatchState(true);
    }
}

// The walk by ear: every frame's sound made and handed to the page, which
// plays it while the person has it on (web/page/sound.js). From the first
// frame to the program's end the world is there to say where one is.
static bool soundWalking = false;
static void OnFrameSound(uint64_t frame) {
    soundWalking = true;
    SoundFrame(frame);
    WebPlaySound(soundSamples, soundSampleCount);
}

// The sound's volume (0 to 100) and sweeps a second (1 to 8), from the page's
// settings before each walk.
extern "C" EMSCRIPTEN_KEEPALIVE void RaywalkSoundSettings(int volume, int rhythm) {
    soundVolume = std::clamp(volume, 0, 100);
    soundRhythm = std::clamp(rhythm, 1, kSoundRhythmMax);
}

// Where the player is, in words (common/sound.h), for the page's live region
// ("" when no walk is under way); valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* RaywalkWhereAmI() {
    static std::string words;
    words = soundWalking ? SoundWhereAmI() : "";
    return words.c_str();
}

// The SHA-256 of `size` bytes at `data` as 64 lower-case hex digits and a NUL
// at `hex`. Called by the page (web/page/frames.js) with a frame's RGB rows.
extern "C" EMSCRIPTEN_KEEPALIVE void RaywalkSha256Hex(const uint8_t* data, uint32_t size,
                                                      char* hex) {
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
    if (const int scale = WebGifScale(); scale != 0) {
        return RunForGif(scale);
    }
    SoundReset();
    frameSoundHook = OnFrameSound;
    const std::string* script = WebKeyScript();
    RecordedWalk played;
    std::string dataSet;
    if (script != nullptr) {
        UsePageFrame(OnTestFrame);
        played = ReadRecordedWalk();
        if (played.told) {
            dataSet = DataSetHex();
        }
        if (WebTestSetting("watch") && !StartWatch()) {
            return 2;
        }
    } else {
        StartRecording();
        UsePageFrame(OnFrame);
        keyByteHook = OnKeyByte;
    }
    hashingFrames = script == nullptr || !played.frameHashes.empty();
    StartFramesHash();
    const int status = RunProgram();
    soundWalking = false;
    if (script == nullptr || watch.tookOver) {
        WebWalkEnded(FinishedRecording(), -1, "");
    } else if (played.told) {
        const Verdict verdict = JudgeReplay(played, dataSet, framesShown, FrameSha256Hex());
        WebWalkEnded(*script, verdict.status, verdict.text);
    } else {
        WebWalkEnded(*script, -1, "");
    }
    return status;
}
