// replay.cpp: raywalk-replay, the whole program on the headless machine,
// driven by a key script.
//
//   raywalk-replay [--data DIR] [--passes N] [--frames FILE] [--png DIR] [--gif FILE
//                  [--gif-scale N]] [--trace FILE] [--wav FILE [--sound-volume N]
//                  [--sound-rhythm N]] [SCRIPT | --verify FILE]
//
// The key script holds lines "PASS BYTE [BYTE ...]" (PASS decimal, the bytes
// hexadecimal, '#' to the end of the line a comment). The bytes of pass P go
// through the keyboard vector right after the frame that precedes the loop's
// test before pass P: frame 0 (the first, uncounted frame) precedes pass 0.
// Output paths and SCRIPT are taken relative to the directory the tool is
// started in; the data set is read from DIR, or found as data_dir.h says.
// A failed write ends the run at once. Exit status 2 is the tool's own
// (bad options, a malformed script, an output it cannot write); every other
// status is the program's. With --verify, the script is a recording and the
// one line on standard output is the verdict on this replay of it (verdict.h),
// with its status: 0 verified, 1 differs, 2 not a recording that can be
// checked; the program's own output goes to standard error.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/cli.h"
#include "common/data_dir.h"
#include "common/dataset_hash.h"
#include "common/gif_writer.h"
#include "common/keyscript.h"
#include "common/output_path.h"
#include "common/progress.h"
#include "common/sound.h"
#include "common/verdict.h"
#include "main/driver.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "world/bundle.h"

