// keyscript_fuzzer.cpp: the key-script reader on any text.
//
// A script is taken or refused with a message naming the script and, unless
// it is too long, the line; a script taken has no more lines than the text,
// and typing all of it reaches every byte without reading past its lines.
// What a script taken says of its walk (verdict.h) is read from its comments
// alone: a recording that can be checked, or one problem named.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/keyscript.h"
#include "common/verdict.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlatformInit(kFarHeapDefault);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!ParseKeyScript(text, "fuzz.keys", &error)) {
        if (error.find("'fuzz.keys'") == std::string::npos ||
            (error.find(" line ") == std::string::npos &&
             error.find("too long") == std::string::npos)) {
            std::abort();
        }
        if (KeyScriptLines() != 0) {
            std::abort(); // a refused script leaves nothing to play
        }
        return 0;
    }
    size_t lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    if (KeyScriptLines() > lines || KeyScriptComments().size() > lines) {
        std::abort();
    }
    const RecordedWalk walk = ReadRecordedWalk();
    const Verdict verdict = JudgeReplay(walk, walk.dataSet, walk.frames, walk.lastFrame);
    if (verdict.status != (walk.problem.empty() ? 0 : 2)) {
        std::abort(); // a walk that shows what it recorded holds; one with a problem is not checked
    }
    StartKeyScript(KeyScriptEndPass());
    FeedKeyScript(0);
    FeedKeyScript(UINT64_MAX);
    ResetKeyScript();
    return 0;
}
