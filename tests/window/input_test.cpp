// input_test.cpp: the window's key delivery, on SDL's dummy video
// driver, with key events pushed into SDL's queue and game controllers
// attached as SDL virtual joysticks. One frame is one retrace wait and one
// present, as ShowScreenBuffer does them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "case_names.h"

#include "platform/input/key_bindings.h"
#include "platform/machine/frame_pace.h"
#include "platform/platform.h"
#include "platform/sdl/window.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Capture is a plain function with no object behind it, so the bytes it collects live here at file
// scope. Frame empties the list at its start, so a byte counts towards the frame in which it was
// delivered.
Bytes typed;                                        // what reached the handler in this frame
// Unlike typed, this keeps growing from one Frame call to the next, so a test can compare the
// bytes of several frames, in order, at its end.
std::vector<std::pair<uint64_t, uint8_t>> recorded; // the byte hook's calls

// Takes one byte from keyboardPort per call, so a two-byte code such as 0xE0 0x48 shows up as two
// calls and two entries in typed.
void Capture() {
    typed.push_back(static_cast<uint8_t>(keyboardPort));
}

void Record(uint64_t pass, uint8_t byte) {
    recorded.emplace_back(pass, byte);
}

class WindowInput : public ::testing::Test {
  protected:
    // The environment is set before PlatformInit and Vid_SetMode13h, as SDL reads these variables
    // when it starts up. Every test then begins with the handler installed and one frame, frame 0,
    // already shown. An ASSERT that fails here skips the test's body, while TearDown still runs.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1); // the dummy window has no focus
        // Zero turns the pacing off, so the many frames of these tests do not each wait for their
        // turn.
        setenv("RAYWALK_FPS", "0", 1);
        home_ = std::filesystem::current_path();
        // The process id keeps test programs that run side by side from sharing a directory and
        // finding each other's screenshots.
        dir_ =
            std::filesystem::temp_directory_path() / ("raywalk-input-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_); // F12 writes here
        ASSERT_TRUE(FramePaceFromEnv());
        PlatformInit(kFarHeapDefault);
        Vid_SetMode13h();
        // SDL_FlushEvents drops what is already in the queue, so pending start-up events are
        // pumped into it first. Left there, a focus change from opening the window could mix with
        // the events a test pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Kbd_SetVector(Capture); // the program's handler is installed
        Frame();
    }
    void TearDown() override {
        for (SDL_Joystick* pad : pads_) {
            // A test may have unplugged this pad already. Its instance id can still be read while
            // the joystick is open, no attached device matches it, and Unplug then does nothing.
            // That is why the close comes second.
            Unplug(pad);
            SDL_JoystickClose(pad);
        }
        Vid_SetTextMode();
        PlatformInit(kFarHeapDefault);
        // Bindings and window settings belong to the whole process. Without these resets a test
        // that rebinds a key or sets windowPlayback would change the tests after it.
        KeyBindingsReset();
        windowSettings = WindowSettings{};
        // The process leaves the scratch directory before deleting it; otherwise it would stand in
        // a directory that is gone, and the next SetUp could not read its current path.
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(dir_);
    }

    // Pushed events wait in SDL's queue until this runs. Bytes delivered during either the retrace
    // wait or the present end up in the result, which is a copy and so survives the next call.
    static Bytes Frame() {
        typed.clear();
        Vid_WaitRetrace();
        Vid_Present();
        return typed;
    }
    // Fills in the scancode but leaves the key symbol and modifiers at zero, so a key is
    // recognised here by its position. SDL_PushEvent does not alter SDL's own keyboard state, so
    // the window learns of the key from the event alone.
    static void Key(SDL_Scancode key, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = key;
        SDL_PushEvent(&event);
    }
    static void Window(SDL_WindowEventID what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<uint8_t>(what);
        SDL_PushEvent(&event);
    }
    // A virtual controller with every button and axis of SDL's game controller.
    SDL_Joystick* Plug() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "raywalk test controller";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
        // return the pad.
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* pad = SDL_JoystickOpen(index);
        EXPECT_NE(pad, nullptr) << SDL_GetError();
        EXPECT_TRUE(SDL_IsGameController(index));
        // Listed before the frame is run, so that TearDown detaches and closes the pad whatever
        // the test does next.
        pads_.push_back(pad);
        Frame(); // the window opens it as a game controller
        return pad;
    }
    // Device indexes shift when a device goes away, while an instance id stays with its device.
    // The index is therefore looked up afresh from the id, and the loop reads the device count
    // again on each turn because detaching lowers it.
    static void Unplug(SDL_Joystick* pad) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
            }
        }
    }

    std::vector<SDL_Joystick*> pads_;

  private:
    std::filesystem::path home_;
    std::filesystem::path dir_;
};

