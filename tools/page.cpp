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
// The page's workshop (web/workshop.js) has a module of its own that runs no
// program: it calls the Raywalk* exports below, which draw the engine's frame
// of a view of the edited map, list the map's problems and give its world.map.
// A walk of the edited world ("Walk it") is a run whose settings carry that
// world.map, written over the data set's before the program starts.
//
// The page hashes its frames with the browser's SHA-256 where it has one, and
// with RaywalkSha256Hex (exported to the page) where it has not.
//
// Every walk is recorded: one of the document's keys as raywalk --record
// records it (in the page's memory, /tmp/walk.keys), a played one as the
// script it played. When the walk ends, the page gets the recording and, for
// a script that is a recording (verdict.h), the verdict on this showing of it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/gif_writer.h"
#include "common/keyscript.h"
#include "common/sha256.h"
#include "common/verdict.h"
#include "common/version.h"
#include "init/map.h"
#include "init/maprules.h"
#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "pictures/bitmaps.h"
#include "platform/frame_pace.h"
#include "platform/platform.h"
#include "platform/web.h"
#include "platform/web_world.h"
#include "vga/vga.h"
#include "world/bundle.h"
#include "world/mapwork.h"
#include "world/worldmap.h"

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

// ---------------------------------------------------------------- the workshop

uint8_t workshopCells[kMapCells];    // the edited map, written by the page
uint32_t workshopView[kScreenBytes]; // the last view drawn, RGBA
uint32_t workshopTexture[kTextureSide * kTextureSide];
uint8_t workshopUnreached[kMapCells]; // 1: an open cell the start does not reach
constexpr int kProblemLimit = 2 * kMapCells;
int32_t workshopProblems[4 * kProblemLimit]; // kind, column, row, value or size
std::string workshopText;

// A colour of the DAC as the canvas stores it: R, G, B, 255 in memory order.
uint32_t CanvasColour(uint8_t index) {
    const uint8_t* entry = &vgaDac[3 * index];
    return static_cast<uint32_t>(DacTo8Bit(entry[0])) |
           static_cast<uint32_t>(DacTo8Bit(entry[1])) << 8 |
           static_cast<uint32_t>(DacTo8Bit(entry[2])) << 16 | 0xFF000000u;
}

// The edited world's map for a walk: written over the data set's.
bool WriteWorldMap(const std::string& text) {
    const std::string path = Sys_DataFilePath("world.map");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) {
        std::fprintf(stderr, "raywalk: cannot write the edited world's map\n");
        return false;
    }
    return true;
}

} // namespace

// The 4096 cells the page edits (column + 64 * row).
extern "C" uint8_t* RaywalkWorkshopCells() {
    return workshopCells;
}

// The engine's frame from (x, y) facing `angle` at the darkness of `presses`
// presses of + on the edited map, as raywalk-map frame draws it: 320 x 200
// RGBA, or null (with the message printed) when it cannot be drawn.
extern "C" uint32_t* RaywalkWorkshopView(int x, int y, int angle, int presses) {
    std::string error;
    if (!DrawEngineView(workshopCells, ".", static_cast<int16_t>(x), static_cast<int16_t>(y),
                        static_cast<int16_t>(angle), presses, &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
        return nullptr;
    }
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        workshopView[i] = CanvasColour(vgaFrame[i]);
    }
    return workshopView;
}

// Wall texture `wall` (1..16) of the set as the last view loaded it, 64 x 64
// RGBA row by row; null before a view or for another number.
extern "C" uint32_t* RaywalkWorkshopTexture(int wall) {
    if (wall < 1 || wall > kWallTextures || wallTextures[wall] == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < kTextureSide; ++y) {
        for (int x = 0; x < kTextureSide; ++x) {
            workshopTexture[y * kTextureSide + x] =
                CanvasColour(wallTextures[wall][kTextureSide * x + y]);
        }
    }
    return workshopTexture;
}

// The edited map's problems (init/maprules.h: kind 0 no wall number, 1 an
// open border cell, 2 a solid start, each with its cell and value), then its
// open cells the start does not reach (kind 3: a region's first cell and its
// size), four numbers each in RaywalkWorkshopProblemTable; returns how many.
// RaywalkWorkshopUnreached marks the unreached cells.
extern "C" int RaywalkWorkshopProblems() {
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
extern "C" int32_t* RaywalkWorkshopProblemTable() {
    return workshopProblems;
}
extern "C" uint8_t* RaywalkWorkshopUnreached() {
    return workshopUnreached;
}

// The data set's own map into the cells, read as the program reads it.
extern "C" void RaywalkWorkshopDefaultMap() {
    PlatformInit(kFarHeapDefault);
    ResetMap();
    ReadMap(kMapFile);
    std::memcpy(workshopCells, map, kMapCells);
}

// The name of wall texture `wall` (1..16) as the data set's bitmaps.def gives
// it (its 3rd to 18th names), or "".
extern "C" const char* RaywalkWorkshopTextureName(int wall) {
    static std::string name;
    name.clear();
    std::ifstream file(Sys_DataFilePath(kBitmapsFile));
    std::string word;
    for (int i = 0; i < wall + 2 && file >> word; ++i) {
        if (i == wall + 1) {
            name = word;
        }
    }
    return name.c_str();
}

// The reason of a problem of kind 0, 1 or 2, as the loader's message ends.
extern "C" const char* RaywalkWorkshopFaultReason(int kind) {
    return MapFaultReason(static_cast<MapFault>(kind));
}

// The members of a .raywalk of the edited map with the page's own pictures,
// named NAME (UTF-8): world.txt and world.json, as raywalk-assets --bundle
// writes them, NUL-terminated one after the other; null (with the message
// printed) when the map is not usable or the page's set cannot be read.
extern "C" const char* RaywalkWorkshopBundle(const char* name) {
    static std::string members;
    std::vector<DataSetFile> builtIn;
    std::string error;
    if (!BuiltInDataSetFiles(&builtIn, &error)) {
        std::fprintf(stderr, "raywalk: %s\n", error.c_str());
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
    WorldContent content;
    content.cells = edited.cells;
    BundleInfo info;
    info.name = name;
    info.version = kRaywalkVersion;
    info.sha256 = Sha256Hex(DataSetSha256(WorldFiles(content, builtIn)));
    std::string text;
    if (!MapText(edited, names, "The world's map as a text map", "the world", &text)) {
        std::fprintf(stderr, "raywalk: the map holds too many values for a legend\n");
        return nullptr;
    }
    members = text + '\0' + BundleDescription(info) + '\0';
    return members.c_str();
}

// The edited map as world.map (NUL-terminated text).
extern "C" const char* RaywalkWorkshopMapText() {
    const std::vector<uint8_t> bytes =
        WorldMapBytes(std::vector<uint8_t>(workshopCells, workshopCells + kMapCells));
    workshopText.assign(bytes.begin(), bytes.end());
    return workshopText.c_str();
}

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
    if (const std::string* text = WebWorldMap(); text != nullptr && !WriteWorldMap(*text)) {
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
