// The gamepad's inputs: the dead zone of the sticks, which sticks steer,
// pushes as keys with the repeat of a held direction, inputs held as a screen
// appears, and Start and Back found in the kernel's button map.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "desktop/gamepad.h"
#include "tests/support/test_support.h"

namespace
{

constexpr int ENTER = (KEY_ENTER << 8) | '\r';
constexpr int ESCAPE = (KEY_ESC << 8) | 27;

JOYSTICK_INFO pad_with_sticks(int sticks, int buttons = SCRIPTED_PAD_BUTTONS)
{
    JOYSTICK_INFO pad{};
    pad.num_sticks = sticks;
    for (int s = 0; s < sticks; ++s) {
        pad.stick[s].num_axis = 2;
    }
    pad.num_buttons = buttons;
    return pad;
}

PadHeld nothing_held()
{
    return PadHeld{};
}

PadHeld holding(int input)
{
    PadHeld held{};
    held[input] = true;
    return held;
}

int button(int number)
{
    return PAD_DIRECTIONS + number;
}

} // namespace

TEST(Gamepad, TheLeftStickAndTheDpadSteerPastTheDeadZone)
{
    struct Case {
        const char *name;
        int sticks;
        int stick;
        int axis;
        int pos;
        int direction; // the one held, or -1 for none
    };
    const Case cases[] = {
        {"left stick, a third right", 4, 0, 0, 43, PAD_RIGHT},
        {"left stick, just inside the dead zone", 4, 0, 0, 42, -1},
        {"left stick, just inside to the left", 4, 0, 0, -42, -1},
        {"left stick, a third left", 4, 0, 0, -43, PAD_LEFT},
        {"left stick, full up", 4, 0, 1, -128, PAD_UP},
        {"left stick, just inside the dead zone upward", 4, 0, 1, -42, -1},
        {"left stick, just inside downward", 4, 0, 1, 42, -1},
        {"left stick, a third up", 4, 0, 1, -43, PAD_UP},
        {"left stick, down", 4, 0, 1, 80, PAD_DOWN},
        {"d-pad, the last stick, right", 4, 3, 0, 127, PAD_RIGHT},
        {"d-pad, the last stick, up", 4, 3, 1, -127, PAD_UP},
        {"a trigger at rest in a middle stick", 4, 1, 0, -127, -1},
        {"the right stick in a middle stick", 4, 2, 1, 127, -1},
        {"a pad of three sticks: its last", 3, 2, 0, -127, PAD_LEFT},
        {"a pad of one stick", 1, 0, 0, 127, PAD_RIGHT},
    };
    for (const Case &c : cases) {
        JOYSTICK_INFO pad = pad_with_sticks(c.sticks);
        pad.stick[c.stick].axis[c.axis].pos = c.pos;
        const PadHeld held = pad_inputs_held(pad);
        for (int direction = 0; direction < PAD_DIRECTIONS; ++direction) {
            EXPECT_EQ(held[direction], direction == c.direction)
                << c.name << ", direction " << direction;
        }
    }
    // A stick that has no second axis holds no vertical direction.
    JOYSTICK_INFO flat = pad_with_sticks(1);
    flat.stick[0].num_axis = 1;
    flat.stick[0].axis[1].pos = 127;
    EXPECT_FALSE(pad_inputs_held(flat)[PAD_DOWN]);
    flat.stick[0].axis[0].pos = 127;
    EXPECT_TRUE(pad_inputs_held(flat)[PAD_RIGHT]) << "its one axis steers";
    // Nor a stick without axes a horizontal one, whatever its memory holds.
    JOYSTICK_INFO bare = pad_with_sticks(1);
    bare.stick[0].num_axis = 0;
    bare.stick[0].axis[0].pos = 127;
    EXPECT_FALSE(pad_inputs_held(bare)[PAD_RIGHT]);
    // A pad of buttons alone holds no direction, and is read only where it has
    // sticks (the sanitizer build sees a look before the first).
    JOYSTICK_INFO buttons_only = pad_with_sticks(0);
    buttons_only.button[0].b = 1;
    const PadHeld held = pad_inputs_held(buttons_only);
    for (int direction = 0; direction < PAD_DIRECTIONS; ++direction) {
        EXPECT_FALSE(held[direction]) << "a pad without sticks, direction " << direction;
    }
    EXPECT_TRUE(held[button(0)]);
}