namespace {

struct Options {
    std::string data;
    std::string world;
    bool passesGiven = false;
    uint64_t passes = 0;
    std::string frames;
    std::string png;
    std::string gif;
    int gifScale = 1;
    std::string trace;
    std::string wav;
    std::string script = "-";
    bool verify = false;
};

// What the hooks work from while the program runs.
uint64_t shownFrames = 0;
bool verifying = false;    // --verify: every frame hashed
RecordedWalk recordedWalk; // --verify: the recording's account of its walk
uint64_t tracedPasses = 0;
Output framesOut;
Output traceOut;
Output gifOut;
Output wavOut;
uint64_t wavSampleFrames = 0;
FILE* gifFile = nullptr; // the GIF encoder's stream on gifOut's descriptor
std::string pngDir;

[[noreturn]] void Fail(const std::string& message) {
    ProgressEnd();
    std::fprintf(stderr, "raywalk-replay: %s\n", message.c_str());
    std::exit(2);
}

constexpr const char* kUsage =
    "usage: raywalk-replay [--data DIR | --world FILE.raywalk] [--passes N] "
    "[--frames FILE] "
    "[--png DIR] [--gif FILE [--gif-scale N]] [--trace FILE] "
    "[--wav FILE [--sound-volume N] [--sound-rhythm N]] [SCRIPT | --verify FILE]";

// The help begins with the usage line this tool has always printed.
class ReplayFormatter : public CLI::Formatter {
  public:
    std::string make_usage(const CLI::App*, std::string) const override {
        return std::string(kUsage) + "\n\n" +
               "Runs raywalk without a window, the keyboard fed from a key script.\n";
    }
};

// Every value must be non-empty (kNonEmpty); --passes a decimal number, digits only.
const CLI::Validator kPassCount(
    [](const std::string& value) {
        uint64_t passes = 0;
        return ParsePassNumber(value, &passes)
                   ? std::string()
                   : "'" + PrintableText(value) + "' is not a number of passes (0 to " +
                         std::to_string(kMaxPassNumber) + ")";
    },
    "", "PASSES");
const CLI::Validator kGifScale(
    [](const std::string& value) {
        const bool digits = !value.empty() && value.size() <= 2 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        const int scale = digits ? std::stoi(value) : 0;
        return scale >= 1 && scale <= kGifScaleMax
                   ? std::string()
                   : "'" + value + "' is not a scale from 1 to " + std::to_string(kGifScaleMax);
    },
    "", "SCALE");

int ParseOptions(int argc, char** argv, Options* options) {
    CLI::App app{"", "raywalk-replay"};
    SetUpCommandLine(app);
    app.formatter(std::make_shared<ReplayFormatter>());
    // As ever: an option given twice takes its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string passes;
    std::string gifScale;
    app.add_option("--data", options->data, kDataOptionHelp)->type_name("DIR")->check(kNonEmpty);
    app.add_option("--world", options->world, "Replay on the world FILE (a .raywalk bundle)")
        ->type_name("FILE.raywalk")
        ->check(kNonEmpty)
        ->excludes("--data");
    app.add_option("--passes", passes,
                   "Release Esc before pass N unless the script ended the loop first "
                   "(default: one past the script's last pass)")
        ->type_name("N")
        ->check(kPassCount);
    app.add_option("--frames", options->frames,
                   "Write every frame shown (the first included) to FILE as 64000 palette "
                   "indices each (-: standard output, the report then on standard error)")
        ->type_name("FILE")
        ->check(kNonEmpty);
    app.add_option("--png", options->png,
                   "Write every frame shown as DIR/frame-00000.png, ...; DIR is made if "
                   "missing, and the frame-*.png already in it are removed first")
        ->type_name("DIR")
        ->check(kNonEmpty);
    CLI::Option* gif =
        app.add_option("--gif", options->gif,
                       "Write every frame shown to FILE as an animated GIF at 35 frames a second, "
                       "each frame the rectangle that changed (-: standard output)")
            ->type_name("FILE")
            ->check(kNonEmpty);
    // Read as text: CLI11 would take "08" for an octal number.
    app.add_option("--gif-scale", gifScale,
                   "With --gif: each frame pixel N wide and 1.2 N high, 320 N x 240 N in all "
                   "(1 to " +
                       std::to_string(kGifScaleMax) + "; default 1: 320 x 200)")
        ->type_name("N")
        ->check(kGifScale)
        ->needs(gif);
    app.add_option("--trace", options->trace,
                   "Write one line per pass to FILE (-: standard output): PASS SCAN X Y ANGLE "
                   "DARKNESS CEILING FLOOR")
        ->type_name("FILE")
        ->check(kNonEmpty);
    CLI::Option* wav =
        app.add_option("--wav", options->wav,
                       "Write the walk's sound to FILE as a WAV (48 kHz, 16-bit stereo), the "
                       "sound raywalk --sound plays (-: standard output)")
            ->type_name("FILE")
            ->check(kNonEmpty);
    app.add_option("--sound-volume", soundVolume,
                   "With --wav: the volume, 0 to 100 (default " +
                       std::to_string(kSoundVolumeDefault) + ")")
        ->type_name("N")
        ->check(CLI::Range(0, 100))
        ->needs(wav);
    app.add_option("--sound-rhythm", soundRhythm,
                   "With --wav: the sweeps of the walls a second, 1 to " +
                       std::to_string(kSoundRhythmMax) + " (default " +
                       std::to_string(kSoundRhythmDefault) + ")")
        ->type_name("N")
        ->check(CLI::Range(1, kSoundRhythmMax))
        ->needs(wav);
    CLI::Option* script = app.add_option("SCRIPT", options->script,
                                         "The key script (standard input when absent or -)")
                              ->type_name("")
                              ->check(kNonEmpty);
    std::string verified;
    app.add_option("--verify", verified,
                   "Replay the recording FILE and print whether it still holds: 'verified: ...' "
                   "(status 0), 'differs: ...' (1), or why it cannot be checked (2)")
        ->type_name("FILE")
        ->check(kNonEmpty)
        ->excludes(script)
        ->excludes("--passes");
    app.footer("Outputs and SCRIPT are named from the directory the tool is started in. Exit "
               "status: the program's own,\nor 2 for the tool's (bad options, a malformed "
               "script, an output it cannot write).");
    const int status = ParseCommandLine(app, argc, argv, kUsage);
    if (status < 0 && !passes.empty()) {
        options->passesGiven = true;
        ParsePassNumber(passes, &options->passes);
    }
    if (status < 0 && !gifScale.empty()) {
        options->gifScale = std::stoi(gifScale); // two digits, checked by kGifScale
    }
    if (status < 0 && !verified.empty()) {
        options->verify = true;
        options->script = verified;
    }
    return status;
}

// Opens an output by the rule of output_path.h.
void Open(const std::string& path, Output* output) {
    if (std::string why; !OpenOutput(path, OutputUse::kReplace, output, &why)) {
        Fail(CannotWrite(path, why));
    }
}

// A failed write ends the run at once with status 2 and one message (none
// here when WriteFramePng has given it: `output` null) giving `reason`, or
// errno's when there is none. The frames, trace and GIF files, cut short, are
// removed; the PNGs written before are whole and stay.
void AbandonOutputs();

[[noreturn]] void OutputFailed(const Output* output, std::string reason = "") {
    if (reason.empty()) {
        reason = std::strerror(errno);
    }
    AbandonOutputs();
    if (output == nullptr) {
        std::exit(2);
    }
    Fail(CannotWrite(output->name, reason));
}

void AbandonOutputs() {
    GifReset();
    if (gifFile != nullptr) {
        std::fclose(gifFile); // its own descriptor: gifOut's stays for AbandonOutput
        gifFile = nullptr;
    }
    for (Output* each : {&framesOut, &traceOut, &gifOut, &wavOut}) {
        AbandonOutput(each);
    }
}

// The PNG directory made if missing, its frame-*.png from an earlier run removed.
void PreparePngDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(dir, error);
    if (error || !fs::is_directory(dir)) {
        Fail("cannot make the directory '" + PrintableText(dir.c_str()) +
             "': " + (error ? error.message() : std::strerror(ENOTDIR)));
    }
    fs::directory_iterator entries(dir, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        const bool frame = name.size() > 10 && name.rfind("frame-", 0) == 0 &&
                           name.compare(name.size() - 4, 4, ".png") == 0 &&
                           name.find_first_not_of("0123456789", 6) == name.size() - 4;
        if (frame && !entries->is_directory() && !fs::remove(entries->path(), error)) {
            break;
        }
    }
    if (error) {
        Fail("cannot clear the frames in '" + PrintableText(dir.c_str()) + "': " + error.message());
    }
}