TEST_F(WindowInput, TheWindowIsNeverSmallerThan320By240) {
    SDL_Window* window = nullptr;
    // The test has no handle to the window, so it tries SDL's window ids from 1 upwards. Tests run
    // earlier in the same process may have used up the low ids; the bound ends the search if there
    // is no window.
    for (Uint32 id = 1; id < 4096 && window == nullptr; ++id) {
        window = SDL_GetWindowFromID(id);
    }
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowMinimumSize(window, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
}

// ---------------------------------------------------------------- timing

TEST_F(WindowInput, AKeyHeldForFramesSendsItsMakeAndLaterItsBreak) {
    Key(SDL_SCANCODE_UP, true);
    // 0xE0 marks an extended key and 0x48 is its make code. The break code is the make code plus
    // 0x80, here 0x48 + 0x80 = 0xC8; the other pairs in these tests follow the same sum.
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x48}));
    Key(SDL_SCANCODE_UP, true, true); // auto-repeat
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x48}));
    // Holding a key sends nothing by itself: with no event in the queue the frame stays empty.
    EXPECT_EQ(Frame(), Bytes{});
    Key(SDL_SCANCODE_UP, false);
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0xC8}));
}

TEST_F(WindowInput, ATapWithinOneFrameActsOnceItsReleaseReachingTheNextFrame) {
    Key(SDL_SCANCODE_LEFT, true);
    Key(SDL_SCANCODE_LEFT, false);
    Key(SDL_SCANCODE_EQUALS, true); // pressed after the tap: waits behind its release
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x4B}));
    // The release held back from the first frame comes first, then the key queued behind it, so
    // the order of typing is kept. The = key was pressed in this frame, and its own release
    // follows in the next.
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0xCB, 0x4E}));
    Key(SDL_SCANCODE_EQUALS, false);
    EXPECT_EQ(Frame(), (Bytes{0xCE}));
}

TEST_F(WindowInput, NothingFollowsTheEscReleaseInItsFrame) {
    Key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(Frame(), (Bytes{0x01}));
    Key(SDL_SCANCODE_ESCAPE, false);
    Key(SDL_SCANCODE_UP, true);
    EXPECT_EQ(Frame(), (Bytes{0x81}));
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x48}));
}

TEST_F(WindowInput, TheCloseIsEscPressedAndReleasedInOneFrame) {
    Key(SDL_SCANCODE_UP, true);
    Window(SDL_WINDOWEVENT_CLOSE);
    // The close sends both Esc bytes in one frame, unlike a tapped key, whose release waits for
    // the next. Up was queued earlier and so goes first.
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x48, 0x01, 0x81}));
}

TEST_F(WindowInput, LosingFocusReleasesTheHeldKeysButNotEsc) {
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_RIGHT, true);
    EXPECT_EQ(Frame(), (Bytes{0x01, 0xE0, 0x4D}));
    // As SDL reports a focus change: a release of every held key, then the loss.
    Key(SDL_SCANCODE_ESCAPE, false);
    Key(SDL_SCANCODE_RIGHT, false);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    // Right's release is sent and Esc's is withheld, although both were queued ahead of the focus
    // loss. Since letting go of Esc quits, passing it on would end the program when the user
    // merely switches windows.
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0xCD}));
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Key(SDL_SCANCODE_ESCAPE, false); // Esc let go back in the window quits
    EXPECT_EQ(Frame(), (Bytes{0x81}));
}

TEST_F(WindowInput, EachByteIsRecordedWithThePassBeforeWhoseTestItArrives) {
    keyByteHook = Record;
    Key(SDL_SCANCODE_DOWN, true);
    Frame(); // frame 0 was shown: these bytes arrive before the test of pass 1
    // Released after another frame, the key sends its break with pass 2. Both bytes of a two-byte
    // code carry the same pass.
    Key(SDL_SCANCODE_DOWN, false);
    Frame();
    EXPECT_EQ(recorded, (std::vector<std::pair<uint64_t, uint8_t>>{
                            {1, 0xE0}, {1, 0x50}, {2, 0xE0}, {2, 0xD0}}));
}

