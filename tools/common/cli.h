// cli.h: how every raywalk program reads its command line (CLI11).
//
// The conventions are the platform's: -h/--help prints the usage and every
// option on standard output (status 0); --version prints "NAME X.Y.Z" (the
// project's one version); --opt=value and --opt value both work; "--" ends
// the options. A mistake (an unknown option, a missing value, a bad number)
// gets one line on standard error that says what was wrong, with a hint to
// --help, and status 2: nothing runs.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#ifndef RAYWALK_VERSION
#error "RAYWALK_VERSION comes from CMake (the raywalk_cli target)"
#endif

inline constexpr const char* kRaywalkVersion = RAYWALK_VERSION;

// A command line for the program NAME, with --help and --version.
inline void SetUpCommandLine(CLI::App& app) {
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", app.get_name() + " " + kRaywalkVersion,
                         "Print the version and exit");
    app.option_defaults()->always_capture_default(false);
}

// Parses the command line. Returns -1 when the program should go on, else the
// exit status (0 after --help or --version, 2 after a mistake). A program
// whose callers look for its usage line on a mistake passes it as `usage`:
// it is printed on standard error before the line that says what was wrong.
inline int ParseCommandLine(CLI::App& app, int argc, char** argv, const char* usage = nullptr) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return std::fflush(stdout) == 0 ? 0 : 1;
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