void StopPastTheRecording();

// After every ShowScreenBuffer: record the frame, then type what the script
// gives for the test that follows it. With --verify, a frame past those
// recorded ends the run: the replay differs.
void OnFrame(uint64_t frame) {
    shownFrames = frame + 1;
    ProgressStep(shownFrames);
    if (verifying) {
        AddFrameToHash();
        if (shownFrames > recordedWalk.frames) {
            StopPastTheRecording();
        }
    }
    if (framesOut.fd >= 0 && !WriteOutput(framesOut, vgaFrame, kScreenBytes)) {
        OutputFailed(&framesOut);
    }
    if (!pngDir.empty()) {
        char name[40];
        std::snprintf(name, sizeof name, "/frame-%05" PRIu64 ".png", frame);
        if (!WriteFramePng((pngDir + name).c_str())) {
            OutputFailed(nullptr); // WriteFramePng said why and removed the partial PNG
        }
    }
    if (std::string error; gifFile != nullptr && !GifAddFrame(&error)) {
        OutputFailed(&gifOut, error);
    }
    FeedKeyScript(frame);
}

// After every frame and its hook: the frame's sound.
void OnFrameSound(uint64_t frame) {
    SoundFrame(frame);
    wavSampleFrames += soundSampleCount;
    if (!WriteOutput(wavOut, soundSamples, soundSampleCount * kSoundChannels * sizeof(int16_t))) {
        OutputFailed(&wavOut);
    }
}