TEST(Gamepad, ButtonsAreHeldOnlyWithinThePadsCount)
{
    JOYSTICK_INFO pad = pad_with_sticks(2, 4);
    pad.button[0].b = 1;
    pad.button[3].b = 1;
    pad.button[4].b = 1; // beyond the pad's four buttons: stale memory, not a button
    const PadHeld held = pad_inputs_held(pad);
    EXPECT_TRUE(held[button(0)]);
    EXPECT_FALSE(held[button(1)]);
    EXPECT_TRUE(held[button(3)]);
    EXPECT_FALSE(held[button(4)]);
}

TEST(Gamepad, EachInputPushesAsItsKey)
{
    const PadButtonRoles roles{9, 8};
    struct Case {
        int input;
        int code;
    };
    const Case cases[] = {
        {PAD_UP, KEY_UP << 8},
        {PAD_DOWN, KEY_DOWN << 8},
        {PAD_LEFT, KEY_LEFT << 8},
        {PAD_RIGHT, KEY_RIGHT << 8},
        {button(0), ENTER},
        {button(9), ENTER},
        {button(8), ESCAPE},
        {button(1), PAD_OTHER_BUTTON_CODE},
        {button(7), PAD_OTHER_BUTTON_CODE},
        {button(3), KEY_F1 << 8},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pad_push_code(c.input, roles), c.code) << "input " << c.input;
    }
    // A pad without a Back button: no button acts as ESC.
    EXPECT_EQ(pad_push_code(button(6), PadButtonRoles{7, -1}), PAD_OTHER_BUTTON_CODE);
}

// Whatever the layout, in play and out of it: the first button fires and acts
// as Enter, Start pauses and acts as Enter, Back saves and leaves and acts as
// Esc, and any other button does nothing in play and is a key of no meaning
// elsewhere. A layout may lack Start or Back, or have them first or last: a
// pad with no buttons but Select and Start has Back first, and its first
// button then also saves and leaves, as a pad of Start alone pauses with it.
TEST(Gamepad, EveryButtonLayoutGivesEachButtonItsPart)
{
    const PadButtonRoles layouts[] = {USUAL_PAD_BUTTONS, {9, 8},   {1, 2},   {-1, 3}, {4, -1},
                                      {-1, -1},          {11, 10}, {10, 11}, {1, 0},  {0, -1}};
    for (const PadButtonRoles &roles : layouts) {
        use_pad_buttons(roles);
        for (int b = 0; b < SCRIPTED_PAD_BUTTONS; ++b) {
            const std::string what = "Start " + std::to_string(roles.start) + ", Back " +
                                     std::to_string(roles.back) + ": button " + std::to_string(b);
            connect_scripted_pad();
            joy[0].button[b].b = 1;
            EXPECT_EQ(gamepad_holds(ACTION_FIRE), b == 0) << what;
            EXPECT_EQ(gamepad_holds(ACTION_PAUSE), b == roles.start) << what;
            EXPECT_EQ(gamepad_holds(ACTION_QUIT), b == roles.back) << what;
            EXPECT_FALSE(gamepad_holds(ACTION_LEFT) || gamepad_holds(ACTION_RIGHT)) << what;
            const int code = b == 0 || b == roles.start ? ENTER
                             : b == roles.back          ? ESCAPE
                             : b == 3                   ? KEY_F1 << 8
                                                        : PAD_OTHER_BUTTON_CODE;
            EXPECT_EQ(pad_push_code(button(b), roles), code) << what;
        }
    }
    use_pad_buttons(USUAL_PAD_BUTTONS);
    disconnect_scripted_pad();
}

