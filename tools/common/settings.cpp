// settings.cpp: the raywalk window's settings (settings.h).
#include "settings.h"

#include <strings.h>

#include <cstdlib>
#include <vector>

#include "platform/input/key_bindings.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "sound.h"

namespace {

// Turns `name = value` settings into key and pad bindings, sound globals and the fields of a
// WindowSettings. ApplySetting picks a parser by the name and returns "" or the reason for a
// refusal; ApplySettingsFile runs a file's lines through it in order and adds the path and line
// number. Settings take effect as they are read, and those before a refused line stay applied. In
// the other direction the Store functions put current values into a SettingsFile, and KeepSettings
// wraps such a function in a read, a comparison and a write.
constexpr int kMaxWindowSide = 16384;

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Empty items are dropped: "Up,, W" gives "Up" and "W", and an empty value gives no items at all.
std::vector<std::string> Items(const std::string& value) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        // With no comma left, `comma` is npos and the count npos - start still reaches past the
        // end, so substr takes the whole rest.
        const std::string item = Trim(value.substr(start, comma - start));
        if (!item.empty()) {
            items.push_back(item);
        }
        if (comma == std::string::npos) {
            return items;
        }
        start = comma + 1;
    }
}

// A decimal number within [low, high], the whole text.
bool ReadNumber(const std::string& text, int low, int high, int* out) {
    // Six characters, the sign included, hold the value to 999999 at most, so the int below cannot
    // overflow. "-16384", the lowest window position, just fits.
    if (text.empty() || text.size() > 6) {
        return false;
    }
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    int value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -value : value;
    if (value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

// Splits at the first separator, with blanks allowed around both numbers. `*a` is written before
// the second number is read, so the two form a pair only when the result is true.
bool ReadPair(const std::string& text, char separator, int low, int high, int* a, int* b) {
    const size_t at = text.find(separator);
    return at != std::string::npos && ReadNumber(Trim(text.substr(0, at)), low, high, a) &&
           ReadNumber(Trim(text.substr(at + 1)), low, high, b);
}

// Case is ignored, and `*out` keeps its value when the text is none of these words.
bool ReadYesNo(const std::string& text, bool* out) {
    for (const char* yes : {"yes", "true", "on", "1"}) {
        if (strcasecmp(text.c_str(), yes) == 0) {
            *out = true;
            return true;
        }
    }
    for (const char* no : {"no", "false", "off", "0"}) {
        if (strcasecmp(text.c_str(), no) == 0) {
            *out = false;
            return true;
        }
    }
    return false;
}

// Clears first, so that the value replaces the command's keys instead of adding to them. An empty
// value therefore leaves the command without a key; that is no error here, because
// ApplySettingsFile and CheckBindings judge it afterwards.
std::string BindKeys(Command command, const std::string& value) {
    KeyBindingsClear(command);
    for (std::string item : Items(value)) {
        bool alt = false;
        // The length test leaves a bare "Alt+" whole, so it is looked up, and reported, as it was
        // written.
        if (item.size() > 4 && strncasecmp(item.c_str(), "Alt+", 4) == 0) {
            alt = true;
            item.erase(0, 4);
        }
        const KeyEntry* key = FindNamedKey(item.c_str());
        if (key == nullptr) {
            return "unknown key '" + item + "'";
        }
        if (const char* why = KeyBind(command, key, alt); why != nullptr) {
            return std::string(why) + " ('" + item + "')";
        }
    }
    return "";
}

std::string BindButtons(Command command, const std::string& value) {
    PadBindingsClear(command);
    for (const std::string& item : Items(value)) {
        // The bindings are already cleared, so "none" has nothing to add; it only lets a line say
        // that the command has no controller input.
        if (strcasecmp(item.c_str(), "none") == 0) {
            continue;
        }
        const int input = FindPadInput(item.c_str());
        if (input < 0) {
            return "unknown controller input '" + item + "'";
        }
        PadBind(command, static_cast<PadInput>(input));
    }
    return "";
}

} // namespace

const char* const kSettingNames[] = {
    "key-up",      "key-down",          "key-left",          "key-right",      "key-lighter",
    "key-darker",  "key-quit",          "key-screenshot",    "key-fullscreen", "button-up",
    "button-down", "button-left",       "button-right",      "button-lighter", "button-darker",
    "button-quit", "button-screenshot", "button-fullscreen", "window",         "window-position",
    "fullscreen",  "integer-scale",     "screenshot",        "key-sound",      "key-where",
    "sound",       "sound-volume",      "sound-rhythm",
};
const int kSettingCount = sizeof kSettingNames / sizeof kSettingNames[0];

std::string SettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/raywalk/raywalk.conf";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.config/raywalk/raywalk.conf";
    }
    return "";
}

