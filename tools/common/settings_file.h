// settings_file.h: a file of `name = value` lines, read and written with
// every line kept.
//
// Blank lines and lines whose first non-blank character is # are comments;
// every other line is `name = value`, with blanks around both trimmed. A
// program that changes some settings writes the file back with the person's
// other lines, comments and order as they were: a setting that stands in the
// file has its last line rewritten in place, a new one is added at the end.
#pragma once

#include <string>
#include <vector>

struct SettingsLine {
    std::string text;  // the line as it stands in the file, without its line end
    std::string name;  // "" for a comment or a blank line
    std::string value; // trimmed
    int number = 0;    // 1 for the file's first line
};

struct SettingsFile {
    std::string path;
    std::vector<SettingsLine> lines;
};

// Reads `path` into *file. A file that does not exist is an empty one (true);
// a line that is neither a comment nor `name = value`, a file that cannot be
// read, one that is not a regular file (a FIFO is not waited on) or one over
// 1 MiB is false, with "PATH:LINE: what" (or "PATH: what") in *error, its
// control characters escaped.
bool ReadSettingsFile(const std::string& path, SettingsFile* file, std::string* error);
// The value of a setting's last line, or nullptr when it has none.
const SettingsLine* FindSetting(const SettingsFile& file, const std::string& name);
// Gives the setting `value`: its last line rewritten, or a line added.
void SetSetting(SettingsFile* file, const std::string& name, const std::string& value);
// Writes the file whole (its directory made if missing) by the output rule of
// output_path.h: a temporary file beside it renamed over it, so that a failure
// leaves the old file; a symbolic link at the path is followed. False with
// "PATH: why" in *error.
bool WriteSettingsFile(const SettingsFile& file, std::string* error);
