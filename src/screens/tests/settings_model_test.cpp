// The settings page's model: the highlight's moves, each entry's changes at
// its ends, keys and pad buttons chosen and swapped, the defaults, and the
// [keys], [sound] and [pad] sections it writes read back as the model holds them.
#include <gtest/gtest.h>

#include <allegro.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/settings_model.h"

namespace
{

// Builds the model through settings_model with no pad connected. The two limits are the largest
// scale that fits a window, 4, and the largest that fits the full screen, 5. So one step left from
// Largest shows "4" in a window and "5" full screen, and a remembered window scale of 9 shows as
// "4".
SettingsModel model_of(DisplayChoice display, int volume, KeyBindings keys = default_key_bindings())
{
    // The order of the limits matters: swapped, a window would step down from Largest to 5 and the
    // full screen to 4, and the cases below that name those scales would fail.
    return settings_model(SettingsInForce{display, volume, keys}, 4, 5);
}

// The common pad: Start the eighth button, Back the seventh.
constexpr PadButtons USUAL_BUTTONS = default_pad_buttons(USUAL_PAD_BUTTONS);

// The same model with a pad connected, so that its three button entries join the page. The buttons
// in force and the pad's own defaults are given apart, because a set holding a button out of range
// is replaced whole: {0, MAX_JOYSTICK_BUTTONS, 6} with defaults {0, 9, 8} shows buttons 1, 10 and
// 9, the valid 6 going too. NO_PAD_BUTTON counts as valid and is kept.
SettingsModel with_pad(PadButtons buttons = USUAL_BUTTONS, PadButtons defaults = USUAL_BUTTONS)
{
    SettingsInForce in_force{DisplayChoice{}, 10, default_key_bindings()};
    // Without this the highlight would skip the pad's entries, and restoring the defaults would
    // leave CHANGED_PAD_BUTTONS out of its result.
    in_force.pad_connected = true;
    in_force.pad_buttons = buttons;
    // What the Defaults entry goes back to, and what stands in for buttons out of range; also the
    // source of the roles used when the [pad] section is written and read back.
    in_force.pad_defaults = defaults;
    return settings_model(in_force, 4, 5);
}

// One action on the model together with the change it must report. The helpers below only build
// steps; nothing touches a model until the loop in the test calls act, so the order in a case's
// list is the order in which the changes happen.
struct Step {
    std::function<int(SettingsModel &)> act; // returns the change
    // Held as an int because the reported changes are bits that can be combined, as in
    // ALL_BUT_THE_PAD, which is no single named change.
    int change;
};

// Moves one entry at a time, so that a count too large tests the stop at the end: down(20) passes
// every entry and must rest on Defaults. A move reports no change of its own, so the step gives 0
// and expects 0; whether it worked shows only in the case's final highlight.
Step down(int times = 1)
{
    // The count is captured by value, since the step is run long after this call has returned; a
    // reference to the parameter would dangle by then.
    return {[times](SettingsModel &m) {
                for (int i = 0; i < times; ++i) {
                    move_settings_highlight(m, 1);
                }
                return 0;
            },
            0};
}
Step up()
{
    return {[](SettingsModel &m) {
                move_settings_highlight(m, -1);
                return 0;
            },
            0};
}
// Changes the highlighted entry, so a case must first move down to the one it means: down(2)
// before right() reaches Sound. At the end of a range the expected change is CHANGED_NOTHING, as
// for volume 10 or the scale Largest.
Step right(int change)
{
    return {[](SettingsModel &m) { return static_cast<int>(change_setting(m, 1)); }, change};
}
// The other direction: from Largest it goes to the largest scale that fits, then down one by one
// to 1, and from volume 1 to Off. Past either end it must report CHANGED_NOTHING.
Step left(int change)
{
    return {[](SettingsModel &m) { return static_cast<int>(change_setting(m, -1)); }, change};
}
// Names the action directly and leaves the highlight alone, which is why these cases still expect
// SETTING_SCREEN. Choosing a key the action already has reports CHANGED_KEYS all the same, while a
// key that cannot be chosen, or an action out of range, reports CHANGED_NOTHING.
Step key_for(int action, int scancode, int change)
{
    return {[action, scancode](SettingsModel &m) {
                return static_cast<int>(choose_action_key(m, action, scancode));
            },
            change};
}
// The pad's counterpart of key_for, with one difference in the result: choosing the button the
// action already has reports CHANGED_NOTHING. Buttons count from 0 here but from 1 on the page, so
// button 2 shows as "Button 3".
Step button_for(int pad_action, int button, int change)
{
    return {[pad_action, button](SettingsModel &m) {
                return static_cast<int>(choose_pad_button(m, pad_action, button));
            },
            change};
}
// Every section the defaults cover is reported, whether or not its values differed: the case with
// a pad starts at the default screen and volume and still expects CHANGED_ALL. Models without a
// pad must pass ALL_BUT_THE_PAD instead.
Step defaults(int change = CHANGED_ALL)
{
    return {[](SettingsModel &m) { return static_cast<int>(restore_setting_defaults(m)); }, change};
}

// Defaults without a pad leave its section alone.
constexpr int ALL_BUT_THE_PAD = CHANGED_ALL & ~CHANGED_PAD_BUTTONS;

// One row of the table: a starting model, the steps made on it, and what the page must show
// afterwards. The members are filled by position, so a new one belongs at the end, with a default,
// or the rows need changing.
struct Case {
    const char *name;
    SettingsModel start;
    std::vector<Step> steps;
    // The entry highlighted after the last step; the highlight is not checked between steps.
    int highlighted;
    std::vector<std::string> choices; // Screen, Scale, Sound, then the five keys
    // The default serves the rows that do not touch the pad's buttons. It is checked for models
    // without a pad as well, as setting_choice answers for those entries even while the page hides
    // them.
    std::vector<std::string> buttons = {"Button 1", "Button 8", "Button 7"}; // the pad's
};

// Fire with a second key, for the rules on actions with several keys. Choosing A for Fire drops
// both old keys. Choosing LCONTROL for Pause takes only that one, and Pause's old P joins what is
// left: Fire shows "SPACE P".
KeyBindings two_fire_keys()
{
    KeyBindings keys = default_key_bindings();
    keys[ACTION_FIRE] = ActionKeys{KEY_SPACE, KEY_LCONTROL};
    return keys;
}

// Two actions with four keys each, to overfill a swap. When Pause takes A, Fire keeps B, C and D
// and has room for one more, so P goes over and Q, R and S are dropped: "B C D P".
KeyBindings four_keys_each()
{
    KeyBindings keys = default_key_bindings();
    keys[ACTION_FIRE] = ActionKeys{KEY_A, KEY_B, KEY_C, KEY_D};
    keys[ACTION_PAUSE] = ActionKeys{KEY_P, KEY_Q, KEY_R, KEY_S};
    return keys;
}

// In the order of the key entries: left, right, fire, pause, leave. The names are those
// setting_choice shows, and an action with several keys shows them with a space between.
const std::vector<std::string> DEFAULT_KEYS = {"LEFT", "RIGHT", "SPACE", "P", "ESC"};

// Joins the Screen, Scale and Sound texts to the five key texts in entry order, so that an entry's
// number is also its place in the list. Both lists are taken by value, so DEFAULT_KEYS can be
// passed again and again unchanged.
std::vector<std::string> choices(std::vector<std::string> first, std::vector<std::string> keys)
{
    first.insert(first.end(), keys.begin(), keys.end());
    return first;
}

// Runs each row on a model of its own, then checks the highlight, every choice shown, and that the
// three written sections read back to the same values. The round trip makes each row also a test
// of the file format, including odd states such as four keys on one action or a pad action without
// a button.
TEST(SettingsModel, EveryChangeAsATableOfCases)
{
    // Full screen at Largest, volume 10, the default keys and no pad. Rows may share it because
    // each works on a copy.
    const SettingsModel usual = model_of(DisplayChoice{}, 10);
    // The highlights follow from the entry numbers: Screen, Scale and Sound are 0 to 2, the keys 3
    // to 7, the pad's buttons 8 to 10 and Defaults 11. So down(7) ends on the last key, and
    // down(8) on the first pad button with a pad but on Defaults without one.
    const Case cases[] = {
        {"as it starts",
         usual,
         {},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"Up at the first entry stays",
         usual,
         {up()},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"Down past the last stays on Defaults",
         usual,
         {down(20)},
         SETTING_DEFAULTS,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"Down then Up",
         usual,
         {down(3), up()},
         SETTING_SOUND,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"Up back to the first entry",
         usual,
         {down(), up()},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"the screen switches either way",
         usual,
         {right(CHANGED_DISPLAY)},
         SETTING_SCREEN,
         choices({"Window", "Largest", "10"}, DEFAULT_KEYS)},
        {"and back",
         usual,
         {right(CHANGED_DISPLAY), left(CHANGED_DISPLAY)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"Largest is the end of the scales",
         usual,
         {down(), right(CHANGED_NOTHING)},
         SETTING_SCALE,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"below Largest the largest that fits full screen",
         usual,
         {down(), left(CHANGED_DISPLAY)},
         SETTING_SCALE,
         choices({"Full screen", "5", "10"}, DEFAULT_KEYS)},
        {"down to 1 and no further",
         usual,
         {down(), left(CHANGED_DISPLAY), left(CHANGED_DISPLAY), left(CHANGED_DISPLAY),
          left(CHANGED_DISPLAY), left(CHANGED_DISPLAY), left(CHANGED_NOTHING)},
         SETTING_SCALE,
         choices({"Full screen", "1", "10"}, DEFAULT_KEYS)},
        {"a window's scales end lower",
         model_of(DisplayChoice{true, 0}, 10),
         {down(), left(CHANGED_DISPLAY)},
         SETTING_SCALE,
         choices({"Window", "4", "10"}, DEFAULT_KEYS)},
        {"a remembered scale beyond what fits shows the largest",
         model_of(DisplayChoice{true, 9}, 10),
         {},
         SETTING_SCREEN,
         choices({"Window", "4", "10"}, DEFAULT_KEYS)},
        {"and steps down from it",
         model_of(DisplayChoice{true, 9}, 10),
         {down(), left(CHANGED_DISPLAY)},
         SETTING_SCALE,
         choices({"Window", "3", "10"}, DEFAULT_KEYS)},
        {"and up to Largest",
         model_of(DisplayChoice{true, 9}, 10),
         {down(), right(CHANGED_DISPLAY)},
         SETTING_SCALE,
         choices({"Window", "Largest", "10"}, DEFAULT_KEYS)},
        {"10 is the loudest",
         usual,
         {down(2), right(CHANGED_NOTHING)},
         SETTING_SOUND,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"quieter",
         usual,
         {down(2), left(CHANGED_VOLUME)},
         SETTING_SOUND,
         choices({"Full screen", "Largest", "9"}, DEFAULT_KEYS)},
        {"Off below 1 and nothing below Off",
         model_of(DisplayChoice{}, 1),
         {down(2), left(CHANGED_VOLUME), left(CHANGED_NOTHING)},
         SETTING_SOUND,
         choices({"Full screen", "Largest", "Off"}, DEFAULT_KEYS)},
        {"on again from Off",
         model_of(DisplayChoice{}, 0),
         {down(2), right(CHANGED_VOLUME)},
         SETTING_SOUND,
         choices({"Full screen", "Largest", "1"}, DEFAULT_KEYS)},
        {"a volume out of range shows as the default",
         model_of(DisplayChoice{}, 11),
         {},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"Left and Right do nothing on a key",
         usual,
         {down(5), right(CHANGED_NOTHING), left(CHANGED_NOTHING)},
         SETTING_FIRST_KEY + 2,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"a free key becomes the action's only key",
         usual,
         {key_for(ACTION_FIRE, KEY_A, CHANGED_KEYS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, {"LEFT", "RIGHT", "A", "P", "ESC"})},
        {"another action's key is swapped",
         usual,
         {key_for(ACTION_FIRE, KEY_P, CHANGED_KEYS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, {"LEFT", "RIGHT", "P", "SPACE", "ESC"})},
        {"Esc can be chosen, and leaving takes the old key",
         usual,
         {key_for(ACTION_LEFT, KEY_ESC, CHANGED_KEYS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, {"ESC", "RIGHT", "SPACE", "P", "LEFT"})},
        {"the action's own key again changes nothing else",
         usual,
         {key_for(ACTION_PAUSE, KEY_P, CHANGED_KEYS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"F11 cannot be chosen",
         usual,
         {key_for(ACTION_FIRE, KEY_F11, CHANGED_NOTHING)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"no key at all is no choice",
         usual,
         {key_for(ACTION_FIRE, 0, CHANGED_NOTHING)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"two keys of one action become one",
         model_of(DisplayChoice{}, 10, two_fire_keys()),
         {key_for(ACTION_FIRE, KEY_A, CHANGED_KEYS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, {"LEFT", "RIGHT", "A", "P", "ESC"})},
        {"one of two keys taken: the other stays beside the old one",
         model_of(DisplayChoice{}, 10, two_fire_keys()),
         {key_for(ACTION_PAUSE, KEY_LCONTROL, CHANGED_KEYS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"},
                 {"LEFT", "RIGHT", "SPACE P", "LCONTROL", "ESC"})},
        {"both keys of the other action go over in a swap",
         model_of(DisplayChoice{}, 10, two_fire_keys()),
         {key_for(ACTION_LEFT, KEY_SPACE, CHANGED_KEYS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"},
                 {"SPACE", "RIGHT", "LCONTROL LEFT", "P", "ESC"})},
        {"a scale beyond any option shows as Largest",
         model_of(DisplayChoice{true, 100}, 10),
         {},
         SETTING_SCREEN,
         choices({"Window", "Largest", "10"}, DEFAULT_KEYS)},
        {"a negative scale shows as Largest",
         model_of(DisplayChoice{true, -1}, 10),
         {},
         SETTING_SCREEN,
         choices({"Window", "Largest", "10"}, DEFAULT_KEYS)},
        {"the largest option is kept, shown as what fits",
         model_of(DisplayChoice{true, 99}, 10),
         {down(), right(CHANGED_DISPLAY)},
         SETTING_SCALE,
         choices({"Window", "Largest", "10"}, DEFAULT_KEYS)},
        {"a desktop said to fit no window still fits one",
         settings_model(SettingsInForce{DisplayChoice{true, 0}, 10, default_key_bindings()}, 0, 0),
         {down(), left(CHANGED_DISPLAY), left(CHANGED_NOTHING)},
         SETTING_SCALE,
         choices({"Window", "1", "10"}, DEFAULT_KEYS)},
        {"a desktop said to fit nothing still fits 1",
         settings_model(SettingsInForce{DisplayChoice{}, 10, default_key_bindings()}, 0, 0),
         {down(), left(CHANGED_DISPLAY), left(CHANGED_NOTHING)},
         SETTING_SCALE,
         choices({"Full screen", "1", "10"}, DEFAULT_KEYS)},
        {"no action past the last or before the first",
         usual,
         {key_for(ACTION_COUNT, KEY_A, CHANGED_NOTHING), key_for(-1, KEY_A, CHANGED_NOTHING)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"the pad's button of no key is no key",
         usual,
         {key_for(ACTION_FIRE, KEY_MAX, CHANGED_NOTHING)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"the first action's key is swapped too",
         usual,
         {key_for(ACTION_FIRE, KEY_LEFT, CHANGED_KEYS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, {"SPACE", "RIGHT", "LEFT", "P", "ESC"})},
        {"A goes over in a swap as any key",
         usual,
         {key_for(ACTION_FIRE, KEY_A, CHANGED_KEYS), key_for(ACTION_FIRE, KEY_P, CHANGED_KEYS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, {"LEFT", "RIGHT", "P", "A", "ESC"})},
        {"a swap takes at most four keys",
         model_of(DisplayChoice{}, 10, four_keys_each()),
         {key_for(ACTION_PAUSE, KEY_A, CHANGED_KEYS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, {"LEFT", "RIGHT", "B C D P", "A", "ESC"})},
        {"Defaults: every entry, the highlight where it was",
         model_of(DisplayChoice{true, 2}, 3, two_fire_keys()),
         {key_for(ACTION_FIRE, KEY_P, CHANGED_KEYS), down(8), defaults(ALL_BUT_THE_PAD)},
         SETTING_DEFAULTS,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"without a pad Down goes from the last key to Defaults",
         usual,
         {down(7)},
         SETTING_FIRST_PAD_BUTTON - 1,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"and Up from Defaults to the last key",
         usual,
         {down(8), up()},
         SETTING_FIRST_PAD_BUTTON - 1,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"with a pad Down goes on to its buttons",
         with_pad(),
         {down(8)},
         SETTING_FIRST_PAD_BUTTON,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"and past them to Defaults",
         with_pad(),
         {down(20), up()},
         SETTING_DEFAULTS - 1,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"Left and Right do nothing on a pad button",
         with_pad(),
         {down(8), right(CHANGED_NOTHING), left(CHANGED_NOTHING)},
         SETTING_FIRST_PAD_BUTTON,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"a free button becomes the action's",
         with_pad(),
         {button_for(PAD_FIRE, 2, CHANGED_PAD_BUTTONS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS),
         {"Button 3", "Button 8", "Button 7"}},
        {"another action's button is swapped",
         with_pad(),
         {button_for(PAD_QUIT, 0, CHANGED_PAD_BUTTONS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS),
         {"Button 7", "Button 8", "Button 1"}},
        {"the action's own button again changes nothing",
         with_pad(),
         {button_for(PAD_PAUSE, 7, CHANGED_NOTHING)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"the last of the library's buttons, and none past it",
         with_pad(),
         {button_for(PAD_PAUSE, MAX_JOYSTICK_BUTTONS, CHANGED_NOTHING),
          button_for(PAD_PAUSE, -1, CHANGED_NOTHING),
          button_for(PAD_PAUSE, MAX_JOYSTICK_BUTTONS - 1, CHANGED_PAD_BUTTONS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS),
         {"Button 1", "Button 32", "Button 7"}},
        {"no pad action past the last or before the first",
         with_pad(),
         {button_for(PAD_ACTIONS, 3, CHANGED_NOTHING), button_for(-1, 3, CHANGED_NOTHING)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS)},
        {"a pad without Start: its pause has none, and gives none in a swap",
         with_pad(PadButtons{0, NO_PAD_BUTTON, 6}, PadButtons{0, NO_PAD_BUTTON, 6}),
         {button_for(PAD_PAUSE, 0, CHANGED_PAD_BUTTONS)},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS),
         {"None", "Button 1", "Button 7"}},
        {"an action given no button in a swap shows none",
         with_pad(PadButtons{0, NO_PAD_BUTTON, 6}, USUAL_BUTTONS),
         {},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS),
         {"Button 1", "None", "Button 7"}},
        {"buttons out of range show as the pad's usual ones",
         with_pad(PadButtons{0, MAX_JOYSTICK_BUTTONS, 6}, PadButtons{0, 9, 8}),
         {},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS),
         {"Button 1", "Button 10", "Button 9"}},
        {"and below it",
         with_pad(PadButtons{-2, 7, 6}, PadButtons{0, 9, 8}),
         {},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS),
         {"Button 1", "Button 10", "Button 9"}},
        {"Defaults with a pad: its buttons too",
         with_pad(PadButtons{4, 5, 6}, PadButtons{0, 9, 8}),
         {key_for(ACTION_FIRE, KEY_P, CHANGED_KEYS), defaults()},
         SETTING_SCREEN,
         choices({"Full screen", "Largest", "10"}, DEFAULT_KEYS),
         {"Button 1", "Button 10", "Button 9"}},
    };
    for (const Case &c : cases) {
        // A copy, since the steps change the model while the row itself stays const.
        SettingsModel model = c.start;
        for (size_t n = 0; n < c.steps.size(); ++n) {
            // Each step's result is checked at once, so a wrong change is reported at the step
            // that made it; steps are counted from 1 in the message.
            EXPECT_EQ(c.steps[n].act(model), c.steps[n].change) << c.name << ", step " << n + 1;
        }
        EXPECT_EQ(model.highlighted, c.highlighted) << c.name;
        // Both lists are indexed by entry or pad action below, so a row of the wrong length must
        // stop the test here rather than read past the end.
        ASSERT_EQ(c.choices.size(), static_cast<size_t>(SETTING_FIRST_PAD_BUTTON)) << c.name;
        ASSERT_EQ(c.buttons.size(), static_cast<size_t>(PAD_ACTIONS)) << c.name;
        // Stops before Defaults, which has a name but no choice to show.
        for (int entry = 0; entry < SETTING_DEFAULTS; ++entry) {
            // Is -1 for an entry that is not a pad button, and that picks the list to compare
            // with: entry 9 gives pad action 1 and so buttons[1], entry 5 gives -1 and so
            // choices[5].
            const int pad_action = entry_pad_action(entry);
            EXPECT_EQ(setting_choice(model, entry),
                      pad_action < 0 ? c.choices[entry] : c.buttons[pad_action])
                << c.name << ": " << setting_name(entry);
        }
        // What is written reads back as the model holds it, with no complaint.
        std::string complaints;
        // The body comes without its heading, so the heading is put in front, as the reader looks
        // for the section by name.
        const KeyBindings read =
            read_key_bindings("[keys]\n" + key_section_body(model.keys), complaints);
        EXPECT_EQ(read, model.keys) << c.name;
        EXPECT_EQ(complaints, "") << c.name;
        // Also holds for the row that starts at volume 11: the model must already hold a volume
        // that the reader returns unchanged.
        EXPECT_EQ(read_sound_volume("[sound]\n" + sound_section_body(model.volume)), model.volume)
            << c.name;
        // The writer and the reader must be given the same roles, the pad's own pause and leave
        // buttons, or the text could be read against another pad's layout. They come from the
        // defaults, not from the buttons now in force, which the steps may have changed.
        const PadButtonRoles roles{model.pad_defaults[PAD_PAUSE], model.pad_defaults[PAD_QUIT]};
        EXPECT_EQ(read_pad_buttons("[pad]\n" + pad_section_body(model.pad_buttons, roles), roles),
                  model.pad_buttons)
            << c.name;
    }
}

// Fixes the numbering the rest of the page relies on: each entry's name, which entries stand for a
// key or a pad action, which are shown with and without a pad, and the answers for numbers outside
// the page.
TEST(SettingsModel, TheEntriesInTheirOrder)
{
    const char *const names[] = {"Screen",   "Scale",     "Sound",     "Left",
                                 "Right",    "Fire",      "Pause",     "Save and leave",
                                 "Pad fire", "Pad pause", "Pad leave", "Defaults"};
    // Keeps names[entry] within the array in the loop below, and fails when an entry is added
    // without its name here.
    ASSERT_EQ(sizeof names / sizeof names[0], static_cast<size_t>(SETTING_ENTRIES));
    const SettingsModel pad = with_pad();
    const SettingsModel no_pad = model_of(DisplayChoice{}, 10);
    for (int entry = 0; entry < SETTING_ENTRIES; ++entry) {
        EXPECT_STREQ(setting_name(entry), names[entry]);
        // Each group runs from its first entry up to, but not including, the next group's first.
        // The action is the distance from the group's start: Fire is entry 5, so action 5 - 3 = 2,
        // and "Pad pause" is entry 9, so pad action 9 - 8 = 1.
        const bool key = entry >= SETTING_FIRST_KEY && entry < SETTING_FIRST_PAD_BUTTON;
        const bool button = entry >= SETTING_FIRST_PAD_BUTTON && entry < SETTING_DEFAULTS;
        EXPECT_EQ(entry_action(entry), key ? entry - SETTING_FIRST_KEY : -1) << names[entry];
        EXPECT_EQ(entry_pad_action(entry), button ? entry - SETTING_FIRST_PAD_BUTTON : -1)
            << names[entry];
        EXPECT_TRUE(setting_shown(pad, entry)) << names[entry];
        // Without a pad only its buttons are hidden; Defaults, which comes after them, stays.
        EXPECT_EQ(setting_shown(no_pad, entry), !button) << names[entry];
    }
    EXPECT_EQ(settings_shown(pad), SETTING_ENTRIES);
    // 12 entries less the 3 pad buttons leaves 9.
    EXPECT_EQ(settings_shown(no_pad), SETTING_ENTRIES - PAD_ACTIONS);
    // The cast gives both values the type int, without which the list's type could not be deduced.
    // They are the numbers just outside the page, -1 and 12.
    for (int outside : {-1, static_cast<int>(SETTING_ENTRIES)}) {
        EXPECT_FALSE(setting_shown(pad, outside)) << outside;
        EXPECT_EQ(entry_pad_action(outside), -1) << outside;
    }
    // One past the last entry must give an empty text and not a null pointer, which EXPECT_STREQ
    // would tell apart.
    EXPECT_STREQ(setting_name(SETTING_ENTRIES), "");
    EXPECT_EQ(setting_choice(model_of(DisplayChoice{}, 10), SETTING_DEFAULTS), "");
}

} // namespace
