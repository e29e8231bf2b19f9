// The keys of play from the settings file's [keys] section: names read in any
// case, the player's choices taken, and every entry that would leave the game
// unplayable answered by the defaults with a complaint.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/key_bindings.h"
#include "app/settings_file.h"
#include "tests/support/test_support.h"

namespace
{

// One action's keys, in order, without the unused places.
std::vector<int> keys_of(const KeyBindings &bindings, PlayAction action)
{
    std::vector<int> keys;
    for (int key : bindings[action]) {
        // A place holding 0 is unused. Key numbers start at 1, so no real key is dropped here, and
        // the lists in the table below need no padding.
        if (key != 0) {
            keys.push_back(key);
        }
    }
    return keys;
}

// Counts newline characters, so a last line without one is not counted. The tests rely on each
// complaint and each help line ending in a newline.
int lines_in(const std::string &text)
{
    int lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

struct BindingsCase {
    const char *name;
    std::string settings;
    // Indexed by the action's number, so the order must follow PlayAction and there must be
    // ACTION_COUNT lists; a shorter table row would be read past its end.
    std::vector<std::vector<int>> expected; // left, right, fire, pause, quit
    // Parts of the text are enough, such as "F11 switches", as they are searched for and not
    // compared whole.
    std::vector<std::string> complaints;    // each found in the complaints, one line each
};

// The default keys are written out here and not taken from default_key_bindings(), so a changed
// default makes the table below fail.
const std::vector<int> LEFT{KEY_LEFT};
const std::vector<int> RIGHT{KEY_RIGHT};
const std::vector<int> FIRE{KEY_SPACE};
const std::vector<int> PAUSE{KEY_P};
const std::vector<int> QUIT{KEY_ESC};

} // namespace

TEST(KeyBindings, TheSettingsChooseTheKeysAndFaultyEntriesKeepTheDefaults)
{
    // Clashes are judged on the final choice, so two actions may swap keys, yet one refusal can
    // cause another. With right = LEFT, left = A and fire = A, left and fire clash on A and both
    // go back to their defaults; left then holds LEFT again, which right had asked for, so right
    // goes back too and three complaints are expected. The last case passes its length explicitly
    // because its first byte is zero, which would otherwise end the string at once.
    const BindingsCase cases[] = {
        {"no file", "", {LEFT, RIGHT, FIRE, PAUSE, QUIT}, {}},
        {"no [keys] section", "[display]\nmode = window\n", {LEFT, RIGHT, FIRE, PAUSE, QUIT}, {}},
        {"keys in another section", "[display]\nfire = A\n", {LEFT, RIGHT, FIRE, PAUSE, QUIT}, {}},
        {"two keys for fire",
         "[keys]\nfire = SPACE LCONTROL\n",
         {LEFT, RIGHT, {KEY_SPACE, KEY_LCONTROL}, PAUSE, QUIT},
         {}},
        {"every action, any case",
         "[keys]\nleft = a\nright = d\nfire = Lcontrol\npause = pause\nquit = q\n",
         {{KEY_A}, {KEY_D}, {KEY_LCONTROL}, {KEY_PAUSE}, {KEY_Q}},
         {}},
        {"a key named twice counts once",
         "[keys]\nfire = W W\n",
         {LEFT, RIGHT, {KEY_W}, PAUSE, QUIT},
         {}},
        {"four keys",
         "[keys]\nfire = A B C D\n",
         {LEFT, RIGHT, {KEY_A, KEY_B, KEY_C, KEY_D}, PAUSE, QUIT},
         {}},
        {"two actions swap their keys",
         "[keys]\nleft = RIGHT\nright = LEFT\n",
         {RIGHT, LEFT, FIRE, PAUSE, QUIT},
         {}},
        {"an unknown name",
         "[keys]\nfire = SPACEBAR\nleft = A\n",
         {{KEY_A}, RIGHT, FIRE, PAUSE, QUIT},
         {"fire keeps its default key: there is no key named \"SPACEBAR\""}},
        {"an entry naming no key",
         "[keys]\nquit =\nleft =   \n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"quit keeps its default key: it names no key",
          "left keeps its default key: it names no key"}},
        {"five keys",
         "[keys]\nfire = A B C D E\n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"fire keeps its default key: more than 4 keys"}},
        {"the display switch key",
         "[keys]\npause = F11\n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"pause keeps its default key: F11 switches"}},
        {"one key for two actions",
         "[keys]\nfire = X\npause = X\n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"fire keeps its default key: it shares a key with pause",
          "pause keeps its default key: it shares a key with fire"}},
        {"a key another action keeps by default",
         "[keys]\nfire = LEFT\n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"fire keeps its default key: it shares a key with left"}},
        {"a default given back shares a key in turn",
         "[keys]\nright = LEFT\nleft = A\nfire = A\n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"left keeps its default key: it shares a key with fire",
          "fire keeps its default key: it shares a key with left",
          "right keeps its default key: it shares a key with left"}},
        {"an entry that is no action",
         "[keys]\njump = X\nfire = Z\n",
         {LEFT, RIGHT, {KEY_Z}, PAUSE, QUIT},
         {"\"jump\" is no action; it is ignored"}},
        {"bytes that are no settings file",
         std::string("\x00\xff[keys\n=\n\x01fire", 15),
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {}},
    };
    for (const BindingsCase &c : cases) {
        // A new string for each case keeps the line count below to this case's complaints.
        std::string complaints;
        const KeyBindings bindings = read_key_bindings(c.settings, complaints);
        for (int action = 0; action < ACTION_COUNT; ++action) {
            EXPECT_EQ(keys_of(bindings, static_cast<PlayAction>(action)), c.expected[action])
                << c.name << ": " << PLAY_ACTIONS[action].name;
        }
        // The order of the complaints is not checked, only that each one is present.
        for (const std::string &complaint : c.complaints) {
            EXPECT_NE(complaints.find(complaint), std::string::npos)
                << c.name << ": missing \"" << complaint << "\" in:\n"
                << complaints;
        }
        // The search above cannot notice a complaint too many; the count does. For a case with an
        // empty list it demands that nothing was reported.
        EXPECT_EQ(lines_in(complaints), static_cast<int>(c.complaints.size())) << c.name << ":\n"
                                                                               << complaints;
    }
}

TEST(KeyBindings, EveryKeyNameStandsForOneKeyAndBack)
{
    std::set<int> seen;
    int named = 0;
    // Starts at 1 because 0 means "no key" and is checked separately below.
    for (int scancode = 1; scancode < KEY_MAX; ++scancode) {
        const std::string name = key_name(scancode);
        if (name.empty()) {
            continue;
        }
        ++named;
        // Two keys sharing a name would fail here, since the lookup can return only one of them.
        EXPECT_EQ(key_scancode(name), scancode) << name;
        std::string lower;
        for (char c : name) {
            // std::tolower is undefined for negative values other than EOF, which a plain char may
            // hold, hence the cast.
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(key_scancode(lower), scancode) << lower;
        seen.insert(scancode);
    }
    // The library's keys apart from its eight unnamed ones.
    EXPECT_EQ(named, KEY_MAX - 1 - 8);
    // An unknown name gives 0. The whole name has to match: neither the constant's spelling
    // "KEY_A" nor "SPACEX", which merely begins with a known name, is accepted.
    EXPECT_EQ(key_scancode(""), 0);
    EXPECT_EQ(key_scancode("KEY_A"), 0);
    EXPECT_EQ(key_scancode("SPACEX"), 0);
    EXPECT_EQ(key_name(0), std::string(""));
}

TEST(KeyBindings, HelpListsEachActionWithItsKeys)
{
    std::string complaints;
    const KeyBindings bindings =
        read_key_bindings("[keys]\nfire = SPACE LCONTROL\nleft = a\n", complaints);
    const std::string text = describe_key_bindings(bindings);
    // The space after the key rules out a longer name with the same beginning. A second key listed
    // after A would still match.
    EXPECT_NE(text.find("  left   A "), std::string::npos) << text;
    EXPECT_NE(text.find("  fire   SPACE LCONTROL "), std::string::npos) << text;
    EXPECT_NE(text.find("  quit   ESC "), std::string::npos) << text;
    EXPECT_NE(text.find("save the game and return to the title menu"), std::string::npos) << text;
    EXPECT_EQ(lines_in(text), ACTION_COUNT);
}

TEST(KeyBindings, ChosenKeysHoldTheirActionAndTheOldOnesNoLonger)
{
    std::string complaints;
    // The bindings put to use here are shared state that keys_hold() consults, so they outlast
    // this test unless set back at its end.
    use_key_bindings(read_key_bindings("[keys]\nleft = A\nfire = LCONTROL RCONTROL\n", complaints));
    struct Case {
        int held;
        PlayAction action;
        bool holds;
    };
    const Case cases[] = {
        {KEY_A, ACTION_LEFT, true},        {KEY_LEFT, ACTION_LEFT, false},
        {KEY_RCONTROL, ACTION_FIRE, true}, {KEY_LCONTROL, ACTION_FIRE, true},
        {KEY_SPACE, ACTION_FIRE, false},   {KEY_RIGHT, ACTION_RIGHT, true},
        {KEY_A, ACTION_RIGHT, false},      {KEY_ESC, ACTION_QUIT, true},
    };
    for (const Case &c : cases) {
        // Without this the previous row's key would still be down: KEY_A from the first row would
        // make ACTION_LEFT hold in the second, which expects false.
        release_all_keys();
        hold_key(c.held, true);
        EXPECT_EQ(keys_hold(c.action), c.holds)
            << key_name(c.held) << " for " << PLAY_ACTIONS[c.action].name;
    }
    release_all_keys();
    // Later tests in the same process would otherwise find left on A and fire on the control keys.
    use_key_bindings(default_key_bindings());
}

TEST(KeyBindings, TheSettingsFileIsReadFromTheWorkingFolder)
{
    write_file(SETTINGS_FILE, "[display]\nmode = window\n[keys]\npause = ENTER\n");
    const KeyBindings chosen = read_key_settings();
    EXPECT_EQ(keys_of(chosen, ACTION_PAUSE), std::vector<int>{KEY_ENTER});
    // Far larger than a settings file: not one, the defaults.
    write_file(SETTINGS_FILE, "[keys]\npause = ENTER\n" + std::string(5000, '#'));
    // The oversized file begins with the same valid entry that was accepted above, so getting the
    // default back shows that the file was refused whole and not read up to a limit.
    EXPECT_EQ(keys_of(read_key_settings(), ACTION_PAUSE), PAUSE);
    // Removing the file sets up the missing-file check and also keeps it from affecting later
    // tests.
    std::remove(SETTINGS_FILE);
    EXPECT_EQ(read_key_settings(), default_key_bindings());
}

namespace
{

// The key names a document lists after "Key names, in any case:", up to the
// full stop that ends the list.
std::set<std::string> names_listed_in(const std::string &path)
{
    // A file that cannot be opened yields an empty text, hence an empty set, and the caller's
    // comparison then fails.
    std::ifstream in(path);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    const std::string lead = "Key names, in any case:";
    const size_t start = text.find(lead);
    std::set<std::string> names;
    if (start == std::string::npos) {
        return names;
    }
    // If no full stop ends a line after the lead, this is npos and the loop's second bound stops
    // it at the end of the text.
    const size_t end = text.find(".\n", start);
    std::string name;
    for (size_t i = start + lead.size(); i < end && i < text.size(); ++i) {
        const char c = text[i];
        // Capitals, digits and underscores build up a name and any other character ends it, so "A,
        // F11" gives A and F11. Lower-case words add nothing, but a capitalised word inside the
        // list would add its first letter as a name.
        if (std::isupper(static_cast<unsigned char>(c)) ||
            std::isdigit(static_cast<unsigned char>(c)) || c == '_') {
            name += c;
        } else if (!name.empty()) {
            names.insert(name);
            name.clear();
        }
    }
    // The loop stops before the closing full stop, so in "X, ESC." the name ESC is still unstored
    // when it ends.
    if (!name.empty()) {
        names.insert(name);
    }
    return names;
}

} // namespace

TEST(KeyBindings, TheReadmeAndTheManualListTheNamesTheGameKnows)
{
    std::set<std::string> known;
    for (int scancode = 1; scancode < KEY_MAX; ++scancode) {
        if (*key_name(scancode) != '\0') {
            known.insert(key_name(scancode));
        }
    }
    for (const char *document : {QUASMOOR_README, QUASMOOR_MANUAL}) {
        // Comparing whole sets works both ways: a key the document leaves out fails, and so does a
        // listed name the game does not know.
        EXPECT_EQ(names_listed_in(document), known) << document;
    }
}