TEST(Gamepad, APushComesOncePerPressAndAHeldDirectionRepeats)
{
    struct Look {
        const char *what;
        PadHeld held;
        int at_ms;
        int push;
    };
    const std::vector<Look> looks = {
        {"nothing", nothing_held(), 0, 0},
        {"down pushed", holding(PAD_DOWN), 10, KEY_DOWN << 8},
        {"held", holding(PAD_DOWN), 20, 0},
        {"held, just short of the delay", holding(PAD_DOWN), 10 + PAD_REPEAT_DELAY_MS - 1, 0},
        {"first repeat, looked at a little late", holding(PAD_DOWN), 10 + PAD_REPEAT_DELAY_MS + 15,
         KEY_DOWN << 8},
        {"held, short of the interval", holding(PAD_DOWN),
         10 + PAD_REPEAT_DELAY_MS + PAD_REPEAT_INTERVAL_MS - 1, 0},
        {"second repeat, at the pace of the first's due time", holding(PAD_DOWN),
         10 + PAD_REPEAT_DELAY_MS + PAD_REPEAT_INTERVAL_MS, KEY_DOWN << 8},
        {"a long look later: one repeat, not a burst", holding(PAD_DOWN), 5000, KEY_DOWN << 8},
        {"straight after", holding(PAD_DOWN), 5001, 0},
        {"the next after the interval", holding(PAD_DOWN), 5000 + PAD_REPEAT_INTERVAL_MS,
         KEY_DOWN << 8},
        {"let go", nothing_held(), 5100, 0},
        {"pushed again", holding(PAD_DOWN), 5110, KEY_DOWN << 8},
        {"a button", holding(button(0)), 6000, ENTER},
        {"the button held long: no repeat", holding(button(0)), 9000, 0},
        {"let go", nothing_held(), 9010, 0},
        {"pressed again", holding(button(0)), 9020, ENTER},
        {"down once more", holding(PAD_DOWN), 20000, KEY_DOWN << 8},
        {"a repeat looked at exactly one interval late", holding(PAD_DOWN),
         20000 + PAD_REPEAT_DELAY_MS + PAD_REPEAT_INTERVAL_MS, KEY_DOWN << 8},
        {"straight after: the next is an interval away", holding(PAD_DOWN),
         20000 + PAD_REPEAT_DELAY_MS + PAD_REPEAT_INTERVAL_MS + 1, 0},
    };
    PadPushes pushes;
    for (const Look &look : looks) {
        EXPECT_EQ(next_pad_push(pushes, look.held, look.at_ms, USUAL_PAD_BUTTONS), look.push)
            << look.what << " at " << look.at_ms;
    }
}

TEST(Gamepad, InputsPushedTogetherComeOneAfterTheOther)
{
    // Up is the first of the inputs, Left one further on.
    for (int first : {static_cast<int>(PAD_UP), static_cast<int>(PAD_LEFT)}) {
        PadPushes pushes;
        PadHeld both{};
        both[first] = true;
        both[button(2)] = true;
        EXPECT_EQ(next_pad_push(pushes, both, 0, USUAL_PAD_BUTTONS),
                  pad_push_code(first, USUAL_PAD_BUTTONS))
            << first;
        EXPECT_EQ(next_pad_push(pushes, both, 1, USUAL_PAD_BUTTONS), PAD_OTHER_BUTTON_CODE)
            << first;
        EXPECT_EQ(next_pad_push(pushes, both, 2, USUAL_PAD_BUTTONS), 0) << first;
    }
}

TEST(Gamepad, InputsHeldAsAScreenAppearsCountOnlyOnceLetGo)
{
    PadPushes pushes;
    // Up pushed and repeating, the first button held since before.
    PadHeld before{};
    before[PAD_UP] = true;
    before[button(0)] = true;
    ignore_held_inputs(pushes, before);
    EXPECT_EQ(next_pad_push(pushes, before, 0, USUAL_PAD_BUTTONS), 0);
    EXPECT_EQ(next_pad_push(pushes, before, 10000, USUAL_PAD_BUTTONS), 0) << "no repeat either";
    // Another button pressed meanwhile counts at once.
    PadHeld more = before;
    more[button(1)] = true;
    EXPECT_EQ(next_pad_push(pushes, more, 10010, USUAL_PAD_BUTTONS), PAD_OTHER_BUTTON_CODE);
    // Let go, then pressed again: the first button counts.
    EXPECT_EQ(next_pad_push(pushes, nothing_held(), 10020, USUAL_PAD_BUTTONS), 0);
    EXPECT_EQ(next_pad_push(pushes, holding(button(0)), 10030, USUAL_PAD_BUTTONS), ENTER);
    // Not held as the screen appears: a press after it counts.
    ignore_held_inputs(pushes, nothing_held());
    EXPECT_EQ(next_pad_push(pushes, holding(PAD_UP), 10040, USUAL_PAD_BUTTONS), KEY_UP << 8);
}

