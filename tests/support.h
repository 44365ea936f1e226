// support.h: what the tests share: running the binaries as subprocesses and
// the page's codecs under Node, scratch copies of the data set, fixtures of
// its files, and the names of parameterised cases.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "case_names.h"

struct RunResult {
    int status = -1; // exit status; 128 + signal when killed by one
    bool timedOut = false;
    std::string out; // standard output
    std::string err; // standard error
};

// Runs `argv` in `dir` with `env` ("NAME=value") added to the environment and
// `input` on standard input; kills it after `timeoutSeconds`.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                     const std::vector<std::string>& env = {}, const std::string& input = {},
                     int timeoutSeconds = 60);

// raywalk-replay with `args`, running in `dataDir` (--data), the key script on stdin.
RunResult RunReplay(const std::string& dataDir, const std::string& script,
                    const std::vector<std::string>& args = {},
                    const std::vector<std::string>& env = {});

// Runs tests/SCRIPT under Node on the page's codecs (web/src/codecs.mjs) as
// SCRIPT CODECS OUT ARGS... FILE..., each of `files` written to a scratch
// directory as 0.EXT, 1.EXT ...; returns the JSON text the script wrote to
// OUT, or "" (a failed expectation with its message) when it failed.
std::string RunPageCodecs(const std::string& script, const std::vector<std::string>& args,
                          const std::vector<std::string>& files, const std::string& ext);

// A fresh directory under the system's temporary directory, removed with the object.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Copies every file of the built data set (build/data) here.
    void CopyDataSet() const;

  private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
// The names in the built data set's bitmaps.def, in its order: the palette,
// the title, textures 1..16.
std::vector<std::string> DataSetNames();
// A recording of one key press as raywalk --record writes one, its data set's
// hash and its last frame's all zeros: a hash that matches no data set.
std::string ZeroHashRecording();

// A frame as raywalk-replay --png writes it: 320 x 200, R, G, B each pixel, row 0
// first; `ok` only for a PNG of that size in 8-bit RGB.
struct Picture {
    bool ok = false;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
Picture ReadFramePng(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// PNG (of one IDAT chunk) with its pixel data running on MIB MiB of zeros
// past the last row, in the same zlib stream, a few KiB of deflate a MiB: a
// bomb that only a reader going on past the last row would inflate.
std::vector<uint8_t> PngRunningOn(const std::vector<uint8_t>& png, size_t mib);

// A command line and what it must give: its exit status and the beginnings of
// its standard output and standard error.
struct CommandLineCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};
// Runs every case through `run` and checks it; a mistake (status 2) must be
// one line on standard error that holds `hint`.
void ExpectCommandLines(const std::vector<CommandLineCase>& cases,
                        const std::function<RunResult(const std::vector<std::string>&)>& run,
                        const std::string& hint);