// The WAV's header: its length unknown until the walk ends, and then written
// in where the file can be written at its start.
bool WriteWavHeader(bool atEnd) {
    uint8_t header[44];
    SoundWavHeader(atEnd ? wavSampleFrames : ~uint64_t{0}, header);
    if (!atEnd) {
        return WriteOutput(wavOut, header, sizeof header);
    }
    // A pipe cannot be written at its start: its header keeps the lengths unknown.
    if (lseek(wavOut.fd, 0, SEEK_CUR) < 0) {
        return true;
    }
    return pwrite(wavOut.fd, header, sizeof header, 0) == sizeof header;
}

// After each pass's command, before its frame is cast.
void OnPass(uint8_t dispatchedScan) {
    const uint64_t pass = tracedPasses++;
    if (traceOut.fd < 0) {
        return;
    }
    // Written at once, line by line: a failure ends the run at its pass.
    char line[96];
    const int length = std::snprintf(line, sizeof line, "%" PRIu64 " %02x %d %d %d %d %u %u\n",
                                     pass, static_cast<unsigned>(dispatchedScan), playerX, playerY,
                                     playerAngle, darkness, static_cast<unsigned>(ceilingColour),
                                     static_cast<unsigned>(floorColour));
    if (!WriteOutput(traceOut, line, static_cast<size_t>(length))) {
        OutputFailed(&traceOut);
    }
}

// --verify: the data set's hash, and standard output as it was before the
// program's output went to standard error.
std::string dataSetHex;
Output verdictOut;
bool running = false; // RunProgram has been called and has not returned

// False, after a message, when the verdict cannot be written: the tool's status 2 then.
bool PrintVerdict(const Verdict& verdict) {
    ProgressEnd();
    const std::string line = verdict.text + "\n";
    std::fflush(stdout);
    if (!WriteOutput(verdictOut, line.data(), line.size()) || !CloseOutput(&verdictOut)) {
        std::fprintf(stderr, "raywalk-replay: %s\n",
                     CannotWrite("-", std::strerror(errno)).c_str());
        return false;
    }
    return true;
}

// A start-up failure ends the program before its first frame: the walk did not start.
void VerdictAtStartUpFailure() {
    if (running && shownFrames == 0 &&
        !PrintVerdict(JudgeReplay(recordedWalk, dataSetHex, 0, ""))) {
        std::fflush(nullptr);
        std::_Exit(2);
    }
}

// The recording's account of its walk, read with the script: one that cannot
// be checked is the tool's mistake, and nothing runs. The verdict takes
// standard output (output_path.h): the program's own goes to standard error.
void ReadRecording(const std::string& name) {
    recordedWalk = ReadRecordedWalk();
    if (!recordedWalk.problem.empty()) {
        Fail("cannot verify " +
             (name == "-" ? std::string("(standard input)")
                          : "'" + PrintableText(name.c_str()) + "'") +
             ": " + recordedWalk.problem);
    }
    if (std::string why; !OpenOutput("-", OutputUse::kReplace, &verdictOut, &why)) {
        Fail(CannotWrite("-", why));
    }
}

// The data set hashed, just before the program runs.
void StartVerifying() {
    dataSetHex = DataSetSha256Hex(DataDirectoryInUse());
    std::atexit(VerdictAtStartUpFailure);
    StartFramesHash();
    verifying = true;
}

// The replay has gone past the frames recorded: it differs, whatever follows
// (a walk that claims fewer frames than its keys run to would replay for as
// long as they do). The outputs, cut short, are removed.
void StopPastTheRecording() {
    const Verdict verdict =
        JudgeReplay(recordedWalk, dataSetHex, kPastRecordedFrames, FrameSha256Hex());
    running = false;
    const bool printed = PrintVerdict(verdict);
    AbandonOutputs();
    std::exit(printed ? verdict.status : 2);
}