TEST_F(WindowInput, PlaybackIgnoresTheLiveKeysButEscEndsIt) {
    windowPlayback = true;
    Key(SDL_SCANCODE_UP, true);
    Key(SDL_SCANCODE_UP, false);
    EXPECT_EQ(Frame(), Bytes{});
    Key(SDL_SCANCODE_ESCAPE, true);
    // In playback the press alone sends make and break together, as the close does, without
    // waiting for the key to come up.
    EXPECT_EQ(Frame(), (Bytes{0x01, 0x81}));
}

// The sound and where keys are the window's own: they reach its hook, in
// playback too, and no byte of theirs reaches the program, pressed, held or
// released, bound as they are or to other keys.
std::vector<int> ownKeys;
void OnOwnKey(int command) {
    ownKeys.push_back(command);
}

TEST_F(WindowInput, TheSoundAndWhereKeysNeverReachTheProgram) {
    windowOwnKeyHook = OnOwnKey;
    ownKeys.clear();
    Key(SDL_SCANCODE_M, true);
    // An auto-repeat of an own key does not call the hook again: M adds a single entry to ownKeys.
    Key(SDL_SCANCODE_M, true, true);
    EXPECT_EQ(Frame(), Bytes{});
    Key(SDL_SCANCODE_M, false);
    Key(SDL_SCANCODE_L, true);
    Key(SDL_SCANCODE_L, false);
    EXPECT_EQ(Frame(), Bytes{});
    windowPlayback = true;
    Key(SDL_SCANCODE_L, true);
    EXPECT_EQ(Frame(), Bytes{});
    windowPlayback = false;
    // Clearing first takes the command away from M; KeyBind then gives it to F5.
    KeyBindingsClear(kCommandSound);
    KeyBind(kCommandSound, FindSdlKey("F5"), false);
    Key(SDL_SCANCODE_F5, true);
    Key(SDL_SCANCODE_F5, false);
    Key(SDL_SCANCODE_M, true); // M is a plain key again
    // M's make arrives in the same frame as the F5 tap queued before it. An own key's release is
    // not held back, so it delays nothing behind it.
    EXPECT_EQ(Frame(), (Bytes{0x32}));
    Key(SDL_SCANCODE_M, false);
    EXPECT_EQ(Frame(), (Bytes{0xB2}));
    // In order: M, L, L again during playback, and F5 under its new binding. The M pressed after
    // the rebinding is missing, as it went to the program instead.
    EXPECT_EQ(ownKeys,
              (std::vector<int>{kCommandSound, kCommandWhere, kCommandWhere, kCommandSound}));
    windowOwnKeyHook = nullptr;
}

// ---------------------------------------------------------------- game controllers

struct PadCase {
    const char* what;
    int button;    // an SDL_GameControllerButton, or -1 for an axis
    int axis;      // an SDL_GameControllerAxis
    int16_t value; // the axis pushed this far, then back to 0
    // Bytes expected in the frame of the press; empty for an input that is to be ignored.
    Bytes make;
    Bytes release;
};

// GoogleTest finds this overload by its name and argument type, and prints the case's name instead
// of a dump of its raw bytes.
void PrintTo(const PadCase& c, std::ostream* out) {
    *out << c.what;
}

class PadMapping : public WindowInput, public ::testing::WithParamInterface<PadCase> {};

TEST_P(PadMapping, SendsTheBytesOfTheKeyItStandsFor) {
    SDL_Joystick* pad = Plug();
    const PadCase& c = GetParam();
    const auto set = [&](bool down) {
        if (c.button >= 0) {
            SDL_JoystickSetVirtualButton(pad, c.button, down ? 1 : 0);
        } else {
            // A trigger rests at the joystick's lowest value, a stick in the middle.
            const bool trigger = c.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                                 c.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            // SDL maps a trigger's full raw range onto 0 to 32767, so a raw 0 would read as half
            // pulled; the trigger has to go back to -32768 to count as released.
            SDL_JoystickSetVirtualAxis(pad, c.axis,
                                       down ? c.value : static_cast<int16_t>(trigger ? -32768 : 0));
        }
    };
    set(true);
    EXPECT_EQ(Frame(), c.make) << c.what;
    // A held button or axis does not repeat its make code, unlike a keyboard key with auto-repeat.
    EXPECT_EQ(Frame(), Bytes{}) << c.what;
    set(false);
    EXPECT_EQ(Frame(), c.release) << c.what;
}

