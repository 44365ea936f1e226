// progress_test.cpp: the progress line of long work (common/progress.h), on a
// terminal (a pseudo-terminal as standard error): drawn at once, cleared at
// the end, nothing of it on standard output; none without a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

struct TerminalRun {
    int status = -1;
    std::string terminal; // what standard error, a terminal, received
    std::string out;
};

// Runs ARGV in DIR, its standard error a pseudo-terminal, standard output a pipe.
TerminalRun RunOnTerminal(std::vector<std::string> argv, const std::string& dir) {
    TerminalRun run;
    int master = -1;
    int slave = -1;
    int out[2];
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || pipe(out) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    std::vector<char*> args;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        if (chdir(dir.c_str()) != 0 || dup2(null, 0) < 0 || dup2(out[1], 1) < 0 ||
            dup2(slave, 2) < 0) {
            _exit(127);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    close(slave);
    close(out[1]);
    bool terminalOpen = true;
    bool outOpen = true;
    char buffer[4096];
    while (terminalOpen || outOpen) {
        pollfd fds[2] = {{master, POLLIN, 0}, {out[0], POLLIN, 0}};
        poll(fds, 2, 1000);
        // A terminal whose last writer has gone reads as an error (EIO), a pipe as its end.
        const auto take = [&](int fd, short events, bool* open, std::string* text) {
            if (*open && (events & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    text->append(buffer, static_cast<size_t>(n));
                } else {
                    *open = false;
                }
            }
        };
        take(master, fds[0].revents, &terminalOpen, &run.terminal);
        take(out[0], fds[1].revents, &outOpen, &run.out);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    close(master);
    close(out[0]);
    return run;
}

TEST(ProgressLine, OnATerminalIsDrawnAtOnceAndClearedAtTheEnd) {
    ScratchDir here;
    WriteFile(here / "long.keys", "3000 01 81\n");
    const struct {
        const char* what;
        std::vector<std::string> argv;
        std::string first; // the line as first drawn
    } cases[] = {
        {"replay frames",
         {RAYWALK_REPLAY, "--data", RAYWALK_DATA_DIR, "--frames", "/dev/null", "long.keys"},
         "\rframes 0 of 3001 (0 %), 0 a second\x1b[K"},
        {"replay gif",
         {RAYWALK_REPLAY, "--data", RAYWALK_DATA_DIR, "--gif", "walk.gif", "long.keys"},
         "\rframes 0 of 3001 (0 %), 0 a second\x1b[K"},
        {"fit-palette",
         {RAYWALK_ASSETS, here / "set", "--fit-palette"},
         "\rfitting the palette: step 0 of 33 (0 %), 0 a second\x1b[K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TerminalRun run = RunOnTerminal(c.argv, here.path());
        EXPECT_EQ(run.status, 0) << run.terminal;
        EXPECT_EQ(run.terminal.rfind(c.first, 0), 0u) << run.terminal;
        // Cleared before anything else reaches the terminal, and at the end.
        EXPECT_NE(run.terminal.find("\r\x1b[K"), std::string::npos) << run.terminal;
        EXPECT_EQ(run.terminal.substr(run.terminal.size() - 4), "\r\x1b[K") << run.terminal;
        EXPECT_EQ(run.out.find('\r'), std::string::npos) << "nothing of it on standard output";
        // Not a terminal: nothing.
        const RunResult plain = RunProgram(c.argv, here.path());
        EXPECT_EQ(plain.err, "");
    }
}

} // namespace