TEST(Gamepad, StartAndBackAreFoundInTheButtonMap)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> codes;
        int start;
        int back;
    };
    const Case cases[] = {
        {"eleven buttons, Back and Start seventh and eighth",
         {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL,
          BTN_THUMBR},
         7,
         6},
        {"Select and Start after the shoulder triggers",
         {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_TL2, BTN_TR2, BTN_SELECT,
          BTN_START, BTN_MODE},
         9,
         8},
        {"a joystick without either", {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP}, -1, -1},
        {"Start only", {BTN_A, BTN_START}, 1, -1},
        {"Back only", {BTN_A, BTN_SELECT}, -1, 1},
        {"Start and Back first", {BTN_START, BTN_SELECT, BTN_A}, 0, 1},
        {"Back and Start last", {BTN_A, BTN_B, BTN_X, BTN_START, BTN_SELECT}, 3, 4},
        {"one button, Start", {BTN_START}, 0, -1},
        {"each twice: the first of each", {BTN_SELECT, BTN_START, BTN_SELECT, BTN_START}, 1, 0},
        {"Start first and again", {BTN_START, BTN_SELECT, BTN_START}, 0, 1},
        {"Back first and again", {BTN_SELECT, BTN_START, BTN_SELECT}, 1, 0},
        {"no buttons", {}, -1, -1},
    };
    for (const Case &c : cases) {
        const PadButtonRoles roles =
            button_roles_in_map(c.codes.data(), static_cast<int>(c.codes.size()));
        EXPECT_EQ(roles.start, c.start) << c.name;
        EXPECT_EQ(roles.back, c.back) << c.name;
    }
    // A device that is not there keeps the usual layout.
    const int missing_device = open_pad_device("/nonexistent/js0");
    EXPECT_EQ(missing_device, -1);
    const PadButtonRoles missing = pad_button_roles(missing_device);
    EXPECT_EQ(missing.start, USUAL_PAD_BUTTONS.start);
    EXPECT_EQ(missing.back, USUAL_PAD_BUTTONS.back);
}

TEST(Gamepad, OnlyAPadThatSaysSoIsGone)
{
    // No device, or a file that is no joystick (it answers "no such
    // question", not "no such device"): nothing was pulled out.
    EXPECT_FALSE(pad_device_gone(-1));
    const int not_a_pad = open_pad_device("/dev/null");
    ASSERT_GE(not_a_pad, 0);
    EXPECT_FALSE(pad_device_gone(not_a_pad));
    EXPECT_EQ(pad_button_roles(not_a_pad).start, USUAL_PAD_BUTTONS.start);
    close(not_a_pad);
}

TEST(Gamepad, APadLostLetsGoOfEverything)
{
    // Held hard right with the first button and Start down, then pulled out.
    connect_scripted_pad();
    joy[0].stick[0].axis[0].pos = 127;
    joy[0].button[0].b = 1;
    joy[0].button[USUAL_PAD_BUTTONS.start].b = 1;
    ASSERT_TRUE(gamepad_holds(ACTION_RIGHT));
    lose_gamepad();
    for (int action = 0; action < ACTION_COUNT; ++action) {
        EXPECT_FALSE(gamepad_holds(static_cast<PlayAction>(action))) << action;
    }
    EXPECT_EQ(take_gamepad_push(0), 0);
    EXPECT_EQ(take_gamepad_push(PAD_REPEAT_DELAY_MS + 1), 0);
    disconnect_scripted_pad();
}

TEST(Gamepad, WithoutAPadNothingIsHeldOrPushed)
{
    disconnect_scripted_pad();
    joy[0].num_buttons = 1;
    joy[0].button[0].b = 1;
    for (int action = 0; action < ACTION_COUNT; ++action) {
        EXPECT_FALSE(gamepad_holds(static_cast<PlayAction>(action))) << action;
    }
    EXPECT_EQ(take_gamepad_push(0), 0);
    disconnect_scripted_pad();
}