std::string ApplySetting(const std::string& name, const std::string& value,
                         WindowSettings* window) {
    for (const char* prefix : {"key-", "button-"}) {
        const std::string start = prefix;
        if (name.compare(0, start.size(), start) != 0) {
            continue;
        }
        const int command = FindCommand(name.substr(start.size()).c_str());
        // A known prefix with an unknown command leaves the loop, matches none of the names below
        // and ends as "no such setting".
        if (command < 0) {
            break;
        }
        return start == "key-" ? BindKeys(static_cast<Command>(command), value)
                               : BindButtons(static_cast<Command>(command), value);
    }
    if (name == "window") {
        return ReadPair(value, 'x', 320, kMaxWindowSide, &window->width, &window->height)
                   ? ""
                   : "not a size WIDTHxHEIGHT of at least 320x240";
    }
    if (name == "window-position") {
        if (strcasecmp(value.c_str(), "centred") == 0 ||
            strcasecmp(value.c_str(), "centered") == 0) {
            window->placed = false;
            return "";
        }
        // A failed pair also sets `placed` to false, so a position that could not be read is not
        // taken for a chosen one.
        window->placed =
            ReadPair(value, ',', -kMaxWindowSide, kMaxWindowSide, &window->x, &window->y);
        return window->placed ? "" : "not a place X,Y (or 'centred')";
    }
    if (name == "fullscreen" || name == "integer-scale") {
        bool* flag = name == "fullscreen" ? &window->fullscreen : &window->integerScale;
        return ReadYesNo(value, flag) ? "" : "not yes or no";
    }
    if (name == "sound") {
        return ReadYesNo(value, &soundOn) ? "" : "not yes or no";
    }
    if (name == "sound-volume") {
        return ReadNumber(value, 0, 100, &soundVolume) ? "" : "not a volume from 0 to 100";
    }
    if (name == "sound-rhythm") {
        return ReadNumber(value, 1, kSoundRhythmMax, &soundRhythm)
                   ? ""
                   : "not a number of sweeps a second from 1 to " + std::to_string(kSoundRhythmMax);
    }
    if (name == "screenshot") {
        if (value == "exact" || value == "scaled") {
            window->scaledScreenshots = value == "scaled";
            return "";
        }
        return "not 'exact' or 'scaled'";
    }
    return "no such setting";
}

bool ApplySettingsFile(const SettingsFile& file, WindowSettings* window, std::string* error) {
    // A command may lose its last key on one line (its key given to another)
    // and get one back on a later line: only the file as a whole must leave
    // every command a key, and a command left with none is the fault of the
    // line that took its last key.
    const SettingsLine* emptiedBy[kCommands] = {};
    // By reference, because emptiedBy keeps the address of a line; a copy made for each turn would
    // be gone by the time the last loop reads it.
    for (const SettingsLine& line : file.lines) {
        if (line.name.empty()) {
            continue;
        }
        // Taken afresh before every line, since binding a key for one command can take it from
        // another. Comparing before and after shows which line caused the loss.
        bool had[kCommands];
        for (int c = 0; c < kCommands; ++c) {
            had[c] = CommandHasKey(static_cast<Command>(c));
        }
        const std::string why = ApplySetting(line.name, line.value, window);
        if (!why.empty()) {
            *error = PrintableText(file.path + ":" + std::to_string(line.number) + ": " +
                                   line.name + ": " + why + ": '" + line.value + "'");
            return false;
        }
        for (int c = 0; c < kCommands; ++c) {
            if (had[c] && !CommandHasKey(static_cast<Command>(c)) &&
                CommandNeedsKey(static_cast<Command>(c))) {
                emptiedBy[c] = &line;
            }
        }
    }
    for (int c = 0; c < kCommands; ++c) {
        if (emptiedBy[c] != nullptr && !CommandHasKey(static_cast<Command>(c))) {
            const SettingsLine& line = *emptiedBy[c];
            *error = PrintableText(file.path + ":" + std::to_string(line.number) + ": " +
                                   line.name + ": " + CommandName(static_cast<Command>(c)) +
                                   " is left with no key: '" + line.value + "'");
            return false;
        }
    }
    return true;
}

// Looks at the bindings as they stand, whatever set them, and reports the first command lacking a
// key. ApplySettingsFile reports only commands that lost their last key to a line of the file.
std::string CheckBindings() {
    for (int c = 0; c < kCommands; ++c) {
        if (!CommandHasKey(static_cast<Command>(c)) && CommandNeedsKey(static_cast<Command>(c))) {
            return std::string(CommandName(static_cast<Command>(c))) + " has no key";
        }
    }
    return "";
}

// Writes the forms ApplySetting reads back, such as "960x720" and "100,80". An unplaced window is
// stored as "centred", so its x and y are not kept.
void StoreWindowPlace(SettingsFile* file, const WindowSettings& window) {
    SetSetting(file, "window", std::to_string(window.width) + "x" + std::to_string(window.height));
    SetSetting(file, "window-position",
               window.placed ? std::to_string(window.x) + "," + std::to_string(window.y)
                             : "centred");
    SetSetting(file, "fullscreen", window.fullscreen ? "yes" : "no");
}

bool KeepSettings(const std::string& path, const std::function<void(SettingsFile*)>& store,
                  std::string* error) {
    SettingsFile file;
    if (!ReadSettingsFile(path, &file, error)) {
        return false;
    }
    // A full copy, because `store` may change or add lines and does not report whether it did.
    const SettingsFile before = file;
    store(&file);
    // The sizes are compared first: once they are equal, the same index is valid in both lists.
    // Text is compared, not values, because text is what gets written.
    bool changed = before.lines.size() != file.lines.size();
    for (size_t i = 0; !changed && i < file.lines.size(); ++i) {
        changed = before.lines[i].text != file.lines[i].text;
    }
    // An unchanged file counts as success without being written. A missing file reads as an empty
    // one, so the first line stored creates it.
    return !changed || WriteSettingsFile(file, error);
}

bool KeepWindowPlace(const std::string& path, const WindowSettings& window, std::string* error) {
    return KeepSettings(
        path, [&window](SettingsFile* file) { StoreWindowPlace(file, window); }, error);
}

void StoreSound(SettingsFile* file) {
    SetSetting(file, "sound", soundOn ? "yes" : "no");
}

std::string KeyNamesHelp() {
    std::string text;
    for (size_t row = 0; row < kKeyTableSize; ++row) {
        text += text.empty() ? "" : ", ";
        text += KeySettingName(kKeyTable[row]);
    }
    return text;
}
