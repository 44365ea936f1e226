// cli.h: how every raywalk program reads its command line (CLI11).
//
// The conventions are the platform's: -h/--help prints the usage and every
// option on standard output (status 0); --version prints "NAME X.Y.Z" (the
// project's one version); --opt=value and --opt value both work; "--" ends
// the options. A mistake (an unknown option, a missing value, a bad number)
// gets one line on standard error that says what was wrong, with a hint to
// --help, and status 2: nothing runs. Whatever a program writes to standard
// output must reach it: a write that failed (a full disk, a closed pipe end)
// is found when the stream is closed at exit, and ends the program with one
// message and status 1.
#pragma once

#include <stdio_ext.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/version.h"

// The name the exit check's message begins with (a fixed buffer: the check
// runs after the program's objects may be gone).
inline char standardOutputOwner[64];

// At exit: closes standard output, and when a write to it failed (now or
// earlier) says so on standard error and ends with status 1. Nothing written
// to a stream that was never open is no failure.
inline void CloseStandardOutput() {
    const bool failedBefore = std::ferror(stdout) != 0;
    const bool pending = __fpending(stdout) != 0;
    const bool closeFailed = std::fclose(stdout) != 0;
    const int error = errno;
    if (failedBefore || (closeFailed && (pending || error != EBADF))) {
        std::fprintf(stderr, "%s: cannot write to standard output%s%s\n", standardOutputOwner,
                     closeFailed ? ": " : "", closeFailed ? std::strerror(error) : "");
        _exit(1);
    }
}

// Registers CloseStandardOutput for the program `name`; once is enough.
inline void CheckStandardOutputAtExit(const std::string& name) {
    if (standardOutputOwner[0] == '\0') {
        std::atexit(CloseStandardOutput);
    }
    std::snprintf(standardOutputOwner, sizeof standardOutputOwner, "%s", name.c_str());
}

// A command line for the program NAME, with --help and --version, and the
// check of standard output at exit.
inline void SetUpCommandLine(CLI::App& app) {
    CheckStandardOutputAtExit(app.get_name());
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", app.get_name() + " " + kRaywalkVersion,
                         "Print the version and exit");
    app.option_defaults()->always_capture_default(false);
}

// For an option or operand that names something: an empty value (an unset
// shell variable) is a mistake, never the option left out.
inline const CLI::Validator kNonEmpty(
    [](const std::string& value) { return value.empty() ? std::string("empty value") : ""; }, "",
    "NONEMPTY");

// Parses the command line. Returns -1 when the program should go on, else the
// exit status (0 after --help or --version, 2 after a mistake). A program
// whose callers look for its usage line on a mistake passes it as `usage`:
// it is printed on standard error before the line that says what was wrong.
inline int ParseCommandLine(CLI::App& app, int argc, char** argv, const char* usage = nullptr) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0; // a failed write: CloseStandardOutput
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return 0; // a failed write: CloseStandardOutput
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return 0; // a failed write: CloseStandardOutput
    } catch (const CLI::ParseError& error) {
        std::string what = error.what();
        while (!what.empty() && (what.back() == '\n' || what.back() == '.')) {
            what.pop_back();
        }
        for (char& c : what) {
            if (c == '\n') {
                c = ' ';
            }
        }
        if (usage != nullptr) {
            std::fprintf(stderr, "%s\n", usage);
        }
        std::fprintf(stderr, "%s: %s (see '%s --help')\n", app.get_name().c_str(), what.c_str(),
                     app.get_name().c_str());
        return 2;
    }
    return -1;
}