TEST(Gamepad, InPlayThePadHoldsTheActions)
{
    connect_scripted_pad();
    constexpr PadButtonRoles OLDER{9, 8};
    constexpr PadButtons USUAL = default_pad_buttons(OLDER);
    struct Case {
        const char *name;
        int stick, axis, pos, button;
        std::vector<PlayAction> held;
        PadButtons buttons = USUAL; // the buttons of play chosen
    };
    const Case cases[] = {
        {"at rest", 0, 0, 0, -1, {}},
        {"stick left", 0, 0, -100, -1, {ACTION_LEFT}},
        {"d-pad right", 3, 0, 127, -1, {ACTION_RIGHT}},
        {"first button", 0, 0, 0, 0, {ACTION_FIRE}},
        {"Start", 0, 0, 0, 9, {ACTION_PAUSE}},
        {"Back", 0, 0, 0, 8, {ACTION_QUIT}},
        {"the usual Start on this pad is another button", 0, 0, 0, 7, {}},
        {"a button chosen for fire fires", 0, 0, 0, 2, {ACTION_FIRE}, {2, 9, 8}},
        {"and the first button no more", 0, 0, 0, 0, {}, {2, 9, 8}},
        {"the first button chosen for the pause", 0, 0, 0, 0, {ACTION_PAUSE}, {9, 0, 8}},
        {"and Start then fires", 0, 0, 0, 9, {ACTION_FIRE}, {9, 0, 8}},
        {"the last button for leaving", 0, 0, 0, 31, {ACTION_QUIT}, {0, 9, 31}},
        {"no button for leaving: Back leaves no more", 0, 0, 0, 8, {}, {0, 9, NO_PAD_BUTTON}},
        {"a button past the library's is none", 0, 0, 0, 0, {}, {MAX_JOYSTICK_BUTTONS, 9, 8}},
    };
    for (const Case &c : cases) {
        connect_scripted_pad();
        use_pad_buttons(OLDER);
        ASSERT_EQ(pad_play_buttons_in_use(), USUAL) << "the roles give the usual buttons";
        use_pad_play_buttons(c.buttons);
        joy[0].num_buttons = MAX_JOYSTICK_BUTTONS;
        joy[0].stick[c.stick].axis[c.axis].pos = c.pos;
        if (c.button >= 0) {
            joy[0].button[c.button].b = 1;
        }
        for (int action = 0; action < ACTION_COUNT; ++action) {
            bool expected = false;
            for (PlayAction a : c.held) {
                expected = expected || a == action;
            }
            EXPECT_EQ(gamepad_holds(static_cast<PlayAction>(action)), expected)
                << c.name << ": " << PLAY_ACTIONS[action].name;
        }
    }
    use_pad_buttons(USUAL_PAD_BUTTONS);
    disconnect_scripted_pad();
}

TEST(Gamepad, AButtonPushedIsTakenAsItIs)
{
    connect_scripted_pad();
    joy[0].num_buttons = MAX_JOYSTICK_BUTTONS;
    forget_gamepad_pushes();
    EXPECT_TRUE(gamepad_connected());
    EXPECT_EQ(take_gamepad_button_push(0), -1) << "nothing pushed";
    for (int number : {5, 0, MAX_JOYSTICK_BUTTONS - 1}) {
        joy[0].button[number].b = 1;
        EXPECT_EQ(take_gamepad_button_push(0), number);
        EXPECT_EQ(take_gamepad_button_push(PAD_REPEAT_DELAY_MS + 1), -1) << number << " held";
        joy[0].button[number].b = 0;
        EXPECT_EQ(take_gamepad_button_push(0), -1) << number << " let go";
    }
    // A direction is used up, and is no button.
    joy[0].stick[0].axis[1].pos = 127;
    EXPECT_EQ(take_gamepad_button_push(0), -1) << "a direction";
    joy[0].stick[0].axis[1].pos = 0;
    // A button held as the question is asked counts once let go and pushed again.
    joy[0].button[4].b = 1;
    forget_gamepad_pushes();
    EXPECT_EQ(take_gamepad_button_push(0), -1) << "held before";
    joy[0].button[4].b = 0;
    take_gamepad_button_push(0);
    joy[0].button[4].b = 1;
    EXPECT_EQ(take_gamepad_button_push(0), 4) << "pushed again";
    disconnect_scripted_pad();
    EXPECT_FALSE(gamepad_connected());
    // The library's state of a pad no longer there pushes nothing.
    joy[0].num_buttons = MAX_JOYSTICK_BUTTONS;
    joy[0].button[6].b = 1;
    EXPECT_EQ(take_gamepad_button_push(0), -1) << "no pad";
    disconnect_scripted_pad();
}
