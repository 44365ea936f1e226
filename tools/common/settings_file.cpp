// settings_file.cpp: `name = value` files read and written line by line
// (settings_file.h).
#include "settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/output_path.h"
#include "platform/platform.h"

namespace {

// Reads a file into a list of lines, changes single lines in that list and writes the list back.
// Each line holds its raw text beside the parsed name and value, and the writer uses the text
// alone, so a change has to update both, as SetSetting does. Searches run from the end, so the
// last of several lines with one name counts, matching settings applied in order.
constexpr long kMaxBytes = 1 << 20;

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Makes every missing directory above `path`.
bool MakeParents(const std::string& path) {
    // Starts at 1 to pass over a leading slash. For "/a/b/c.conf" it makes "/a", then "/a/b"; the
    // last part is the file and is left alone.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ReadSettingsFile(const std::string& path, SettingsFile* file, std::string* error) {
    file->path = path;
    file->lines.clear();
    std::FILE* in = Sys_OpenRegularFile(path.c_str(), "rb");
    if (in == nullptr) {
        if (errno == ENOENT) {
            return true;
        }
        *error = PrintableText(path) + ": " +
                 (errno == EINVAL ? std::string("not a regular file") : std::strerror(errno));
        return false;
    }
    std::string text;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
        text.append(chunk, got);
        // Checked after each chunk, so an endless or huge file is dropped at most one chunk past
        // the limit.
        if (static_cast<long>(text.size()) > kMaxBytes) {
            std::fclose(in);
            *error = path + ": longer than 1 MiB";
            return false;
        }
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart and must be asked
    // before the stream is closed.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        *error = path + ": cannot be read";
        return false;
    }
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
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
        }
        line.number = ++number;
        // Steps over the newline, so a final one adds no empty line: "a\nb" and "a\nb\n" both give
        // two lines.
        start = end + 1;
        const std::string trimmed = Trim(line.text);
        if (!trimmed.empty() && trimmed[0] != '#') {
            // Only the first equals sign divides, so a value may contain more of them.
            const size_t equals = trimmed.find('=');
            line.name = equals == std::string::npos ? "" : Trim(trimmed.substr(0, equals));
            if (line.name.empty()) {
                *error = PrintableText(path + ":" + std::to_string(line.number) + ": '" + trimmed +
                                       "' is not a setting (name = value)");
                return false;
            }
            line.value = Trim(trimmed.substr(equals + 1));
        }
        file->lines.push_back(line);
    }
    return true;
}

const SettingsLine* FindSetting(const SettingsFile& file, const std::string& name) {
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
            // An equal value leaves the text alone, so a line typed as "sound=no" keeps its
            // spacing and KeepSettings sees no change.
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
    const auto fail = [&](const std::string& why) {
        *error = PrintableText(file.path) + ": " + why;
        return false;
    };
    if (!MakeParents(FollowLinks(file.path))) {
        return fail(std::strerror(errno));
    }
    std::string text;
    for (const SettingsLine& line : file.lines) {
        text += line.text + "\n";
    }
    Output output;
    std::string why;
    if (!OpenOutput(file.path, OutputUse::kReplace, &output, &why)) {
        return fail(why);
    }
    if (!WriteOutput(output, text.data(), text.size()) || !CloseOutput(&output)) {
        // Saved at once, since the clean-up in AbandonOutput may overwrite errno.
        const int failure = errno;
        AbandonOutput(&output);
        return fail(std::strerror(failure));
    }
    return true;
}