// Button rows leave the axis and value at 0, and axis rows have -1 as their button. The last rows
// pin down what must stay silent: an unbound button, a stick pushed only to 10000, and the right
// stick.
INSTANTIATE_TEST_SUITE_P(
    Controller, PadMapping,
    ::testing::Values(
        PadCase{"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, {0xE0, 0x48}, {0xE0, 0xC8}},
        PadCase{"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, {0xE0, 0x50}, {0xE0, 0xD0}},
        PadCase{"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, {0xE0, 0x4B}, {0xE0, 0xCB}},
        PadCase{"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, {0xE0, 0x4D}, {0xE0, 0xCD}},
        PadCase{"stick up", -1, SDL_CONTROLLER_AXIS_LEFTY, -32768, {0xE0, 0x48}, {0xE0, 0xC8}},
        PadCase{"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, {0xE0, 0x50}, {0xE0, 0xD0}},
        PadCase{"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -20000, {0xE0, 0x4B}, {0xE0, 0xCB}},
        PadCase{"stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, 20000, {0xE0, 0x4D}, {0xE0, 0xCD}},
        PadCase{"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, 0, {0x4E}, {0xCE}},
        PadCase{"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, {0x4A}, {0xCA}},
        PadCase{"right trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, {0x4E}, {0xCE}},
        PadCase{"left trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {0x4A}, {0xCA}},
        PadCase{"back", SDL_CONTROLLER_BUTTON_BACK, 0, 0, {0x01}, {0x81}},
        PadCase{"start", SDL_CONTROLLER_BUTTON_START, 0, 0, {0x01}, {0x81}},
        PadCase{"Y", SDL_CONTROLLER_BUTTON_Y, 0, 0, {0x58}, {0xD8}},
        PadCase{"A: nothing", SDL_CONTROLLER_BUTTON_A, 0, 0, {}, {}},
        PadCase{"stick in the dead zone", -1, SDL_CONTROLLER_AXIS_LEFTX, 10000, {}, {}},
        PadCase{"right stick: nothing", -1, SDL_CONTROLLER_AXIS_RIGHTX, 32767, {}, {}}),
    NamedByWhat());

TEST_F(WindowInput, TheStickIsReleasedOnlyBackInsideTheDeadZone) {
    SDL_Joystick* pad = Plug();
    // The steps share one pad, so each starts from the state the step before left and their order
    // matters. Two thresholds are at work: 14000 is too little to press, yet 13000 is enough to
    // keep a pressed stick held. Swinging from -17000 to 17000 sends Left's release before Right's
    // make in a single frame.
    const std::pair<int16_t, Bytes> steps[] = {
        {14000, {}},            // not yet past the press point
        {17000, {0xE0, 0x4D}},  // past it: Right
        {13000, {}},            // still outside the dead zone: held
        {11000, {0xE0, 0xCD}},  // inside: released
        {-17000, {0xE0, 0x4B}}, // the other way: Left
        {17000, {0xE0, 0xCB, 0xE0, 0x4D}},
        {0, {0xE0, 0xCD}},
    };
    for (const auto& [value, bytes] : steps) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, value);
        EXPECT_EQ(Frame(), bytes) << "stick at " << value;
    }
}

TEST_F(WindowInput, AKeyAndAButtonForTheSameCommandReleaseItWhenBothAreUp) {
    SDL_Joystick* pad = Plug();
    Key(SDL_SCANCODE_UP, true);
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x48}));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    // A second input for a command already held sends the make code again; it is the release that
    // waits for the last holder.
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x48}));
    Key(SDL_SCANCODE_UP, false);
    EXPECT_EQ(Frame(), Bytes{}) << "the d-pad still holds Up";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x48}));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    EXPECT_EQ(Frame(), Bytes{}) << "the stick still holds Up";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0xC8}));
}

