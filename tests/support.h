// support.h: what the tests share: running the binaries as subprocesses,
// scratch copies of the data set, and the names of parameterised cases.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

// Names of parameterised cases, for the name generator of
// INSTANTIATE_TEST_SUITE_P: the same in every build, and made of letters,
// digits and '_' only, as test names must be.
// A description's words run together: "Up held, then Left" -> "UpHeldThenLeft".
std::string CaseName(const std::string& description);
// A value spelled out: "" -> "empty", " 35" -> "_35", "-1" -> "minus_1",
// "0 48\n" -> "0_48_nl".
std::string ValueName(const std::string& value);
// The generator for cases whose description is their field `what`.
struct NamedByWhat {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return CaseName(info.param.what);
    }
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