// A replay of a recording made on another data set: said on standard error,
// as raywalk --play says it; the run goes on.
void NoteOtherDataSet(const std::string& name) {
    const RecordedWalk walk = ReadRecordedWalk();
    if (walk.dataSet.empty()) {
        return;
    }
    const std::string note = OtherDataSet(walk, DataSetSha256Hex(DataDirectoryInUse()));
    if (!note.empty()) {
        std::fprintf(stderr, "raywalk-replay: note: %s was %s: its frames may differ\n",
                     (name == "-" ? "the recording" : "'" + PrintableText(name) + "'").c_str(),
                     note.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    programName = "raywalk-replay";
    RemoveTemporariesOnSignal();
    Options options;
    if (const int status = ParseOptions(argc, argv, &options); status >= 0) {
        return status;
    }
    if (std::string error; !ReadKeyScript(options.script, &error)) {
        Fail(error);
    }
    NoteInput(options.script, options.verify ? "the recording" : "the key script");
    if (options.verify) {
        ReadRecording(options.script);
    }
    StartKeyScript(options.passesGiven ? options.passes : KeyScriptEndPass());

    uint32_t capacity = 0;
    if (!FarHeapCapacityFromEnv(&capacity)) {
        return 1;
    }

    // Outputs are named from here; the data set is read from its directory.
    if (const int status =
            options.world.empty() ? UseDataDirectory(options.data, 2) : UseWorldFile(options.world);
        status != 0) {
        return status;
    }
    if (options.world.empty()) {
        NoteDataSetInputs(DataDirectoryInUse());
    } else {
        NoteInput(options.world, "the world");
    }
    pngDir = options.png;
    if (!pngDir.empty()) {
        PreparePngDirectory(pngDir);
    }
    if (!options.frames.empty()) {
        Open(options.frames, &framesOut);
    }
    if (!options.trace.empty()) {
        Open(options.trace, &traceOut);
    }
    if (std::string error; !options.gif.empty()) {
        Open(options.gif, &gifOut);
        const int gifFd = fcntl(gifOut.fd, F_DUPFD_CLOEXEC, 0);
        gifFile = gifFd < 0 ? nullptr : fdopen(gifFd, "wb");
        if (gifFile == nullptr) {
            OutputFailed(&gifOut);
        }
        if (!GifBegin(gifFile, options.gifScale, &error)) {
            OutputFailed(&gifOut, error);
        }
    }

    if (!options.wav.empty()) {
        Open(options.wav, &wavOut);
        if (!WriteWavHeader(false)) {
            OutputFailed(&wavOut);
        }
    }

    if (options.verify) {
        StartVerifying();
    } else {
        NoteOtherDataSet(options.script);
    }
    PlatformInit(capacity);
    frameShownHook = OnFrame;
    if (wavOut.fd >= 0) {
        SoundReset();
        frameSoundHook = OnFrameSound;
    }
    headlessPassHook = OnPass;
    headlessTextModeHook = ProgressEnd; // before the report, or a start-up failure's message
    // The frames up to the end pass (a walk the script ends itself shows as
    // many), or those recorded.
    ProgressStart("frames", options.verify
                                ? recordedWalk.frames
                                : (options.passesGiven ? options.passes : KeyScriptEndPass()));
    running = true;
    const int status = RunProgram();
    running = false;

    if (wavOut.fd >= 0 && !WriteWavHeader(true)) {
        OutputFailed(&wavOut);
    }
    for (Output* output : {&framesOut, &traceOut, &wavOut}) {
        if (!CloseOutput(output)) {
            OutputFailed(output);
        }
    }
    if (std::string error; gifFile != nullptr && !GifEnd(&error)) {
        OutputFailed(&gifOut, error);
    }
    if (gifFile != nullptr) {
        const bool closed = std::fclose(gifFile) == 0;
        gifFile = nullptr;
        if (!closed || !CloseOutput(&gifOut)) {
            OutputFailed(&gifOut);
        }
    }
    if (options.verify) {
        const Verdict verdict =
            JudgeReplay(recordedWalk, dataSetHex, shownFrames, FrameSha256Hex());
        return PrintVerdict(verdict) ? verdict.status : 2;
    }
    return status;
}
