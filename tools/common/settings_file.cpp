// settings_file.cpp: `name = value` files read and written line by line
// (settings_file.h).
#include "settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Loads a settings file into one record per line, looks settings up or changes them in memory, and
// writes the records back out. ReadSettingsFile fills the path and the lines, FindSetting and
// SetSetting both work from the last line of a name, and WriteSettingsFile joins the raw text of
// the lines. Since the raw text is what gets written, a change must update a record's text
// together with its value. Errors come back as false with a message, and a failed write removes
// its temporary file.
constexpr long kMaxBytes = 1 << 20;

// Strips spaces and tabs only: "  a b " has its first other character at 2 and its last at 4, so 3
// characters, "a b", remain. Text of blanks alone must return early, because there is no first
// position to cut from.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Makes every missing directory above `path`.
bool MakeParents(const std::string& path) {
    // The search starts at 1 so that the root's own slash is not taken for a directory. For /a/b/f
    // it makes /a, then /a/b; the last component is left alone, being the file.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// Where the file really is: a symbolic link at the path is followed, so that a
// settings file kept elsewhere (and linked in) is written where it lives.
std::string RealTarget(const std::string& path) {
    std::string target = path;
    // The bound ends the walk when links form a circle.
    for (int hops = 0; hops < 16; ++hops) {
        char link[PATH_MAX];
        // readlink writes no terminating zero, so one byte is held back for it. A failure means
        // the target is not a link or does not exist yet, and either way it is the place to write.
        const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
        if (length < 0) {
            break;
        }
        link[length] = '\0';
        if (link[0] == '/') {
            target = link;
        } else {
            // A relative link counts from the directory that holds it: /a/b/conf linked to ../x
            // becomes /a/b/../x.
            const size_t slash = target.rfind('/');
            target = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + link;
        }
    }
    return target;
}

} // namespace

bool ReadSettingsFile(const std::string& path, SettingsFile* file, std::string* error) {
    file->path = path;
    file->lines.clear();
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        // The path is already stored and the lines are empty, so a first SetSetting and
        // WriteSettingsFile can create the file.
        if (errno == ENOENT) {
            return true;
        }
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Opening a directory for reading can succeed, so the kind of file is checked on the open
    // stream.
    if (fstat(fileno(in), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(in);
        *error = path + ": not a regular file";
        return false;
    }
    std::string text;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
        text.append(chunk, got);
        // Checked after each chunk, so memory stays bounded even if the file grows while it is
        // read.
        if (static_cast<long>(text.size()) > kMaxBytes) {
            std::fclose(in);
            *error = path + ": longer than 1 MiB";
            return false;
        }
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        *error = path + ": cannot be read";
        return false;
    }
    // Left in, the mark would become part of the first line's name, or hide the # of a comment.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3); // a byte order mark from an editor
    }
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        SettingsLine line;
        line.text = text.substr(start, end - start);
        // Files with CR LF line ends are accepted; WriteSettingsFile ends lines with a plain
        // newline.
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
        }
        line.number = ++number;
        // Steps over the newline. After a final newline start equals the size, so no empty extra
        // line is recorded.
        start = end + 1;
        const std::string trimmed = Trim(line.text);
        if (!trimmed.empty() && trimmed[0] != '#') {
            // The first equals sign divides the line, so "a = b=c" gives the value "b=c". A line
            // without one gets an empty name and is refused before the value is cut.
            const size_t equals = trimmed.find('=');
            line.name = equals == std::string::npos ? "" : Trim(trimmed.substr(0, equals));
            if (line.name.empty()) {
                *error = path + ":" + std::to_string(line.number) + ": '" + trimmed +
                         "' is not a setting (name = value)";
                return false;
            }
            line.value = Trim(trimmed.substr(equals + 1));
        }
        file->lines.push_back(line);
    }
    return true;
}

const SettingsLine* FindSetting(const SettingsFile& file, const std::string& name) {
    // Searched from the end, so that of two lines with one name the later wins. The pointer
    // returned points into file.lines and lasts only until that vector changes.
    for (auto line = file.lines.rbegin(); line != file.lines.rend(); ++line) {
        if (line->name == name) {
            return &*line;
        }
    }
    return nullptr;
}

void SetSetting(SettingsFile* file, const std::string& name, const std::string& value) {
    const std::string text = name + " = " + value;
    for (auto line = file->lines.rbegin(); line != file->lines.rend(); ++line) {
        if (line->name == name) {
            // An unchanged value leaves the text alone, keeping the person's own spacing around
            // the equals sign.
            if (line->value != value) {
                line->text = text;
                line->value = value;
            }
            return;
        }
    }
    SettingsLine line;
    line.text = text;
    line.name = name;
    line.value = value;
    line.number = static_cast<int>(file->lines.size()) + 1;
    file->lines.push_back(line);
}

bool WriteSettingsFile(const SettingsFile& file, std::string* error) {
    const std::string target = RealTarget(file.path);
    const auto fail = [&](const char* why) {
        *error = file.path + ": " + why;
        return false;
    };
    if (!MakeParents(target)) {
        return fail(std::strerror(errno));
    }
    std::string text;
    for (const SettingsLine& line : file.lines) {
        text += line.text + "\n";
    }
    // The temporary file stands in the target's directory because rename cannot cross file
    // systems.
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    struct stat old {};
    // mkstemp makes a file only its owner can use, so the old file's permissions are carried over,
    // or 0644 given to a new one.
    const mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    fchmod(fd, mode);
    size_t written = 0;
    while (written < text.size()) {
        // write may take only part of the text; the loop goes on from what was taken and retries
        // after a signal.
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // errno is saved first, since close and unlink may overwrite it.
            const int why = errno;
            close(fd);
            unlink(temporary.c_str());
            return fail(std::strerror(why));
        }
        written += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so that the name does not move to contents still
    // unwritten. close is a separate statement so that it runs even when fsync fails.
    const bool synced = fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!synced || !closed || rename(temporary.c_str(), target.c_str()) != 0) {
        const int why = errno;
        unlink(temporary.c_str());
        return fail(std::strerror(why));
    }
    return true;
}
