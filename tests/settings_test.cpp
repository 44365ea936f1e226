// The keys of each command, and the settings file that sets them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/settings.h"
#include "common/settings_file.h"
#include "common/sound.h"
#include "platform/input/key_bindings.h"
#include "platform/input/key_delivery.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "support.h"

namespace {

// Filled by Record. It has to be a global because the hook is a plain function with no argument
// through which a test could hand in its own list.
std::vector<uint8_t> delivered;

// Stands in as the program's keyboard handler. It does nothing, since the tests see the bytes
// through keyByteHook.
void Handler() {}
void Record(uint64_t, uint8_t byte) {
    delivered.push_back(byte);
}

// The bytes the program's handler gets for each key event, one frame each.
struct Press {
    const char* key; // SDL enumerator
    bool down;
};

// Starts from a fresh platform and an empty list, but leaves the key bindings as the caller set
// them. Each event is queued and delivered within a frame of its own. The result is a copy;
// `delivered` itself stays filled, and the keys left down stay down, which the focus loss test
// builds on.
std::vector<uint8_t> Deliver(const std::vector<Press>& presses) {
    PlatformInit(kFarHeapDefault);
    Kbd_SetVector(Handler);
    keyByteHook = Record;
    delivered.clear();
    for (const Press& press : presses) {
        KeyStartFrame();
        KeyPress(FindSdlKey(press.key), press.down);
        KeyDeliverQueued();
    }
    return delivered;
}

class Bindings : public ::testing::Test {
  protected:
    // Bindings belong to the whole process, so a test that changes them must put the defaults back
    // for the next one.
    void TearDown() override { KeyBindingsReset(); }
};

struct BindingCase {
    const char* what;
    // Setting names and values, applied in this order before the keys are pressed. An empty list
    // tests the defaults.
    std::vector<std::pair<const char*, const char*>> settings;
    std::vector<Press> presses;
    std::vector<uint8_t> bytes;
};

const BindingCase kBindingCases[] = {
    {"W walks as the Up arrow does", {}, {{"W", true}, {"W", false}}, {0xE0, 0x48, 0xE0, 0xC8}},
    {"A and D turn", {}, {{"A", true}, {"D", true}}, {0xE0, 0x4B, 0xE0, 0x4D}},
    {"= and - send the keypad's bytes",
     {},
     {{"EQUALS", true}, {"EQUALS", false}, {"MINUS", true}},
     {0x4E, 0xCE, 0x4A}},
    {"keypad 8 keeps its own bytes", {}, {{"KP_8", true}, {"KP_8", false}}, {0x48, 0xC8}},
    {"the arrow and W held together release once",
     {},
     {{"UP", true}, {"W", true}, {"UP", false}, {"W", false}},
     {0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8}},
    {"an arrow taken from Up is silent",
     {{"key-up", "I"}},
     {{"UP", true}, {"KP_8", true}, {"I", true}, {"I", false}},
     {0xE0, 0x48, 0xE0, 0xC8}},
    {"a key given to another command leaves the first",
     {{"key-down", "W, Down"}},
     {{"W", true}, {"W", false}},
     {0xE0, 0x50, 0xE0, 0xD0}},
    {"other keys send their own bytes", {}, {{"Q", true}, {"Q", false}}, {0x10, 0x90}},
    {"quit on another key", {{"key-quit", "Q"}}, {{"ESCAPE", true}, {"Q", true}}, {0x01}},
};

class BindingTable : public Bindings, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(BindingTable, DeliversTheBoundKeysBytes) {
    WindowSettings window;
    for (const auto& [name, value] : GetParam().settings) {
        // ApplySetting returns an empty text on success and the reason otherwise, so a failure
        // here prints what was wrong.
        ASSERT_EQ(ApplySetting(name, value, &window), "") << name;
    }
    EXPECT_EQ(Deliver(GetParam().presses), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Keys, BindingTable, ::testing::ValuesIn(kBindingCases), NamedByWhat());

TEST_F(Bindings, FocusLossKeepsWhateverStandsForEsc) {
    WindowSettings window;
    ASSERT_EQ(ApplySetting("key-quit", "Q", &window), "");
    Deliver({{"Q", true}, {"W", true}});
    // Drops the two presses so that only what the loss of focus sends is compared. The releases go
    // through the queue as well and need KeyDeliverQueued to arrive. If Q were let go too, the
    // byte 0x81 would be in the list.
    delivered.clear();
    KeyStartFrame();
    KeyReleaseAll(true);
    KeyDeliverQueued();
    EXPECT_EQ(delivered, (std::vector<uint8_t>{0xE0, 0xC8})); // W let go, Q (Esc) still held
}

TEST_F(Bindings, WindowCommandsTakeAlt) {
    EXPECT_EQ(KeyWindowCommand(FindSdlKey("RETURN"), true), kCommandFullscreen);
    EXPECT_EQ(KeyWindowCommand(FindSdlKey("RETURN"), false), -1);
    EXPECT_EQ(KeyWindowCommand(FindSdlKey("F12"), false), kCommandScreenshot);
    WindowSettings window;
    EXPECT_EQ(ApplySetting("key-fullscreen", "F11, Alt+Return", &window), "");
    EXPECT_EQ(KeyWindowCommand(FindSdlKey("F11"), false), kCommandFullscreen);
    // The text shows the keys in the order the setting gave them, and Alt is part of the name.
    EXPECT_EQ(KeyBindingText(kCommandFullscreen), "F11, Alt+Return");
    // Up sends bytes to the program and takes no Alt, unlike the window commands.
    EXPECT_NE(ApplySetting("key-up", "Alt+W", &window), "");
}

TEST_F(Bindings, DefaultsReadAsTheHelpShowsThem) {
    EXPECT_EQ(KeyBindingText(kCommandUp), "Up, W, Keypad 8");
    EXPECT_EQ(KeyBindingText(kCommandLighter), "Keypad +, =");
    EXPECT_EQ(PadBindingText(kCommandUp), "dpup, -lefty");
    EXPECT_EQ(CheckBindings(), "");
}

// ---------------------------------------------------------------- the file

class SettingsFileTest : public Bindings {
  protected:
    // The file has the same name each time, so a second call replaces the text of the first. That
    // name is also the one the expected messages begin with.
    std::string Write(const std::string& text) {
        const std::string path = dir + "/raywalk.conf";
        WriteFile(path, text);
        return path;
    }
    // Reads and applies a text as the settings file and returns the error, or an empty text. The
    // window settings are thrown away, but key bindings and sound settings are global and can be
    // checked after the call. The scratch directory and its slash are cut from the front of an
    // error, since that path is not known beforehand.
    std::string Apply(const std::string& text) {
        SettingsFile file;
        std::string error;
        if (!ReadSettingsFile(Write(text), &file, &error)) {
            return error.substr(dir.size() + 1);
        }
        WindowSettings window;
        return ApplySettingsFile(file, &window, &error) ? "" : error.substr(dir.size() + 1);
    }
    // Must stay ahead of `dir`: members are initialised in the order they are declared, and `dir`
    // takes its path from this one.
    ScratchDir scratch;
    std::string dir = scratch.path();
};

struct BadLine {
    const char* text;
    const char* error;
};

// A message gives file, line, setting, reason and then the value in quotes, even when it is empty.
// A line without an equals sign is quoted whole. In the screenshot case the third line is blamed,
// as it takes the last key away, although the first two lines moved keys about.
const BadLine kBadLines[] = {
    {"# mine\nkey-jump = Space\n", "raywalk.conf:2: key-jump: no such setting: 'Space'"},
    {"key-up = W, Frobnicate\n",
     "raywalk.conf:1: key-up: unknown key 'Frobnicate': 'W, Frobnicate'"},
    {"key-quit =\n", "raywalk.conf:1: key-quit: quit is left with no key: ''"},
    {"key-screenshot = F11\nkey-fullscreen = F12\nkey-screenshot = \n",
     "raywalk.conf:3: key-screenshot: screenshot is left with no key: ''"},
    {"\n\nkey-up Up\n", "raywalk.conf:3: 'key-up Up' is not a setting (name = value)"},
    {"button-up = dpup, wheel\n",
     "raywalk.conf:1: button-up: unknown controller input 'wheel': 'dpup, wheel'"},
    {"window = 100x100\n",
     "raywalk.conf:1: window: not a size WIDTHxHEIGHT of at least 320x240: '100x100'"},
    {"fullscreen = maybe\n", "raywalk.conf:1: fullscreen: not yes or no: 'maybe'"},
    // What a line holds is shown with its control characters escaped, never raw.
    {"\x1b[2J\x07\n", "raywalk.conf:1: '\\x1b[2J\\x07' is not a setting (name = value)"},
    {"key-up = \x1b]0;x\x07\n", "raywalk.conf:1: key-up: unknown key '\\x1b]0;x\\x07': "
                                "'\\x1b]0;x\\x07'"},
    {"sound = loud\n", "raywalk.conf:1: sound: not yes or no: 'loud'"},
    {"sound-volume = 101\n", "raywalk.conf:1: sound-volume: not a volume from 0 to 100: '101'"},
    {"sound-rhythm = 0\n",
     "raywalk.conf:1: sound-rhythm: not a number of sweeps a second from 1 to 8: '0'"},
};

TEST_F(SettingsFileTest, EveryBadLineIsNamedWithItsValue) {
    for (const BadLine& bad : kBadLines) {
        SCOPED_TRACE(bad.text);
        // All cases run within one test, where TearDown comes only at the end. Without this, a
        // binding changed by one case would still hold in the next.
        KeyBindingsReset();
        EXPECT_EQ(Apply(bad.text), bad.error);
    }
}

TEST_F(SettingsFileTest, AKeyTakenAndGivenBackOnALaterLineIsFine) {
    // The first line takes Escape from quit, which has no key until the second line gives it Q.
    // The check for commands without a key must therefore wait until the whole file is applied.
    EXPECT_EQ(Apply("key-up = Escape\nkey-quit = Q\n"), "");
    EXPECT_EQ(KeyBindingText(kCommandQuit), "Q");
}

TEST_F(SettingsFileTest, TheWindowsLinesChangeAndTheRestStays) {
    SettingsFile file;
    std::string error;
    ASSERT_TRUE(ReadSettingsFile(Write("# my keys\nkey-up = W\n\n  # the window\nwindow = "
                                       "800x600\nfullscreen = no\n"),
                                 &file, &error))
        << error;
    WindowSettings window;
    window.width = 1024;
    window.height = 768;
    window.placed = true;
    window.x = 10;
    window.y = -5;
    StoreWindowPlace(&file, window);
    ASSERT_TRUE(WriteSettingsFile(file, &error)) << error;
    // The window line is changed where it stands, while window-position, which the file did not
    // have, is added at the end. Comments, blank lines and the indented comment come through
    // unchanged.
    EXPECT_EQ(ReadFile(dir + "/raywalk.conf"),
              "# my keys\nkey-up = W\n\n  # the window\nwindow = 1024x768\n"
              "fullscreen = no\nwindow-position = 10,-5\n");
}

// The window closes on the file as it stands then: a line the person added
// while it was open stays, and only the window's own lines change.
TEST_F(SettingsFileTest, AnEditWhileTheWindowIsOpenIsKeptAtItsClose) {
    const std::string path = Write("window = 800x600\nfullscreen = no\n");
    SettingsFile atStart;
    std::string error;
    ASSERT_TRUE(ReadSettingsFile(path, &atStart, &error)) << error;
    // Stands for an edit made after the file was read at the start. KeepWindowPlace is given only
    // the path, so it has to read the file again, and writing back the earlier contents would lose
    // the key-up line.
    WriteFile(path, "# edited\nkey-up = W\nwindow = 800x600\nfullscreen = no\n");
    // An unusual mode, so that a rewrite which creates the file anew with the usual permissions is
    // caught below. The mask 0777 there leaves out the file type bits.
    chmod(path.c_str(), 0600);
    WindowSettings window;
    window.width = 1024;
    window.height = 768;
    ASSERT_TRUE(KeepWindowPlace(path, window, &error)) << error;
    // This window has not been given a position, which is stored as the word centred instead of
    // two numbers.
    EXPECT_EQ(ReadFile(path), "# edited\nkey-up = W\nwindow = 1024x768\nfullscreen = no\n"
                              "window-position = centred\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file keeps its mode";
    // A file that cannot be read now is left alone, with why.
    WriteFile(path, "not a setting\n");
    EXPECT_FALSE(KeepWindowPlace(path, window, &error));
    EXPECT_EQ(ReadFile(path), "not a setting\n");
}

// A FIFO (or a link to one) where the file should be is refused at once.
TEST_F(SettingsFileTest, AFifoInItsPlaceIsRefusedWithoutWaiting) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir + "/raywalk.conf";
    // The target is relative, so it is looked up in the link's own directory. Opening a FIFO for
    // reading normally waits for a writer, and there is none here: a plain open would hang the
    // test.
    ASSERT_EQ(symlink("fifo", link.c_str()), 0);
    SettingsFile file;
    std::string error;
    EXPECT_FALSE(ReadSettingsFile(link, &file, &error));
    EXPECT_EQ(error, link + ": not a regular file");
}

// The sound's lines, and its key's choice kept as the sound line with the
// person's other lines.
TEST_F(SettingsFileTest, TheSoundsLinesAndItsKeys) {
    EXPECT_EQ(Apply("sound = yes\nsound-volume = 30\nsound-rhythm = 5\nkey-sound = F2\n"
                    "key-where = Alt+W\n"),
              "");
    EXPECT_TRUE(soundOn);
    EXPECT_EQ(soundVolume, 30);
    EXPECT_EQ(soundRhythm, 5);
    EXPECT_EQ(KeyWindowCommand(FindSdlKey("F2"), false), kCommandSound);
    // M is no longer a sound key, because key-sound = F2 replaced the whole list.
    EXPECT_EQ(KeyWindowCommand(FindSdlKey("M"), false), -1);
    EXPECT_EQ(KeyOwnCommand(FindSdlKey("W"), true), kCommandWhere);
    EXPECT_EQ(KeyOwnCommand(FindSdlKey("W"), false), -1); // W alone still walks
    // Its key given to a command that sends bytes, where has none, and needs none.
    EXPECT_EQ(Apply("key-up = Alt+W, L\n"), "raywalk.conf:1: key-up: only screenshot, fullscreen, "
                                            "sound and where take Alt+ ('W'): 'Alt+W, L'");
    // Up takes L away again on the second line and leaves where with no key. Quit or screenshot
    // would be an error in that state, but CheckBindings accepts it for where.
    EXPECT_EQ(Apply("key-where = L\nkey-up = L\n"), "");
    EXPECT_FALSE(CommandHasKey(kCommandWhere));
    EXPECT_EQ(CheckBindings(), "");
    SettingsFile file;
    std::string error;
    ASSERT_TRUE(ReadSettingsFile(Write("# mine\nsound = yes\nkey-up = W\n"), &file, &error));
    // Differs from the file's yes, so StoreSound has something to change. The line must turn to no
    // in its place between the other two.
    soundOn = false;
    StoreSound(&file);
    ASSERT_TRUE(WriteSettingsFile(file, &error)) << error;
    EXPECT_EQ(ReadFile(dir + "/raywalk.conf"), "# mine\nsound = no\nkey-up = W\n");
    // The first Apply set these globals to 30 and 5, and they would otherwise carry over to later
    // tests in this process.
    soundVolume = kSoundVolumeDefault;
    soundRhythm = kSoundRhythmDefault;
}

TEST_F(SettingsFileTest, AByteOrderMarkAndCrLfAreTakenAsAnEditorWritesThem) {
    EXPECT_EQ(Apply("\xEF\xBB\xBFkey-up = I\r\n# done\r\n"), "");
    EXPECT_EQ(KeyBindingText(kCommandUp), "I");
}

TEST_F(SettingsFileTest, AMissingFileIsEmptyAndItsDirectoryIsMadeOnWrite) {
    SettingsFile file;
    std::string error;
    const std::string path = dir + "/new/raywalk/raywalk.conf";
    // A missing file is not an error. The SettingsFile remembers the path, which is how
    // WriteSettingsFile, given no path, knows where to write, and it has to create both new and
    // raywalk on the way.
    ASSERT_TRUE(ReadSettingsFile(path, &file, &error));
    EXPECT_TRUE(file.lines.empty());
    SetSetting(&file, "fullscreen", "yes");
    ASSERT_TRUE(WriteSettingsFile(file, &error)) << error;
    ASSERT_TRUE(ReadSettingsFile(path, &file, &error));
    ASSERT_NE(FindSetting(file, "fullscreen"), nullptr);
    EXPECT_EQ(FindSetting(file, "fullscreen")->value, "yes");
}

TEST_F(SettingsFileTest, ALinkedFileIsWrittenWhereItLives) {
    const std::string real = Write("fullscreen = no\n");
    const std::string link = dir + "/link.conf";
    ASSERT_EQ(symlink("raywalk.conf", link.c_str()), 0);
    SettingsFile file;
    std::string error;
    ASSERT_TRUE(ReadSettingsFile(link, &file, &error));
    SetSetting(&file, "fullscreen", "yes");
    ASSERT_TRUE(WriteSettingsFile(file, &error)) << error;
    struct stat info {};
    // lstat looks at the link itself and does not follow it. A write that put a new file over the
    // name would have turned the link into a regular file and left the real file with its old
    // value, which the read below would show.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_TRUE(ReadSettingsFile(real, &file, &error));
    EXPECT_EQ(FindSetting(file, "fullscreen")->value, "yes");
}

} // namespace
