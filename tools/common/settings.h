// settings.h: what a person can set for the raywalk window, and where it is
// kept.
//
// Reads the settings file and the command line's settings into the window's
// settings (platform/sdl/window.h: size, place, fullscreen, whole-number scaling,
// the screenshots' shape), the key bindings (platform/input/key_bindings.h: the
// keys and pad inputs of each command) and the sound's (common/sound.h). The file is
// $XDG_CONFIG_HOME/raywalk/raywalk.conf
// (~/.config/raywalk/raywalk.conf when XDG_CONFIG_HOME is unset or not
// absolute), `name = value` lines (settings_file.h):
//
//   key-up = Up, Keypad 8, W        # SDL's key names, comma-separated
//   key-fullscreen = Alt+Return     # screenshot and fullscreen also take Alt+
//   button-up = dpup, -lefty        # SDL's controller input names
//   window = 960x720                # the window's size, and below its place
//   window-position = 100,80
//   fullscreen = no
//   integer-scale = no              # each frame pixel a block of 5k x 6k pixels
//   screenshot = exact              # exact (320 x 200) or scaled (1600 x 1200)
//   sound = no                      # the walk by ear (common/sound.h), and its
//   sound-volume = 80               # volume, 0..100, and sweeps a second, 1..8
//   sound-rhythm = 3
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/sdl/window.h"
#include "settings_file.h"

// Every setting's name, in the order --help and the manual list them.
extern const char* const kSettingNames[];
extern const int kSettingCount;

// The settings file's path (see above); "" when neither XDG_CONFIG_HOME nor
// HOME says where it is.
std::string SettingsPath();

// Applies one setting to the key bindings or *window. Returns "" or what is
// wrong with the value ("unknown key 'Foo'", "no such setting").
std::string ApplySetting(const std::string& name, const std::string& value, WindowSettings* window);
// Applies every setting of a file in order; false with "PATH:LINE: what:
// 'value'" in *error at the first that cannot be used.
bool ApplySettingsFile(const SettingsFile& file, WindowSettings* window, std::string* error);
// "" when every command that needs a key has one, else what is missing
// ("quit has no key").
std::string CheckBindings();

// The window's lines (window, window-position, fullscreen) set to *window,
// every other line of the file kept.
void StoreWindowPlace(SettingsFile* file, const WindowSettings& window);
// The window's own lines kept in the settings file at PATH as it stands now:
// the file read again (it may have been edited while the window was open),
// only the lines STORE sets changed, written (all or nothing) when they did.
// False with *error when it cannot be read or written.
bool KeepSettings(const std::string& path, const std::function<void(SettingsFile*)>& store,
                  std::string* error);
// KeepSettings of the window's place (StoreWindowPlace).
bool KeepWindowPlace(const std::string& path, const WindowSettings& window, std::string* error);

// The sound's line (sound = yes or no) set to whether it is on, every other
// line kept: the sound key's choice stays.
void StoreSound(SettingsFile* file);

// The names every key setting takes, for --help and the manual page.
std::string KeyNamesHelp();