// = sends keypad +'s bytes and the keypad's 8 the Up arrow's code: one command each.
TEST_F(WindowInput, KeysOfTheSameCommandReleaseItWhenBothAreUp) {
    SDL_Joystick* pad = Plug();
    Key(SDL_SCANCODE_EQUALS, true);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    EXPECT_EQ(Frame(), (Bytes{0x4E, 0x4E}));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0);
    EXPECT_EQ(Frame(), Bytes{}) << "= still holds keypad +";
    Key(SDL_SCANCODE_EQUALS, false);
    EXPECT_EQ(Frame(), (Bytes{0xCE}));
    Key(SDL_SCANCODE_KP_8, true);
    Key(SDL_SCANCODE_UP, true);
    EXPECT_EQ(Frame(), (Bytes{0x48, 0xE0, 0x48}));
    Key(SDL_SCANCODE_KP_8, false);
    EXPECT_EQ(Frame(), Bytes{}) << "the Up arrow still holds it";
    Key(SDL_SCANCODE_UP, false);
    // Keypad 8 sends the bare 0x48 and the arrow 0xE0 0x48. The one break sent for both has the
    // form of the arrow, the key let go last: 0xE0 0xC8, not 0xC8.
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0xC8}));
}

TEST_F(WindowInput, AControllerPluggedInLaterWorksAndUnpluggedLetsGoOfItsKeys) {
    SDL_Joystick* first = Plug();
    SDL_Joystick* second = Plug();
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    EXPECT_EQ(Frame(), (Bytes{0x4E}));
    Unplug(second);
    // The button never came up, so this break code comes from the unplugging itself. The first pad
    // goes on working afterwards.
    EXPECT_EQ(Frame(), (Bytes{0xCE}));
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x4B}));
}

TEST_F(WindowInput, F12BeforeTheFirstFrameTakesTheFirstFrame) {
    PlatformInit(kFarHeapDefault); // no frame shown yet: the title picture's time
    Kbd_SetVector(Capture);
    Key(SDL_SCANCODE_F12, true);
    // The two halves of a frame are called separately here, so the test can look between them: the
    // key is down, but there is no picture yet and no file may exist.
    Vid_WaitRetrace();
    EXPECT_FALSE(std::filesystem::exists("raywalk-0001.png"));
    vgaFrame[0] = 7; // the first frame
    Vid_Present();
    ASSERT_TRUE(std::filesystem::exists("raywalk-0001.png"));
}

TEST_F(WindowInput, TheScreenshotButtonWritesAScreenshot) {
    SDL_Joystick* pad = Plug();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 1);
    Frame();
    // The relative name resolves inside the scratch directory, which starts empty for each test,
    // so the first screenshot gets number 1.
    EXPECT_TRUE(std::filesystem::exists("raywalk-0001.png"));
}

} // namespace

// ---------------------------------------------------------------- bindings

TEST_F(WindowInput, WAndTheKeysGivenACommandSendItsBytes) {
    Key(SDL_SCANCODE_W, true);
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x48}));
    Key(SDL_SCANCODE_W, false);
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0xC8}));
    // This removes the keys Up had, the arrow among them; KeyBind then adds I. Both are pressed
    // below, and a single 0xE0 0x48 shows that one of them counted; with the arrow still bound
    // there would be two.
    KeyBindingsClear(kCommandUp);
    KeyBind(kCommandUp, FindSdlKey("I"), false);
    Key(SDL_SCANCODE_UP, true);
    Key(SDL_SCANCODE_I, true);
    EXPECT_EQ(Frame(), (Bytes{0xE0, 0x48})); // the Up arrow no longer walks; I does
}

TEST_F(WindowInput, AControllerInputGivenACommandSendsItsBytes) {
    SDL_Joystick* pad = Plug();
    // No clearing is needed here: A has no command by default, as the "A: nothing" case shows, so
    // these bytes can come only from the new binding.
    PadBind(kCommandLighter, kPadA);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    EXPECT_EQ(Frame(), (Bytes{0x4E}));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    EXPECT_EQ(Frame(), (Bytes{0xCE}));
}

TEST_F(WindowInput, TheScreenshotKeyCanBeAnother) {
    KeyBindingsClear(kCommandScreenshot);
    KeyBind(kCommandScreenshot, FindSdlKey("F5"), false);
    // The old key is tried first, while no screenshot exists, so a file found after F5 must come
    // from F5.
    Key(SDL_SCANCODE_F12, true);
    Frame();
    EXPECT_FALSE(std::filesystem::exists("raywalk-0001.png"));
    Key(SDL_SCANCODE_F5, true);
    Frame();
    EXPECT_TRUE(std::filesystem::exists("raywalk-0001.png"));
}
